// The resources every combat system works with, fetched as one system parameter so the five
// combat systems declare the same access and never run side by side.
#pragma once

#include <array>

#include "arena/arena.hpp"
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
struct CombatParams {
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

namespace eng::detail {

template <>
struct ParamTraits<quillmere::weapons::CombatParams> {
  // One resource slot per field, in field order.
  using State = std::array<ResourceSlotCache, 8>;
  using Params = quillmere::weapons::CombatParams;

  static void access(SystemAccess& a) {
    ParamTraits<decltype(Params::arena)>::access(a);
    ParamTraits<decltype(Params::clock)>::access(a);
    ParamTraits<decltype(Params::bus)>::access(a);
    ParamTraits<decltype(Params::rng)>::access(a);
    ParamTraits<decltype(Params::marker)>::access(a);
    ParamTraits<decltype(Params::sfx)>::access(a);
    ParamTraits<decltype(Params::vfx)>::access(a);
    ParamTraits<decltype(Params::xp)>::access(a);
  }
  static Params fetch(World& w, State& s, const SystemMeta& m) {
    // Braced initialisation evaluates in order, so a missing resource is named in field order.
    return Params{
        ParamTraits<decltype(Params::arena)>::fetch(w, s[0], m),
        ParamTraits<decltype(Params::clock)>::fetch(w, s[1], m),
        ParamTraits<decltype(Params::bus)>::fetch(w, s[2], m),
        ParamTraits<decltype(Params::rng)>::fetch(w, s[3], m),
        ParamTraits<decltype(Params::marker)>::fetch(w, s[4], m),
        ParamTraits<decltype(Params::sfx)>::fetch(w, s[5], m),
        ParamTraits<decltype(Params::vfx)>::fetch(w, s[6], m),
        ParamTraits<decltype(Params::xp)>::fetch(w, s[7], m),
    };
  }
  static void apply(World&, State&) {}
};

}  // namespace eng::detail
