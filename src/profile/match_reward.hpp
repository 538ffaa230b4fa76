// The match's award added to the profile, the level rises it caused and their notices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "profile/profile.hpp"
#include "shared/match_award.hpp"

namespace quillmere::profile {

// Adds the award (every counter saturating) and returns the rises: the
// player's first, then the primary's, the secondary's and the special's.
// Creates the three items' entries even when they earned nothing.
std::vector<LevelRise> apply_match_result(Profile& profile, const MatchAward& award);

// The notices a player level rise from `old_level` to `new_level` earns, in display order.
std::vector<std::string> level_up_notice(const Profile& profile, std::uint32_t old_level,
                                         std::uint32_t new_level);

}  // namespace quillmere::profile
