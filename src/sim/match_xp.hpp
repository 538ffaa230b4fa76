// The local player's deeds in the current match, turned into the experience award at its end.
#pragma once

#include <array>
#include <cstdint>

namespace quillmere::sim {

struct MatchXp {
  // Indexed by slot & 15: the local champion damaged that champion since its last knock-out.
  std::array<bool, 16> damaged_by_local{};
  // Paint cells painted by the local champion's splats.
  std::uint32_t cells = 0;
  // Knock-outs by damage source: primary, secondary, special.
  std::array<std::uint32_t, 3> knockouts{};
  std::uint32_t assists = 0;
  std::uint32_t secondary_uses = 0;
  std::uint32_t special_uses = 0;
  // Zone captures taken part in and cores picked up.
  std::uint32_t objectives = 0;
  std::uint8_t local_slot = 0;
};

}  // namespace quillmere::sim
