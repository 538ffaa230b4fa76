// Match start: the match's own resources back to their start values and one champion entity per
// slot record on its team's spawn line. Every owner above the match resets its own state.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "eng/app/system_param.hpp"
#include "paint/paint_grid.hpp"
#include "profile/profile.hpp"
#include "shared/event_bus.hpp"
#include "shared/launch_options.hpp"
#include "shared/match_setup.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"

namespace quillmere::sim {

// Team 0 at x = -31 facing east, team 1 at x = +31 facing west, 2.6 m apart along z.
glm::vec3 spawn_line_point(std::uint8_t team, std::uint8_t team_index);
float team_start_yaw(std::uint8_t team);

// The champion a slot record starts the match as; stats are filled by the caller.
Champion start_champion(const SlotRecord& record, bool full_meter);

// The local player's active loadout resolved from the profile; any other slot's plain rows.
catalogue::LoadoutStats start_stats(const SlotRecord& record, const profile::Profile& profile);

// Facing the champion's yaw, aiming 10 m ahead at its own height.
Intent start_intent(const Champion& champion);

// Runs once on entering the match state.
void start_match(eng::Commands commands, eng::Res<MatchSetup> setup,
                 eng::Res<LaunchOptions> options, eng::Res<profile::Profile> profile,
                 eng::ResMut<paint::PaintGrid> grid, eng::ResMut<MatchClock> clock,
                 eng::ResMut<ChampionNames> names, eng::ResMut<MatchXp> xp,
                 eng::ResMut<net::EventBus> bus);

}  // namespace quillmere::sim
