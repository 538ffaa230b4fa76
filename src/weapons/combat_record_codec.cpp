// Combat record encoding, decoding and validation.
#include "weapons/combat_record_codec.hpp"

#include <cmath>
#include <glm/vec3.hpp>

#include "devices/device.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::weapons {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::optional<RecordFault> team_fault(std::uint8_t team) {
  return team > 1 ? std::optional<RecordFault>(RecordFault::BadTeam) : std::nullopt;
}

std::optional<RecordFault> fault_of(const net::ShotRecord& r) {
  if (r.model >= SHOT_MODEL_COUNT) return RecordFault::BadShotModel;
  if (!finite(r.origin) || !finite(r.velocity)) return RecordFault::NotFinite;
  return team_fault(r.team);
}

std::optional<RecordFault> fault_of(const net::ThrowRecord& r) {
  if (!finite(r.origin) || !finite(r.velocity) || !std::isfinite(r.fuse))
    return RecordFault::NotFinite;
  return team_fault(r.team);
}

std::optional<RecordFault> fault_of(const net::BeamRecord& r) {
  if (!finite(r.from) || !finite(r.to)) return RecordFault::NotFinite;
  return team_fault(r.team);
}

std::optional<RecordFault> fault_of(const net::DeviceRecord& r) {
  if (r.kind >= devices::DEVICE_KIND_COUNT) return RecordFault::BadDeviceKind;
  if (!finite(r.position) || !finite(r.velocity) || !std::isfinite(r.life) ||
      !std::isfinite(r.radius)) {
    return RecordFault::NotFinite;
  }
  return team_fault(r.team);
}

}  // namespace

std::string_view record_fault_name(RecordFault fault) {
  switch (fault) {
    case RecordFault::Malformed:
      return "malformed";
    case RecordFault::BadTeam:
      return "bad team";
    case RecordFault::BadShotModel:
      return "bad shot model";
    case RecordFault::BadDeviceKind:
      return "bad device kind";
    case RecordFault::NotFinite:
      return "not finite";
  }
  return "unknown";
}

void encode_combat_record(std::vector<std::uint8_t>& out, const net::CombatRecord& record) {
  eng::codec::encode_into(out, record);
}

eng::codec::Status decode_combat_record(eng::codec::Reader& reader, net::CombatRecord& record) {
  if (eng::codec::Status status = eng::codec::decode(reader, record); !status) return status;
  if (const auto* shot = std::get_if<net::ShotRecord>(&record);
      shot && shot->model >= SHOT_MODEL_COUNT) {
    return eng::codec::Error::UnknownTag;
  }
  if (const auto* device = std::get_if<net::DeviceRecord>(&record);
      device && device->kind >= devices::DEVICE_KIND_COUNT) {
    return eng::codec::Error::UnknownTag;
  }
  return {};
}

std::optional<RecordFault> combat_record_fault(const net::CombatRecord& record) {
  return std::visit([](const auto& r) { return fault_of(r); }, record);
}

}  // namespace quillmere::weapons
