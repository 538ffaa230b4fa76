// Frame cost of a match-like scene: eight skinned champions, each with an
// 18-clip blend graph playing a run/aim mix, in the arena's 166 boxes with the
// shadowed sun, the four floodlights and the arena camera's sky, environment
// light, fog, bloom, SMAA and SSAO. One figure is the CPU time of a whole frame in
// a tiny hidden window (so rasterising stays out of it); the other the frames
// per second at 1280x720 with the driver's rasterising included. Needs a GL
// context; skipped where none can be made.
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
#include "eng/anim/animation.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/time.hpp"
#include "eng/render/bloom.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/environment.hpp"
#include "eng/render/image_data.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/renderer.hpp"
#include "eng/render/shadow.hpp"
#include "eng/render/smaa.hpp"
#include "eng/render/ssao.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"

namespace {

constexpr int CHAMPIONS = 8;
constexpr const char* MOTIONS[] = {"idle",   "strafe_right", "strafe_left", "air",
                                   "roller", "hero",         "victory",     "defeat"};

// build/<dir>/bench/game_bench -> build/<dir>/assets
std::filesystem::path generated_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

void settle(eng::App& app) {
  const auto& server = *app.world().resource<eng::AssetServer>();
  for (int i = 0; i < 5000 && !server.is_idle(); ++i) {
    app.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  app.update();
}

void spawn_arena(eng::World& world) {
  const auto material = world.resource_mut<eng::Assets<eng::StandardMaterial>>()->add(
      {.base_color = {0.55f, 0.55f, 0.6f, 1.0f}, .perceptual_roughness = 0.8f});
  const quillmere::arena::Arena arena = quillmere::arena::build_arena_boxes();
  for (const quillmere::arena::ArenaBox& box : arena.boxes) {
    const glm::vec3 lo = glm::vec3(box.min) * 0.01f, hi = glm::vec3(box.max) * 0.01f;
    const auto mesh = world.resource_mut<eng::Assets<eng::Mesh>>()->add(eng::cuboid(hi - lo));
    world.spawn(eng::Mesh3d{mesh}, eng::MeshMaterial3d{material},
                eng::Transform::from_translation((lo + hi) * 0.5f));
  }
}

// A plain gradient sky, GPU-only like the arena's.
eng::Handle<eng::Image> sky_cube(eng::World& world) {
  constexpr std::uint32_t SIDE = 256;
  std::vector<float> pixels;
  pixels.reserve(std::size_t(SIDE) * SIDE * 6 * 4);
  for (std::uint32_t face = 0; face < 6; ++face) {
    for (std::uint32_t j = 0; j < SIDE; ++j) {
      const float up = face == 2 ? 1.0f : face == 3 ? 0.0f : 1.0f - float(j) / float(SIDE);
      for (std::uint32_t i = 0; i < SIDE; ++i)
        pixels.insert(pixels.end(), {0.4f + 0.6f * up, 0.45f, 0.6f * up + 0.2f, 1.0f});
    }
  }
  eng::Image image = *eng::image_from_rgba_f32(SIDE, SIDE, 6, pixels);
  image.keep_cpu_copy = false;
  return world.resource_mut<eng::Assets<eng::Image>>()->add(std::move(image));
}

void spawn_lights_and_camera(eng::World& world) {
  eng::Transform sun;
  sun.rotation = glm::quat(glm::vec3(-0.62f, 0.85f, 0.0f));
  eng::DirectionalLight sunlight{{1.0f, 0.86f, 0.72f}, 17000.0f};
  sunlight.shadows_enabled = true;
  world.spawn(sunlight, eng::CascadeShadowConfig{}, sun);
  for (const glm::vec3 at : {glm::vec3(-30, 22, -20), glm::vec3(30, 22, -20),
                             glm::vec3(-30, 22, 20), glm::vec3(30, 22, 20)}) {
    world.spawn(eng::PointLight{{0.85f, 0.92f, 1.0f}, 500000.0f, 70.0f},
                eng::Transform::from_translation(at));
  }
  eng::Transform eye = eng::Transform::from_xyz(0, 30, 40);
  eye.look_at({0, 0, 0});
  const eng::Handle<eng::Image> sky = sky_cube(world);
  // The arena's camera: sky, environment light, fog, bloom, SMAA and SSAO.
  world.spawn(eng::Camera3d{}, eng::Projection{1.2566371f, 1.0f, 0.1f, 1000.0f}, eye,
              eng::Skybox{sky, 1500.0f}, eng::EnvironmentMapLight{sky, 750.0f},
              eng::DistanceFog{
                  {0.62f, 0.42f, 0.36f, 1.0f}, {1.0f, 0.72f, 0.45f, 0.3f}, 24.0f, 0.003328591f},
              eng::Bloom{}, eng::Smaa{}, eng::ScreenSpaceAmbientOcclusion{});
}

// Eight champions, each with a graph of the model's 10 clips and the 8 motion files'.
bool spawn_champions(eng::App& app) {
  eng::World& world = app.world();
  const auto& server = *world.resource<eng::AssetServer>();
  const eng::Handle<eng::Scene> champion = server.load<eng::Scene>("models/champion.glb");
  std::vector<eng::Handle<eng::Scene>> motions;
  for (const char* m : MOTIONS)
    motions.push_back(server.load<eng::Scene>(std::string("models/motions/") + m + ".glb"));
  settle(app);
  const auto& scenes = *world.resource<eng::Assets<eng::Scene>>();
  const eng::Scene* model = scenes.get(champion);
  if (model == nullptr) return false;
  std::vector<eng::Handle<eng::AnimationClip>> clips = model->animation_handles;
  for (const auto& m : motions) {
    const eng::Scene* s = scenes.get(m);
    if (s == nullptr || s->animation_handles.empty()) return false;
    clips.push_back(s->animation_handles.front());
  }
  std::vector<eng::Entity> roots;
  for (int i = 0; i < CHAMPIONS; ++i) {
    const float x = float(i % 4) * 6.0f - 9.0f, z = float(i / 4) * 10.0f - 5.0f;
    roots.push_back(world.spawn(eng::SceneRoot{champion}, eng::Transform::from_xyz(x, 0, z)));
  }
  app.update();
  const auto graph = world.resource_mut<eng::Assets<eng::AnimationGraph>>()->add(
      eng::AnimationGraph::from_clips(clips));
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (!world.has<eng::AnimationPlayer>(roots[i])) return false;
    world.get_mut<eng::AnimationGraphHandle>(roots[i])->graph = graph;
    eng::AnimationPlayer& player = *world.get_mut<eng::AnimationPlayer>(roots[i]);
    player.stop_all();
    // A running champion aiming: three clips blended, phases spread.
    player.play(1).repeat_forever().set_weight(0.6f).seek_to(0.05f * float(i));
    player.play(2).repeat_forever().set_weight(0.3f);
    player.play(10).repeat_forever().set_weight(0.1f);
  }
  return true;
}

std::optional<eng::App> make_scene(std::uint32_t width, std::uint32_t height, std::string& error) {
  std::optional<eng::App> app(std::in_place);
  eng::AssetSettings assets;
  assets.root = generated_assets();
  app->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                   eng::RenderPlugin{});
  app->add_plugins(eng::ScenePlugin{}, eng::AnimationPlugin{});
  eng::World& world = app->world();
  if (auto failed = eng::open_hidden_gl_window(world, width, height)) {
    error = *failed;
    return std::nullopt;
  }
  world.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  spawn_arena(world);
  spawn_lights_and_camera(world);
  if (!spawn_champions(*app)) {
    error = "champion assets did not load from " + generated_assets().string();
    return std::nullopt;
  }
  app->update();
  glFinish();
  return app;
}

void report(benchmark::State& state, eng::App& app) {
  const eng::RenderStats& stats = app.world().resource<eng::Renderer>()->stats();
  state.counters["drawn"] = double(stats.drawn);
  state.counters["prepare_us"] = stats.prepare_seconds * 1e6;
}

// CPU per frame: animation, propagation, joint matrices and draw preparation
// (engine_ms: the frame minus the GL calls' own time, which is the driver's),
// and the whole frame with the GL submission (the benchmark's CPU column).
void champions_frame_cpu(benchmark::State& state) {
  std::string error;
  std::optional<eng::App> app = make_scene(128, 72, error);
  if (!app) {
    state.SkipWithError(("no scene: " + error).c_str());
    return;
  }
  double engine_seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app->update();
    const double whole =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const eng::RenderStats& stats = app->world().resource<eng::Renderer>()->stats();
    engine_seconds += whole - stats.frame_seconds + stats.prepare_seconds;
    state.PauseTiming();
    glFinish();  // keeps the driver's queue from growing across iterations
    state.ResumeTiming();
  }
  state.counters["engine_ms"] = engine_seconds * 1e3 / double(state.iterations());
  report(state, *app);
}
BENCHMARK(champions_frame_cpu)->Unit(benchmark::kMillisecond);

// Whole frames at 720p, waiting for the driver to finish each.
void champions_frame_720p(benchmark::State& state) {
  std::string error;
  std::optional<eng::App> app = make_scene(1280, 720, error);
  if (!app) {
    state.SkipWithError(("no scene: " + error).c_str());
    return;
  }
  for (auto _ : state) {
    app->update();
    glFinish();
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  report(state, *app);
}
BENCHMARK(champions_frame_720p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
