// Cost of one move_projectiles frame with 200 live projectiles and 8 champions on the full level.
#include <benchmark/benchmark.h>

#include <vector>

#include "arena/arena.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "shared/app_state.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"
#include "weapons/hit_marker.hpp"
#include "weapons/projectile_flight.hpp"

namespace {

using quillmere::weapons::Projectile;

// Refills the field so every frame moves 200 projectiles spread over the arena.
void refill(eng::World& world) {
  eng::Query<const Projectile&> query(world, {});
  std::size_t live = 0;
  for (auto item : query) {
    (void)item;
    ++live;
  }
  // Tops up from the live count: with 150 left, only indices 150 to 199 are spawned, and with 200
  // or more none are.
  for (std::size_t i = live; i < 200; ++i) {
    Projectile p;
    const float f = static_cast<float>(i);
    // Over the indices 0 to 199, x runs from -30 to 29.7, y from 1 to 4.98 and z from -20 to 19.8.
    p.pos = {-30.0f + 0.3f * f, 1.0f + 0.02f * f, -20.0f + 0.2f * f};
    p.vel = {(i % 2 ? 1.0f : -1.0f) * 20.0f, 2.0f, (i % 3 ? 1.0f : -1.0f) * 15.0f};
    p.damage = 20.0f;
    p.paint_radius = 0.5f;
    // Team and slot share the index's parity, so a shot's team matches that of the champion in its
    // slot: index 13 gives team 1 and slot 5.
    p.team = static_cast<std::uint8_t>(i % 2);
    p.slot = static_cast<std::uint8_t>(i % 8);
    p.model = static_cast<std::uint8_t>(i % 5);
    world.spawn(p, eng::Transform::from_translation(p.pos));
  }
}

void move_projectiles_frame(benchmark::State& state) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{});
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  app.insert_resource(quillmere::arena::build_arena_boxes());
  quillmere::sim::MatchClock clock;
  // Set by hand, because no system added here starts a match.
  clock.phase = quillmere::sim::MatchPhase::Playing;
  app.insert_resource(clock);
  app.insert_resource(quillmere::net::EventBus{});
  app.insert_resource(quillmere::GameRng{1});
  app.insert_resource(quillmere::weapons::HitMarker{});
  app.insert_resource(quillmere::audio::SfxQueue{});
  app.insert_resource(quillmere::vfx::VfxQueue{});
  app.insert_resource(quillmere::sim::MatchXp{});
  app.add_systems(eng::Update, {eng::system<quillmere::weapons::move_projectiles>()});
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    quillmere::sim::Champion c;
    c.slot = slot;
    c.team = slot % 2;
    // Teams stand in two facing rows, 5 apart along x: slot 5 is at x 5, z 6.
    c.position = {-20.0f + 5.0f * slot, 0.0f, (slot % 2 ? 6.0f : -6.0f)};
    app.world().spawn(c, quillmere::sim::Intent{});
  }
  // This first update runs before any projectile exists, which keeps start-up work out of the
  // timed loop.
  app.update();
  for (auto _ : state) {
    // Refilling and emptying the bus happen with the clock stopped, so the figure covers
    // app.update() alone, and events left by one frame do not carry into the next.
    state.PauseTiming();
    refill(app.world());
    quillmere::net::clear_event_bus(*app.world().resource_mut<quillmere::net::EventBus>());
    state.ResumeTiming();
    app.update();
  }
}
BENCHMARK(move_projectiles_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
