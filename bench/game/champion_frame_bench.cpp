// Frame cost of a match-like scene: eight champions as the game makes them (skinned model in its
// team's skin, the 18-clip blend graph, weapons in hand), running, strafing and aiming, in the
// arena's 166 boxes with the shadowed sun (the game's cascades and cached box), the four
// floodlights and the arena camera's sky, environment light, fog, bloom, SMAA and SSAO. One figure
// is the CPU time of a whole frame in a tiny hidden window (so rasterising stays out of it), with
// the share of the champion animation, posing and weapon follow (rig_ms); the other the frames per
// second at 1280x720 with the driver's rasterising included. Needs a GL context; skipped where none
// can be made.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/game_systems.hpp"
#include "arena/arena.hpp"
#include "eng/anim/animation.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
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
#include "models/champion_animation.hpp"
#include "models/champion_assets.hpp"
#include "models/champion_visuals.hpp"
#include "profile/profile.hpp"
#include "render/scene_assets.hpp"
#include "render/team_textures.hpp"
#include "render/world_setup.hpp"
#include "shared/app_state.hpp"
#include "shared/camera_fx.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"

namespace {

constexpr int CHAMPIONS = 8;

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
  const quillmere::arena::Arena& arena = *world.resource<quillmere::arena::Arena>();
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
  world.spawn(sunlight, quillmere::render::SUN_SHADOWS, quillmere::render::SUN_SHADOW_REGION, sun);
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

// Seconds spent in the champion systems: the model animation and weapon re-fit in Update, the
// animation step, spine bend, weapon follow and arm reach in PostUpdate.
struct RigClock {
  std::chrono::steady_clock::time_point started;
  double seconds = 0.0;
};

void start_rig_clock(eng::ResMut<RigClock> clock) {
  clock->started = std::chrono::steady_clock::now();
}
void stop_rig_clock(eng::ResMut<RigClock> clock) {
  clock->seconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - clock->started).count();
}

// The game's champion assets, model systems and the resources they write; the match state.
void add_champion_systems(eng::App& app) {
  namespace models = quillmere::models;
  eng::World& world = app.world();
  world.insert_resource(quillmere::arena::build_arena_boxes());
  world.init_resource<quillmere::render::TintCache>();
  world.init_resource<quillmere::audio::SfxQueue>();
  world.init_resource<quillmere::vfx::VfxQueue>();
  world.init_resource<quillmere::vfx::CameraFx>();
  world.init_resource<RigClock>();
  // The menu hero reads the profile in every state.
  world.insert_resource(quillmere::profile::default_profile());
  world.insert_resource(quillmere::render::build_scene_assets(
      *world.resource_mut<eng::Assets<eng::Mesh>>(),
      *world.resource_mut<eng::Assets<eng::StandardMaterial>>(),
      *world.resource<eng::AssetServer>()));
  app.init_state<quillmere::AppState>(quillmere::AppState::Match);
  app.add_systems(eng::Startup, {eng::system<models::load_champion_assets>()});
  quillmere::app::register_model_systems(app);
  app.add_systems(
      eng::Update,
      {eng::system(start_rig_clock, "start_rig_clock").before<models::place_match_champions>()});
  app.add_systems(
      eng::Update,
      {eng::system(stop_rig_clock, "stop_rig_clock").after(quillmere::app::sets::MODELS)});
  app.add_systems(eng::PostUpdate,
                  {eng::system(start_rig_clock, "start_rig_clock").before(eng::ANIMATION)});
  app.add_systems(eng::PostUpdate, {eng::system(stop_rig_clock, "stop_rig_clock")
                                        .after(quillmere::app::sets::POSE)
                                        .before(eng::TRANSFORM_PROPAGATE)});
}

// Eight champions through the game's own visuals, running, strafing, aiming and backing off,
// two of them with a pistol secondary whose pistol is out.
bool spawn_champions(eng::App& app) {
  namespace models = quillmere::models;
  eng::World& world = app.world();
  app.update();  // the start-up system starts the loads
  settle(app);
  const auto& assets = *world.resource<models::ChampionAssets>();
  if (world.resource<eng::Assets<eng::Scene>>()->get(assets.champion_scene) == nullptr)
    return false;
  const glm::vec3 velocities[] = {{0, 0, -5}, {3, 0, 0}, {-3, 0, 0}, {0, 0, 2.5f}};
  eng::CommandQueue queue;
  eng::Commands commands(world, queue);
  for (int i = 0; i < CHAMPIONS; ++i) {
    quillmere::sim::Champion c;
    c.team = static_cast<std::uint8_t>(i % 2);
    c.slot = static_cast<std::uint8_t>(i);
    c.position = {float(i % 4) * 6.0f - 9.0f, 0.0f, float(i / 4) * 10.0f - 5.0f};
    c.velocity = velocities[i % 4];
    c.firing = i % 4 != 0;
    c.pitch = 0.1f * float(i % 3);
    c.primary = static_cast<std::uint8_t>(i * 5);
    c.secondary = i < 2 ? 3 : 0;  // the duelist
    c.secondary_timer = i == 0 ? 1.0f : 0.0f;
    const eng::Entity e = commands.spawn(eng::Transform::from_translation(c.position));
    models::ChampionRig rig;
    rig.model = models::attach_champion_visuals(commands, e, assets, c.team, c.primary, c.secondary,
                                                c.special,
                                                *world.resource<quillmere::render::SceneAssets>());
    commands.entity(e).insert(c, rig, eng::Visibility::Inherited);
  }
  queue.apply(world);
  for (int i = 0; i < 4; ++i) app.update();
  eng::Query<const models::ChampionRig&> rigs(world, {});
  for (auto [entity, rig] : rigs) {
    if (!rig.weapon || !rig.upper_arm) return false;
  }
  return rigs.count() == CHAMPIONS;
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
  add_champion_systems(*app);
  spawn_arena(world);
  spawn_lights_and_camera(world);
  if (!spawn_champions(*app)) {
    error = "champion assets did not load from " + generated_assets().string();
    return std::nullopt;
  }
  // The first frames compile shaders, upload meshes and wait for the arena to stand still long
  // enough for the cached shadow map: keep them untimed.
  for (int i = 0; i < 20; ++i) {
    app->update();
    glFinish();
  }
  world.resource_mut<RigClock>()->seconds = 0.0;
  return app;
}

void report(benchmark::State& state, eng::App& app) {
  const eng::RenderStats& stats = app.world().resource<eng::Renderer>()->stats();
  state.counters["drawn"] = double(stats.drawn);
  state.counters["shadow_tris"] = double(stats.shadow_triangles);
  state.counters["prepare_us"] = stats.prepare_seconds * 1e6;
}

// CPU per frame: animation, propagation, joint matrices and draw preparation
// (engine_ms: the frame minus the GL calls' own time, which is the driver's), the champion
// animation, posing and weapon follow alone (rig_ms), and the whole frame with the GL
// submission (the benchmark's CPU column).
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
  state.counters["rig_ms"] =
      app->world().resource<RigClock>()->seconds * 1e3 / double(state.iterations());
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
