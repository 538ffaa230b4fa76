// The resources every combat system works with, fetched as one system parameter so the five
// combat systems declare the same access and never run side by side.
#pragma once

#include "arena/arena.hpp"
#include "eng/app/param_bundle.hpp"
#include "eng/app/system_param.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::weapons {

// Field order is the fetch order.
struct CombatParams : eng::ParamBundle {
  eng::Res<arena::Arena> arena;
  eng::ResMut<sim::MatchClock> clock;
  eng::ResMut<net::EventBus> bus;
  eng::ResMut<GameRng> rng;
  eng::ResMut<HitMarker> marker;
  eng::ResMut<audio::SfxQueue> sfx;
  eng::ResMut<vfx::VfxQueue> vfx;
  eng::ResMut<sim::MatchXp> xp;
};

}  // namespace quillmere::weapons
