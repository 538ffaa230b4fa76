// What a team ping calls for; it travels in ping events and the bots' inboxes.
#pragma once

#include <cstdint>

namespace quillmere::callouts {

enum class PingKind : std::uint8_t {
  Enemy = 0,
  Push = 1,
  Hold = 2,
  Core = 3,
  Moving = 4,
  Backup = 5
};

// Decoding from a packet rejects values past the last.
constexpr std::uint64_t codec_enum_count(PingKind) { return 6; }

}  // namespace quillmere::callouts
