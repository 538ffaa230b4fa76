// The identifier of a room peer: 16 bytes read as one big-endian unsigned 128-bit number.
#pragma once

#include <array>
#include <compare>
#include <cstdint>

namespace quillmere {

struct PeerId {
  // Most significant byte first, so comparing the arrays orders the peers as numbers.
  std::array<std::uint8_t, 16> bytes{};

  auto operator<=>(const PeerId&) const = default;
};

}  // namespace quillmere
