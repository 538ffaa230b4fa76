// What the event handlers work on: the consumer's resources, fetched once per run, and the
// champions in query order. Resources are written through ResMut only on the paths that change
// them, so readers' change detection sees real changes.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <string>

#include "abilities/intel.hpp"
#include "arena/arena.hpp"
#include "eng/app/param_bundle.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "events/applied_events.hpp"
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

// What the events look up and never change.
struct EventLookups : eng::ParamBundle {
  eng::Res<arena::Arena> arena;
  eng::Res<ChampionNames> names;
};

// The match state the events change.
struct EventTargets : eng::ParamBundle {
  eng::ResMut<paint::PaintGrid> grid;
  eng::ResMut<sim::MatchClock> clock;
  eng::ResMut<sim::MatchXp> xp;
  eng::ResMut<abilities::Intel> intel;
  eng::ResMut<modes::ModeState> mode;
  eng::ResMut<spawns::SpawnMemory> spawn_memory;
};

// The presentation's request queues the events feed.
struct EventCues : eng::ParamBundle {
  eng::ResMut<vfx::VfxQueue> vfx;
  eng::ResMut<audio::SfxQueue> sfx;
};

struct EventWorld {
  eng::Commands& commands;
  const arena::Arena& arena;
  eng::ResMut<paint::PaintGrid>& grid;
  eng::ResMut<sim::MatchClock>& clock;
  eng::ResMut<net::EventBus>& bus;
  eng::ResMut<vfx::VfxQueue>& vfx;
  eng::ResMut<audio::SfxQueue>& sfx;
  eng::ResMut<sim::MatchXp>& xp;
  eng::ResMut<abilities::Intel>& intel;
  eng::ResMut<modes::ModeState>& mode;
  const ChampionNames& names;
  eng::ResMut<spawns::SpawnMemory>& spawn_memory;
  // What owners above the match hear of what was applied.
  AppliedWriters& published;
  // Query order; one champion per slot.
  std::span<sim::Champion* const> champions;
};

// The first champion of the slot in query order, or none.
sim::Champion* champion_in_slot(const EventWorld& world, std::uint8_t slot);
// The first champion steered by this machine's player, or none.
sim::Champion* local_champion(const EventWorld& world);

void queue_cue(EventWorld& world, audio::SoundCue cue);
void queue_cue_at(EventWorld& world, audio::SoundCue cue, glm::vec3 position);

void raise_banner(EventWorld& world, std::string text, glm::vec4 colour, float seconds);

// "Champion {n}" with the slot's Reforge mark.
std::string slot_display_name(const EventWorld& world, std::uint8_t slot);

// Seconds a knocked-out champion waits: longer in Paint Control, scaled by its respawn perks.
float knockout_wait(const sim::Champion& champion, modes::GameMode mode);

}  // namespace quillmere::events
