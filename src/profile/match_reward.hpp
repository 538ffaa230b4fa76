// The match's award added to the profile, the level rises it caused and their notices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "profile/profile.hpp"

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

// Adds the award (every counter saturating) and returns the rises: the
// player's first, then the primary's, the secondary's and the special's.
// Creates the three items' entries even when they earned nothing.
std::vector<LevelRise> apply_match_result(Profile& profile, const MatchAward& award);

// The notices a player level rise from `old_level` to `new_level` earns, in display order.
std::vector<std::string> level_up_notice(const Profile& profile, std::uint32_t old_level,
                                         std::uint32_t new_level);

}  // namespace quillmere::profile
