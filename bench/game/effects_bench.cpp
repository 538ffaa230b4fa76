// Cost of one frame of the match's effect set, as the game registers it, with 300 live droplets,
// 8 flash requests per frame and 8 champions (half firing, two swimming fast).
#include <benchmark/benchmark.h>

#include "app/game_systems.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "eng/core/time.hpp"
#include "eng/render/material.hpp"
#include "eng/render/shadow.hpp"
#include "render/scene_assets.hpp"
#include "shared/app_state.hpp"
#include "shared/camera_fx.hpp"
#include "shared/game_rng.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"
#include "vfx/effects.hpp"

namespace {

using quillmere::AppState;
using quillmere::vfx::Droplet;

constexpr std::size_t LIVE_DROPLETS = 300;
constexpr std::size_t FLASHES_PER_FRAME = 8;

// Brings the droplets back to 300, spawned as the effect set spawns them, at spread-out ages.
void top_up_droplets(eng::World& world, const quillmere::render::SceneAssets& assets,
                     std::size_t& spawned) {
  // Only the shortfall is spawned: 290 live droplets get 10 more, while 300 or more leave the loop
  // unentered, as nothing here removes a surplus.
  const std::size_t live = eng::Query<eng::With<Droplet>>(world, {}).count();
  for (std::size_t i = live; i < LIVE_DROPLETS; ++i, ++spawned) {
    // Runs from 0 to 96/97 and starts over every 97 droplets. Since the caller keeps the counter
    // between frames, replacements carry on the sequence, and each run repeats the same values
    // without a random source.
    const float f = static_cast<float>(spawned % 97) / 97.0f;
    Droplet droplet{
        {2.0f * f - 1.0f, 3.0f + 2.0f * f, 1.0f - f}, 0.4f + 0.45f * f, 0.03f + 0.05f * f};
    eng::Transform at = eng::Transform::from_xyz(-30.0f + 60.0f * f, 1.0f + 2.0f * f, 0.0f);
    at.scale = glm::vec3{droplet.size};
    world.spawn(droplet, eng::Mesh3d{assets.effect_mesh},
                eng::MeshMaterial3d{assets.team_glow[static_cast<std::uint8_t>(spawned & 1)]}, at,
                eng::NotShadowCaster{}, eng::StateScoped<AppState>{AppState::Match});
  }
}

// Each iteration refills the scene with timing paused, then times a single app update, so the
// figure leaves out the cost of spawning droplets and queueing flashes.
void effect_systems_frame(benchmark::State& state) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{});
  // A fixed step makes each update advance the effects by 1/60 s however long the frame really
  // took.
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  app.init_state<AppState>(AppState::Match);
  quillmere::render::SceneAssets assets;
  // A bare id stands in for a mesh, as nothing is loaded or drawn here.
  assets.effect_mesh = eng::Handle<eng::Mesh>{eng::AssetId{1}};
  app.insert_resource(assets);
  app.insert_resource(quillmere::GameRng{1});
  app.insert_resource(quillmere::vfx::VfxQueue{});
  app.insert_resource(quillmere::vfx::CameraFx{});
  quillmere::app::register_effect_systems(app);
  // Slots 0, 2, 4 and 6 fire on team 0, and 3 and 5 swim at 6 units per second on team 1, so no
  // champion does both.
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    quillmere::sim::Champion c;
    c.slot = slot;
    c.team = slot % 2;
    c.controller = slot == 0 ? quillmere::Controller::local() : quillmere::Controller::bot();
    c.position = {-20.0f + 5.0f * slot, 0.0f, (slot % 2 ? 6.0f : -6.0f)};
    c.firing = slot % 2 == 0;
    c.swimming = c.submerged = slot == 3 || slot == 5;
    c.velocity = c.swimming ? glm::vec3{6.0f, 0.0f, 0.0f} : glm::vec3{0.0f};
    app.world().spawn(c);
  }
  // One untimed update keeps first-frame work out of the samples.
  app.update();
  std::size_t spawned = 0;
  for (auto _ : state) {
    state.PauseTiming();
    top_up_droplets(app.world(), assets, spawned);
    auto& queue = *app.world().resource_mut_quiet<quillmere::vfx::VfxQueue>();
    for (std::size_t i = 0; i < FLASHES_PER_FRAME; ++i) {
      queue.flashes.push_back(
          {{-20.0f + 5.0f * static_cast<float>(i), 1.3f, 0.0f}, static_cast<std::uint8_t>(i % 2)});
    }
    state.ResumeTiming();
    app.update();
  }
  // Counted after the last update with no top-up following, so it can differ from 300.
  state.counters["droplets"] =
      static_cast<double>(eng::Query<eng::With<Droplet>>(app.world(), {}).count());
}
BENCHMARK(effect_systems_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
