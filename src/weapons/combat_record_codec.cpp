// Combat record encoding, decoding and validation.
#include "weapons/combat_record_codec.hpp"

#include <cmath>
#include <glm/vec3.hpp>

#include "devices/device.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::weapons {
namespace {

// Converts combat records to and from bytes and decides whether a received one may be replayed.
// Encoding goes through the field lists in the header, while decoding reads the variant index by
// hand so that enumerated fields can be range-checked as they arrive. Decoding does not look at
// teams or at NaN and infinite values; combat_record_fault does that as a second step, so a caller
// has to run both before using a received record.
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::optional<RecordFault> team_fault(std::uint8_t team) {
  return team > 1 ? std::optional<RecordFault>(RecordFault::BadTeam) : std::nullopt;
}

// The checks run from model to numbers to team and the first failure wins, so a shot with a bad
// model and a NaN origin reports BadShotModel.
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

// The shot model and device kind are enumerations on the wire: read like a tag, so an
// over-long but bounded number is accepted and a value past the table is an unknown tag.
eng::codec::Status decode_index(eng::codec::Reader& reader, std::uint8_t& out, std::uint8_t count) {
  // Held in 32 bits until the range check, so 260 is rejected rather than wrapping to 4 in the
  // byte.
  std::uint32_t index = 0;
  if (eng::codec::Status status = reader.read_leb128<32>(index); !status) return status;
  if (index >= count) return eng::codec::Error::UnknownTag;
  out = static_cast<std::uint8_t>(index);
  return {};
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

// Each known variant is emplaced before its fields are read, so a failed decode leaves the record
// holding a partly filled alternative; use it only when the status is good. In the hand-written
// cases the && chain stops at the first failing field and status keeps that error. Their read
// order has to match the RecordFields lists that encoding uses.
eng::codec::Status decode_combat_record(eng::codec::Reader& reader, net::CombatRecord& record) {
  using eng::codec::decode;
  std::uint32_t variant = 0;
  if (eng::codec::Status status = reader.read_leb128<32>(variant); !status) return status;
  eng::codec::Status status;
  switch (variant) {
    case 0: {
      auto& shot = record.emplace<net::ShotRecord>();
      (void)((status = decode(reader, shot.origin)) && (status = decode(reader, shot.velocity)) &&
             (status = decode(reader, shot.team)) &&
             (status = decode_index(reader, shot.model, SHOT_MODEL_COUNT)));
      return status;
    }
    case 1:
      return decode(reader, record.emplace<net::ThrowRecord>());
    case 2:
      return decode(reader, record.emplace<net::BeamRecord>());
    case 3: {
      auto& device = record.emplace<net::DeviceRecord>();
      (void)((status = decode_index(reader, device.kind, devices::DEVICE_KIND_COUNT)) &&
             (status = decode(reader, device.position)) &&
             (status = decode(reader, device.velocity)) && (status = decode(reader, device.team)) &&
             (status = decode(reader, device.life)) && (status = decode(reader, device.radius)));
      return status;
    }
    default:
      return eng::codec::Error::UnknownTag;
  }
}

// Overload resolution picks the check for the held alternative, so a new record type needs its own
// fault_of to compile. Malformed is not returned from here, because it describes bytes rather than
// a decoded record.
std::optional<RecordFault> combat_record_fault(const net::CombatRecord& record) {
  return std::visit([](const auto& r) { return fault_of(r); }, record);
}

}  // namespace quillmere::weapons
