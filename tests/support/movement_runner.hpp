// The headless match runner with the game's simulation, event consumer and effects registered, a
// record of every paint splat pushed, and helpers to script one champion's intent.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "sim/movement.hpp"
#include "support/event_match_runner.hpp"
#include "support/match_runner.hpp"

namespace quillmere::testing {

// The paint splats pushed this frame, kept for the test. Every pushed event is on the outgoing
// list until the next frame drops the unsent ones.
struct PaintedSplats {
  std::vector<paint::PaintSplat> splats;
};

inline void keep_pushed_splats(eng::Res<net::EventBus> bus, eng::ResMut<PaintedSplats> painted) {
  for (const net::SimEvent& event : bus->outgoing) {
    if (const auto* splat = std::get_if<paint::PaintSplat>(&event))
      painted->splats.push_back(*splat);
  }
}

// A floor slab 1 m thick with its top at y = 0, spanning x and z -20..20 m, then the given boxes.
inline arena::Arena test_arena(std::vector<arena::ArenaBox> extra) {
  std::vector<arena::ArenaBox> boxes{
      {{-2000, -100, -2000}, {2000, 0, 2000}, glm::vec3{0.5f}, arena::BoxKind::Floor, true, true}};
  for (arena::ArenaBox& box : extra) boxes.push_back(box);
  arena::Arena arena = arena::layout_paint_surfaces(std::move(boxes));
  arena.pads.clear();
  return arena;
}

inline arena::ArenaBox test_box(glm::ivec3 min_cm, glm::ivec3 max_cm) {
  return {min_cm, max_cm, glm::vec3{0.5f}, arena::BoxKind::Block, true, true};
}

// Down until the test ends: the respawn wait outlasts any test.
inline void knock_out_for_good(sim::Champion& champion) {
  champion.knocked_out = true;
  champion.respawn_timer = 1.0e9f;
}

class MovementRunner {
 public:
  // Slot 0 (local, team 0) is the champion under test; the other seven are knocked out so they
  // stand still. A given arena replaces the level.
  explicit MovementRunner(std::optional<arena::Arena> arena = std::nullopt)
      : runner_(practice_setup(modes::GameMode::PaintControl, 180.0f)) {
    if (arena) {
      runner_.app().insert_resource(paint::paint_grid_new(*arena));
      runner_.app().insert_resource(std::move(*arena));
    }
    runner_.app().insert_resource(PaintedSplats{});
    quillmere::app::register_simulate_systems(runner_.app());
    add_event_consumer(runner_);
    runner_.add_effects();
    runner_.app().add_systems(eng::PostUpdate, {eng::system<keep_pushed_splats>()});
  }

  // Enters the match and lets the countdown run out.
  void start_playing() {
    runner_.request(AppState::Match);
    while (!(runner_.state() == AppState::Match && clock().phase == sim::MatchPhase::Playing))
      runner_.step();
    for_each_champion([](sim::Champion& c, sim::Intent&) {
      if (c.slot != 0) knock_out_for_good(c);
    });
  }

  void set_frame(double seconds) {
    runner_.app().insert_resource(eng::TimeUpdateStrategy::manual(seconds));
  }

  // Edits the champion under test and its intent in place.
  void edit(const std::function<void(sim::Champion&, sim::Intent&)>& fn) {
    for_each_champion([&](sim::Champion& c, sim::Intent& i) {
      if (c.slot == 0) fn(c, i);
    });
  }

  sim::Champion champion() {
    sim::Champion out;
    edit([&](sim::Champion& c, sim::Intent&) { out = c; });
    return out;
  }

  void step(int frames = 1) { runner_.step(frames); }
  sim::MatchClock& clock() { return runner_.resource<sim::MatchClock>(); }
  template <class T>
  T& resource() {
    return runner_.resource<T>();
  }
  MatchRunner& runner() { return runner_; }

 private:
  void for_each_champion(const std::function<void(sim::Champion&, sim::Intent&)>& fn) {
    eng::Query<sim::Champion&, sim::Intent&> query(runner_.world(), {});
    for (auto [entity, champion, intent] : query) fn(champion, intent);
  }

  MatchRunner runner_;
};

}  // namespace quillmere::testing
