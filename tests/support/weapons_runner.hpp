// The headless match runner with the game's simulation, event consumer and effects on a flat test
// floor, keeping each frame's combat records before the unsent lists are dropped.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sim/movement.hpp"
#include "support/event_match_runner.hpp"
#include "support/movement_runner.hpp"
#include "weapons/beam.hpp"
#include "weapons/firing.hpp"
#include "weapons/projectile_flight.hpp"

namespace quillmere::testing {

struct SentCombat {
  std::vector<net::CombatRecord> records;
};

inline void keep_combat_records(eng::Res<net::EventBus> bus, eng::ResMut<SentCombat> sent) {
  if (bus->outgoing_combat.empty()) return;
  sent->records.insert(sent->records.end(), bus->outgoing_combat.begin(),
                       bus->outgoing_combat.end());
}

class WeaponsRunner {
 public:
  WeaponsRunner() : runner_(practice_setup(modes::GameMode::PaintControl, 180.0f)) {
    arena::Arena arena = test_arena({});
    runner_.app().insert_resource(paint::paint_grid_new(arena));
    runner_.app().insert_resource(std::move(arena));
    runner_.app().insert_resource(SentCombat{});
    quillmere::app::register_simulate_systems(runner_.app());
    add_event_consumer(runner_);
    runner_.add_effects();
    runner_.app().add_systems(eng::PostUpdate, {eng::system<keep_combat_records>()});
  }

  // Plays into the match; slot 0 (team 0) stands at the origin facing -z, slot 1 (team 1)
  // 8 m ahead; everyone else is knocked out.
  void start_duel() {
    ASSERT_TRUE(play_until_playing(runner_));
    for_each([](sim::Champion& c, sim::Intent& i) {
      if (c.slot > 1) knock_out_for_good(c);
      c.position = c.slot == 0 ? glm::vec3(0.0f) : glm::vec3(0.35f, 0.0f, -8.0f);
      c.velocity = glm::vec3(0.0f);
      c.yaw = c.slot == 0 ? 0.0f : 3.14159f;
      c.shield_time = 0.0f;
      c.spawn_shield = false;
      i = sim::Intent{};
      i.yaw = c.yaw;
    });
  }

  void edit(std::uint8_t slot, const std::function<void(sim::Champion&, sim::Intent&)>& fn) {
    for_each([&](sim::Champion& c, sim::Intent& i) {
      if (c.slot == slot) fn(c, i);
    });
  }
  sim::Champion champion(std::uint8_t slot) {
    sim::Champion out;
    edit(slot, [&](sim::Champion& c, sim::Intent&) { out = c; });
    return out;
  }
  void step(int frames = 1) { runner_.step(frames); }
  std::vector<net::CombatRecord>& sent() { return runner_.resource<SentCombat>().records; }
  MatchRunner& runner() { return runner_; }

 private:
  void for_each(const std::function<void(sim::Champion&, sim::Intent&)>& fn) {
    eng::Query<sim::Champion&, sim::Intent&> query(runner_.world(), {});
    for (auto [entity, champion, intent] : query) fn(champion, intent);
  }

  MatchRunner runner_;
};

}  // namespace quillmere::testing
