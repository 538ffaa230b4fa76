// The respawn systems, in this order: the spawn memory ages, knocked-out champions count down,
// and those whose wait ran out are placed, the local player's loadout refreshed from the profile
// at each respawn. Once the match is over, all three stand still.
#pragma once

#include <vector>

#include "arena/arena.hpp"
#include "eng/app/param_bundle.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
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

// What spawn scoring reads of the match.
struct SpawnScoring : eng::ParamBundle {
  eng::Res<arena::Arena> arena;
  eng::Res<paint::PaintGrid> grid;
  eng::Res<modes::ModeState> mode;
  eng::Res<SpawnMemory> memory;
};

void tick_spawn_memory(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                       eng::ResMut<SpawnMemory> memory);

// Each peer counts down only the champions it simulates.
void count_down_respawns(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                         eng::Query<sim::Champion&> champions);

// Places, in query order, the simulated knocked-out champions whose wait ran out.
void respawn_champion(eng::Res<LaunchOptions> options, eng::Res<profile::Profile> profile,
                      SpawnScoring scoring, eng::ResMut<GameRng> rng,
                      eng::ResMut<sim::MatchClock> clock, eng::ResMut<net::EventBus> bus,
                      eng::Query<sim::Champion&, sim::Intent&> champions,
                      eng::Local<std::vector<ChampionView>> kept_views);

}  // namespace quillmere::spawns
