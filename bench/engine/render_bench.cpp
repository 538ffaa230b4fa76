// Renderer CPU cost per frame: 1,000 static lit meshes and 30 point lights,
// with few shared meshes (batches) or every mesh its own. Needs a GL context
// (a hidden window); skipped where none can be made.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <optional>
#include <utility>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"

namespace {

constexpr int MESHES = 1000;
constexpr int POINT_LIGHTS = 30;

// A small window keeps llvmpipe's rasterising out of the figure as far as it can.
std::optional<eng::App> make_scene(int distinct_meshes, std::string& error) {
  std::optional<eng::App> app(std::in_place);
  app->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                   eng::RenderPlugin{});
  eng::World& world = app->world();
  if (auto failed = eng::open_hidden_gl_window(world, 128, 72)) {
    error = *failed;
    return std::nullopt;
  }
  std::vector<eng::Handle<eng::Mesh>> meshes;
  for (int i = 0; i < distinct_meshes; ++i) {
    meshes.push_back(world.resource_mut<eng::Assets<eng::Mesh>>()->add(
        eng::cuboid({1.0f + 0.01f * float(i), 1, 1})));
  }
  std::vector<eng::Handle<eng::StandardMaterial>> materials;
  for (int i = 0; i < 16; ++i) {
    materials.push_back(world.resource_mut<eng::Assets<eng::StandardMaterial>>()->add(
        {.base_color = {0.2f + 0.05f * float(i), 0.5f, 0.7f, 1.0f}, .perceptual_roughness = 0.3f}));
  }
  for (int i = 0; i < MESHES; ++i) {
    const float x = float(i % 40) * 2.0f - 40.0f, z = -float(i / 40) * 2.0f - 5.0f;
    world.spawn(eng::Mesh3d{meshes[std::size_t(i % distinct_meshes)]},
                eng::MeshMaterial3d{materials[std::size_t(i % 16)]},
                eng::Transform::from_xyz(x, 0, z));
  }
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    world.spawn(
        eng::PointLight{glm::vec3(1.0f), 90000.0f, 9.0f},
        eng::Transform::from_xyz(float(i % 6) * 12.0f - 30.0f, 3, -float(i / 6) * 10.0f - 5.0f));
  }
  eng::Transform sun;
  sun.look_at({-0.3f, -1.0f, -0.2f});
  world.spawn(eng::DirectionalLight{}, sun);
  eng::Transform eye = eng::Transform::from_xyz(0, 30, 20);
  eye.look_at({0, 0, -25});
  world.spawn(eng::Camera3d{}, eng::Projection{glm::radians(72.0f)}, eye);
  app->update();  // uploads and the first propagation stay out of the figure
  glFinish();
  return app;
}

void render_frame_cpu(benchmark::State& state) {
  std::string error;
  std::optional<eng::App> app = make_scene(static_cast<int>(state.range(0)), error);
  if (!app) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  double prepare = 0.0, frame = 0.0;
  for (auto _ : state) {
    app->update();
    state.PauseTiming();
    glFinish();  // the software rasteriser's work is not submission
    const eng::RenderStats& stats = app->world().resource<eng::Renderer>()->stats();
    prepare += stats.prepare_seconds;
    frame += stats.frame_seconds;
    state.ResumeTiming();
  }
  const eng::RenderStats& stats = app->world().resource<eng::Renderer>()->stats();
  const double frames = double(state.iterations());
  // Our own CPU work (camera, lights, culling, sorting, instance data) and the whole draw with
  // the driver's calls; llvmpipe shades vertices inside those calls.
  state.counters["prepare_us"] = prepare / frames * 1e6;
  state.counters["draw_frame_us"] = frame / frames * 1e6;
  state.counters["drawn"] = double(stats.drawn);
  state.counters["batches"] = double(stats.batches);
  state.counters["point_lights"] = double(stats.point_lights);
}
BENCHMARK(render_frame_cpu)
    ->Arg(50)
    ->Arg(MESHES)
    ->ArgName("distinct_meshes")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
