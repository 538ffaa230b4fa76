// The stadium's costs: one frame of the crowd's animation (every figure moved, as happens 20
// times a second, and a throttled frame), one scoreboard redraw, and the draw calls of the whole
// crowd seen at once from above (needs a GL context; skipped where none can be made).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <optional>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/time.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/renderer.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/window/gl_context.hpp"
#include "stadium/crowd_systems.hpp"
#include "stadium/jumbotron.hpp"

namespace {

namespace stadium = quillmere::stadium;

constexpr std::uint32_t SEED = 0x5EED1234u;

// A world holding only the crowd, its systems and an excited mood.
void add_crowd(eng::App& app, bool animate) {
  app.insert_resource(quillmere::GameRng{SEED});
  app.insert_resource(stadium::CrowdMood{1.0f});
  app.add_systems(eng::Startup, {eng::system<stadium::build_crowd>()});
  if (animate) app.add_systems(eng::Update, {eng::system<stadium::animate_crowd>()});
}

// app.update() with animate_crowd alone (arena_world_bench's empty_frame is the loop by itself):
// at a 0.05 s step every frame moves every figure, at 1/60 s most frames only decay the mood.
void animate_crowd_frame(benchmark::State& state, double step) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{});
  eng::init_asset<eng::Mesh>(app);
  eng::init_asset<eng::StandardMaterial>(app);
  add_crowd(app, true);
  app.insert_resource(eng::TimeUpdateStrategy::manual(step));
  app.update();
  for (auto _ : state) {
    app.world().resource_mut_quiet<stadium::CrowdMood>()->value = 1.0f;
    app.update();
  }
  eng::Query<const stadium::Spectator&> figures(app.world(), {});
  state.counters["figures"] = double(figures.count());
}
BENCHMARK_CAPTURE(animate_crowd_frame, every_figure_moved, 0.05)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(animate_crowd_frame, throttled_60hz, 1.0 / 60.0)->Unit(benchmark::kMicrosecond);

void draw_jumbotron(benchmark::State& state) {
  std::vector<std::uint8_t> pixels = stadium::scoreboard_image().data;
  std::uint32_t seconds = 0;
  for (auto _ : state) {
    stadium::draw_jumbotron(pixels, 0.3f, 0.45f, ++seconds % 600);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(draw_jumbotron)->Unit(benchmark::kMicrosecond);

// Every figure in view from high above the arena: what the renderer draws for the crowd alone.
void crowd_draw_calls(benchmark::State& state) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                  eng::RenderPlugin{});
  eng::World& world = app.world();
  if (auto failed = eng::open_hidden_gl_window(world, 320, 180)) {
    state.SkipWithError(("no GL context: " + *failed).c_str());
    return;
  }
  add_crowd(app, true);
  eng::Transform eye = eng::Transform::from_xyz(0, 140, 1);
  eye.look_at({0, 0, 0});
  world.spawn(eng::Camera3d{}, eng::Projection{glm::radians(72.0f)}, eye);
  app.insert_resource(eng::TimeUpdateStrategy::manual(0.05));
  for (int i = 0; i < 3; ++i) {
    app.update();
    glFinish();
  }
  for (auto _ : state) {
    app.update();
    glFinish();
  }
  const eng::RenderStats& stats = world.resource<eng::Renderer>()->stats();
  eng::Query<const stadium::Spectator&> figures(world, {});
  state.counters["figures"] = double(figures.count());
  state.counters["drawn"] = double(stats.drawn);
  state.counters["culled"] = double(stats.culled);
  state.counters["draw_calls"] = double(stats.batches);
}
BENCHMARK(crowd_draw_calls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
