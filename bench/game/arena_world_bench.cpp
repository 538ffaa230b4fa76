// The arena world's costs: the start-up build (meshes, decoded textures with their mip chains,
// the sky computed on the CPU), the paint coverage upload for a few and for many changed cells,
// and whole frames of the overview view at 1280x720 at low and full render quality, bare and with
// the map dressing (needs a GL context; skipped where none can be made).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "arena/arena.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/renderer.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/window/gl_context.hpp"
#include "map/map_dressing.hpp"
#include "paint/paint_grid.hpp"
#include "render/main_camera.hpp"
#include "render/paint_material.hpp"
#include "render/world_setup.hpp"

namespace {

namespace render = quillmere::render;

// build/<dir>/bench/game_bench -> build/<dir>/assets
std::filesystem::path generated_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

// One start-up run of setup_arena_world in a world without a window: the first frame, whose
// start-up schedule holds only it (the rest of that frame costs microseconds).
void setup_arena_world(benchmark::State& state) {
  const quillmere::arena::Arena arena = quillmere::arena::build_arena_boxes();
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<eng::App> app(std::in_place);
    app->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::ScenePlugin{},
                     render::paint_material_plugin());
    app->insert_resource(arena);
    app->add_systems(eng::Startup, {eng::system<render::setup_arena_world>()});
    state.ResumeTiming();
    app->update();
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(setup_arena_world)->Unit(benchmark::kMillisecond);

// upload_paint_coverage for N changed cells spread over the level's painted faces, as one
// frame's splats leave them.
void upload_paint_coverage(benchmark::State& state) {
  const quillmere::arena::Arena arena = quillmere::arena::build_arena_boxes();
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{});
  eng::init_asset<eng::Image>(app);
  app.insert_resource(quillmere::paint::paint_grid_new(arena));
  const auto image =
      app.world().resource_mut<eng::Assets<eng::Image>>()->add(render::coverage_image());
  app.insert_resource(render::PaintCoverage{image, 0.0f});
  app.add_systems(eng::Update, {eng::system<render::upload_paint_coverage>()});
  std::vector<std::uint32_t> painted;
  for (std::uint32_t i = 0; i < arena.mask.size(); ++i) {
    if (arena.mask[i] == quillmere::arena::MASK_FLOOR) painted.push_back(i);
  }
  const auto count = std::size_t(state.range(0));
  std::vector<std::uint32_t> changed;
  // Splat-sized clusters: 50 neighbouring cells per splat, splats scattered over the floor.
  for (std::size_t i = 0; changed.size() < count; i += 7919) {
    const std::uint32_t centre = painted[(i * 104729) % painted.size()];
    for (std::uint32_t k = 0; k < 50 && changed.size() < count; ++k)
      changed.push_back(centre + (k % 7) + (k / 7) * 1024);
  }
  for (auto _ : state) {
    state.PauseTiming();
    eng::World& world = app.world();
    auto& grid = *world.resource_mut<quillmere::paint::PaintGrid>();
    grid.changed = changed;
    for (std::uint32_t c : changed) grid.cells[c] = std::uint8_t(1 + (c & 1));
    world.resource_mut<render::PaintCoverage>()->timer = 0.0f;
    world.resource_mut<eng::Assets<eng::Image>>()->get_mut(image)->dirty_rects.clear();
    state.ResumeTiming();
    app.update();
  }
}
BENCHMARK(upload_paint_coverage)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same frame loop with no system: what app.update() costs by itself, to subtract.
void empty_frame(benchmark::State& state) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{});
  for (auto _ : state) app.update();
}
BENCHMARK(empty_frame)->Unit(benchmark::kMicrosecond);

std::optional<eng::App> overview_scene(eng::RenderQuality quality, bool dressed,
                                       std::string& error) {
  std::optional<eng::App> app(std::in_place);
  eng::AssetSettings assets;
  assets.root = generated_assets();
  app->insert_resource(quality);
  app->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                   eng::RenderPlugin{}, eng::ScenePlugin{}, render::paint_material_plugin());
  eng::World& world = app->world();
  if (auto failed = eng::open_hidden_gl_window(world, 1280, 720)) {
    error = *failed;
    return std::nullopt;
  }
  world.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  quillmere::arena::Arena arena = quillmere::arena::build_arena_boxes();
  world.insert_resource(quillmere::paint::paint_grid_new(arena));
  world.insert_resource(std::move(arena));
  app->add_systems(eng::Startup, {eng::system<render::setup_arena_world>()});
  if (dressed) app->add_systems(eng::Startup, {eng::system<quillmere::map::build_map_dressing>()});
  const auto& server = *world.resource<eng::AssetServer>();
  for (int i = 0; i < 5000; ++i) {
    app->update();
    if (i > 2 && server.is_idle()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The overview: from (0, 52, 30) toward the arena centre.
  eng::Query<const render::MainCamera&, eng::Transform&> camera(world, {0, world.change_tick()});
  for (auto [entity, marker, transform] : camera) {
    transform.translation = {0.0f, 52.0f, 30.0f};
    transform.look_at({0.0f, 0.0f, 0.0f});
  }
  // The first frames of a view compile its shaders, upload its meshes and wait for the scene to
  // stand still long enough for the cached shadow map: keep them untimed.
  for (int i = 0; i < 20; ++i) {
    app->update();
    glFinish();
  }
  return app;
}

void overview_frame_720p(benchmark::State& state, eng::RenderQuality quality, bool dressed) {
  std::string error;
  std::optional<eng::App> app = overview_scene(quality, dressed, error);
  if (!app) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  for (auto _ : state) {
    app->update();
    glFinish();
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  const eng::RenderStats& stats = app->world().resource<eng::Renderer>()->stats();
  state.counters["drawn"] = double(stats.drawn);
  state.counters["batches"] = double(stats.batches);
  state.counters["shadow_tris"] = double(stats.shadow_triangles);
  // The last frame's renderer time: choosing the draws, and the whole frame with its GL calls.
  state.counters["prepare_ms"] = stats.prepare_seconds * 1000.0;
  state.counters["render_ms"] = stats.frame_seconds * 1000.0;
}
BENCHMARK_CAPTURE(overview_frame_720p, low, eng::low_render_quality(), false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(overview_frame_720p, low_dressed, eng::low_render_quality(), true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(overview_frame_720p, full, eng::RenderQuality{}, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(overview_frame_720p, full_dressed, eng::RenderQuality{}, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
