// The one consumer of gameplay events: once per frame it applies every event of the bus's local
// list, on every peer alike, changing only what this machine simulates.
#pragma once

#include <vector>

#include "abilities/intel.hpp"
#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "events/applied_events.hpp"
#include "events/event_world.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/event_bus.hpp"
#include "shared/match_setup.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"
#include "spawns/spawn_memory.hpp"

namespace quillmere::events {

// Applies one event; a malformed one (possible only from a peer) is dropped with a log line.
void apply_sim_event(EventWorld& world, const net::SimEvent& event);

// Buffers the consumer keeps between runs, so a frame allocates nothing of its own.
struct ConsumerBuffers {
  std::vector<net::SimEvent> taken;
  std::vector<sim::Champion*> champions;
};

// Takes the whole local list at the start: events pushed while it runs (knock-outs with their
// splats, pings and marks) wait in the emptied list for the next run. What owners above the
// match show or react to is published through `published`.
void apply_sim_events(eng::Commands commands, eng::Res<arena::Arena> arena,
                      eng::ResMut<paint::PaintGrid> grid, eng::ResMut<sim::MatchClock> clock,
                      eng::ResMut<net::EventBus> bus, eng::ResMut<vfx::VfxQueue> vfx,
                      eng::ResMut<audio::SfxQueue> sfx, eng::ResMut<sim::MatchXp> xp,
                      eng::ResMut<abilities::Intel> intel, eng::ResMut<modes::ModeState> mode,
                      eng::Res<ChampionNames> names, eng::ResMut<spawns::SpawnMemory> spawn_memory,
                      AppliedWriters published, eng::Query<sim::Champion&> champions,
                      eng::Local<ConsumerBuffers> buffers);

}  // namespace quillmere::events
