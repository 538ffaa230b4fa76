// The headless match runner with movement and feet paint registered, a stand-in for the event
// consumer that paints splats, and helpers to script one champion's intent.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "support/match_runner.hpp"
#include "sim/movement.hpp"

namespace quillmere::testing {

// What the event consumer will do with paint events: paint them, and keep them for the test.
struct PaintedSplats {
  std::vector<paint::PaintSplat> splats;
};

inline void paint_local_splats(eng::ResMut<net::EventBus> bus, eng::ResMut<paint::PaintGrid> grid,
                               eng::Res<arena::Arena> arena, eng::ResMut<PaintedSplats> painted) {
  for (const net::SimEvent& event : bus->local) {
    if (const auto* splat = std::get_if<paint::PaintSplat>(&event)) {
      paint::paint_splat(*grid, *arena, *splat);
      painted->splats.push_back(*splat);
    }
  }
  bus->local.clear();
}

// A floor slab 1 m thick with its top at y = 0, spanning x and z -20..20 m, then the given boxes.
inline arena::Arena test_arena(std::vector<arena::ArenaBox> extra) {
  std::vector<arena::ArenaBox> boxes{{{-2000, -100, -2000}, {2000, 0, 2000}, glm::vec3{0.5f}, arena::BoxKind::Floor,
                                      true, true}};
  for (arena::ArenaBox& box : extra) boxes.push_back(box);
  arena::Arena arena = arena::layout_paint_surfaces(std::move(boxes));
  arena.pads.clear();
  return arena;
}

inline arena::ArenaBox test_box(glm::ivec3 min_cm, glm::ivec3 max_cm) {
  return {min_cm, max_cm, glm::vec3{0.5f}, arena::BoxKind::Block, true, true};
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
    runner_.app()
        .add_systems(eng::Update, {eng::system<sim::move_champion>(), eng::system<sim::paint_under_feet>()})
        .run_if(eng::in_state(AppState::Match));
    runner_.app().add_systems(eng::PostUpdate, {eng::system<paint_local_splats>()});
  }

  // Enters the match and lets the countdown run out.
  void start_playing() {
    runner_.request(AppState::Match);
    while (!(runner_.state() == AppState::Match && clock().phase == sim::MatchPhase::Playing)) runner_.step();
    for_each_champion([](sim::Champion& c, sim::Intent&) {
      if (c.slot != 0) c.knocked_out = true;
    });
  }

  void set_frame(double seconds) { runner_.app().insert_resource(eng::TimeUpdateStrategy::manual(seconds)); }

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
