// What a match earned: the award the match end hands the profile and the level rises it caused.
#pragma once

#include <cstdint>
#include <string>

namespace quillmere::profile {

struct MatchAward {
  std::uint32_t xp = 0;
  std::uint32_t primary_xp = 0;
  std::uint32_t secondary_xp = 0;
  std::uint32_t special_xp = 0;
  std::uint32_t kos = 0;
  // Row indices of the carried items in PRIMARIES, SECONDARIES and SPECIALS.
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  bool won = false;
};

struct LevelRise {
  std::string name;
  std::uint32_t level = 0;

  bool operator==(const LevelRise&) const = default;
};

}  // namespace quillmere::profile
