// The wire form of combat records in the engine's binary codec (Shot 27, Throw 30, Beam 26 and
// Device 35 bytes) and the checks a received record must pass before it is replayed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "eng/codec/codec.hpp"
#include "eng/codec/glm_fields.hpp"
#include "shared/combat_record.hpp"

namespace eng::codec {

template <>
struct RecordFields<quillmere::net::ShotRecord> {
  template <class Self>
  static constexpr auto get(Self& r) {
    return std::tie(r.origin, r.velocity, r.team, r.model);
  }
};

template <>
struct RecordFields<quillmere::net::ThrowRecord> {
  template <class Self>
  static constexpr auto get(Self& r) {
    return std::tie(r.origin, r.velocity, r.team, r.fuse);
  }
};

template <>
struct RecordFields<quillmere::net::BeamRecord> {
  template <class Self>
  static constexpr auto get(Self& r) {
    return std::tie(r.from, r.to, r.team);
  }
};

template <>
struct RecordFields<quillmere::net::DeviceRecord> {
  template <class Self>
  static constexpr auto get(Self& r) {
    return std::tie(r.kind, r.position, r.velocity, r.team, r.life, r.radius);
  }
};

}  // namespace eng::codec

namespace quillmere::weapons {

// Why a received record is not replayed.
enum class RecordFault : std::uint8_t {
  Malformed,      // the bytes do not decode (or a shot model or device kind is out of range)
  BadTeam,        // team other than 0 or 1
  BadShotModel,   // shot model above 4
  BadDeviceKind,  // device kind above 9
  NotFinite,      // a position, velocity or time that is NaN or infinite
};

std::string_view record_fault_name(RecordFault fault);

// Appends the record's wire form.
void encode_combat_record(std::vector<std::uint8_t>& out, const net::CombatRecord& record);

// Decodes one record; a variant index above 3, a shot model above 4 or a device kind above 9 is
// UnknownTag. The model and kind are read as LEB128 numbers like the variant index (the field
// list above serves encoding, where both give the same byte). Never throws.
eng::codec::Status decode_combat_record(eng::codec::Reader& reader, net::CombatRecord& record);

// The first thing that makes a record unfit to replay, or nothing.
std::optional<RecordFault> combat_record_fault(const net::CombatRecord& record);

}  // namespace quillmere::weapons
