// Random loadouts for bots that suit each bot's role in its team.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "shared/game_rng.hpp"

namespace quillmere::catalogue {

inline constexpr std::uint8_t BOT_ROLE_COUNT = 3;

// PRIMARIES rows whose weapon class has the role, in row order.
std::vector<std::size_t> bot_role_candidates(std::uint8_t role);

// Always three draws, in order: the primary among the role's candidates, then a
// secondary and a special over their whole tables. The role must be 0, 1 or 2.
LoadoutItems pick_bot_loadout(GameRng& rng, std::uint8_t role);

}  // namespace quillmere::catalogue
