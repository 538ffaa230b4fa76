// A world-free combat step: a floor slab, a playing clock, seeded draws, the queues, and
// champions with chosen weapon numbers, so firing and flight rules can be called directly.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "arena/box_grid.hpp"
#include "catalogue/catalogue.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"
#include "sim/hit_boxes.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"
#include "weapons/combat_context.hpp"
#include "weapons/firing.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::testing {

// Floor slab with its top at y = 0, x and z -20..20 m.
inline arena::BoxM floor_slab() { return {{-20.0f, -1.0f, -20.0f}, {20.0f, 0.0f, 20.0f}}; }

struct CombatFixture {
  std::vector<arena::BoxM> boxes{floor_slab()};
  // Built from `boxes` whenever a context is made, so tests may change the boxes in between.
  arena::BoxGrid grid;
  sim::MatchClock clock{};
  net::EventBus bus;
  GameRng rng{12345};
  weapons::HitMarker marker;
  audio::SfxQueue sfx;
  vfx::VfxQueue vfx;
  sim::MatchXp xp;
  weapons::CombatSpawns spawns;
  std::vector<sim::ChampionHitBox> hit_boxes;
  // Nothing here reads change ticks, so every resource shares one set.
  eng::ResourceTicks ticks;

  CombatFixture() { clock.phase = sim::MatchPhase::Playing; }

  const arena::BoxGrid& box_grid() {
    grid = arena::BoxGrid(boxes);
    return grid;
  }
  weapons::CombatContext ctx() {
    return {box_grid(),  writes(clock), writes(bus), writes(rng), writes(marker),
            writes(sfx), writes(vfx),   writes(xp),  spawns};
  }
  template <class T>
  eng::ResMut<T> writes(T& value) {
    return eng::ResMut<T>(&value, &ticks, eng::ChangeWindow{});
  }

  // One tick of dt for a champion, the local player's unless said otherwise.
  void fire(sim::Champion& c, const sim::Intent& intent, float dt = 1.0f / 60.0f,
            bool local = true) {
    weapons::CombatContext context = ctx();
    weapons::fire_champion(
        context, c, intent,
        weapons::FireFrame{dt, clock.phase == sim::MatchPhase::Playing, local, hit_boxes});
  }

  template <class T>
  std::vector<T> events() const {
    std::vector<T> out;
    for (const net::SimEvent& e : bus.local) {
      if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
  }
  template <class T>
  std::vector<T> records() const {
    std::vector<T> out;
    for (const net::CombatRecord& r : bus.outgoing_combat) {
      if (const T* t = std::get_if<T>(&r)) out.push_back(*t);
    }
    return out;
  }
  std::size_t cue_count(audio::SoundCue cue) const {
    std::size_t n = 0;
    for (const audio::SfxRequest& r : sfx.requests) n += r.cue == cue ? 1 : 0;
    return n;
  }
};

// A champion of team 0, slot 0, at the origin facing -z, full ink, with the given primary.
inline sim::Champion armed_champion(catalogue::HandlingKind handling,
                                    catalogue::PrimaryStats primary) {
  sim::Champion c;
  c.controller = Controller::local();
  c.stats.handling = handling;
  c.stats.primary = primary;
  c.stats.burst = 3;
  c.stats.secondary_kind = catalogue::SecondaryKind::Splash;
  c.stats.secondary = {50.0f, 2.0f, 200.0f, 1.0f, 14.0f, 1.5f};  // costs more ink than a tank holds
  return c;
}

// Damage 20, interval 0.1, spread 0.05, speed 40, ink 2, paint 0.5, charge 1 s, reach 30,
// blast 0, 5 shots.
inline catalogue::PrimaryStats plain_primary() {
  catalogue::PrimaryStats s;
  s.damage = 20.0f;
  s.fire_interval = 0.1f;
  s.spread = 0.05f;
  s.shot_speed = 40.0f;
  s.ink_per_shot = 2.0f;
  s.paint_radius = 0.5f;
  s.charge_time = 1.0f;
  s.reach = 30.0f;
  s.blast_radius = 0.0f;
  s.shots = 5;
  s.mobility = 1.0f;
  s.mobility_firing = 1.0f;
  return s;
}

// Aims at a point 10 m ahead at muzzle height.
inline sim::Intent firing_intent() {
  sim::Intent i;
  i.fire = true;
  i.aim = {0.35f, 1.3f, -10.0f};
  return i;
}

inline sim::ChampionHitBox box_at(glm::vec3 feet, std::uint8_t slot, std::uint8_t team,
                                  bool knocked_out = false) {
  sim::Champion c;
  c.position = feet;
  c.slot = slot;
  c.team = team;
  c.knocked_out = knocked_out;
  return sim::hit_box_of(c);
}

}  // namespace quillmere::testing
