// The respawn system: counts knocked-out champions down and places them, refreshing the local
// player's loadout from the profile at each respawn.
#pragma once

#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "profile/profile.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/launch_options.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "spawns/spawn_memory.hpp"
#include "spawns/spawn_points.hpp"

namespace quillmere::spawns {

// Any of "--weapon", "--secondary" and "--special" pins the local loadout for the run.
bool launch_pins_loadout(const LaunchOptions& options);

// The local champion takes the profile's active loadout for its next life; a change of items is
// announced to the other peers.
void refresh_local_loadout(sim::Champion& champion, const profile::Profile& profile,
                           net::EventBus& bus);

void respawn_champion(eng::Res<eng::Time> time, eng::Res<LaunchOptions> options,
                      eng::Res<profile::Profile> profile, eng::Res<arena::Arena> arena,
                      eng::Res<paint::PaintGrid> grid, eng::Res<modes::ModeState> mode,
                      eng::ResMut<SpawnMemory> memory, eng::ResMut<GameRng> rng,
                      eng::ResMut<sim::MatchClock> clock, eng::ResMut<net::EventBus> bus,
                      eng::Query<sim::Champion&, sim::Intent&> champions,
                      eng::Local<std::vector<ChampionView>> kept_views);

}  // namespace quillmere::spawns
