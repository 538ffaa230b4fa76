// Shared by the GL tests of the arena's presentation: a small hidden window that shows the arena
// world through its main camera, once the paint shader and the props have loaded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

#include "arena/arena.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/window/gl_context.hpp"
#include "gl/gl_pixels.hpp"
#include "paint/paint_grid.hpp"
#include "render/main_camera.hpp"
#include "render/paint_material.hpp"
#include "render/world_setup.hpp"

namespace gltest {

// build/<dir>/tests/gl_tests -> build/<dir>/assets, where the build puts the shaders and models.
inline std::filesystem::path generated_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

class ArenaView : public ::testing::Test {
 protected:
  static constexpr int WIDTH = 320;
  static constexpr int HEIGHT = 180;

  // Start-up systems that run after the world setup; none here.
  virtual void add_startup_systems(eng::App&) {}

  void SetUp() override {
    app_.emplace();
    eng::AssetSettings assets;
    assets.root = generated_assets();
    app_->insert_resource(eng::RenderQuality{512, false, false});
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                      eng::RenderPlugin{}, eng::ScenePlugin{},
                      quillmere::render::paint_material_plugin());
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    world().insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    quillmere::arena::Arena arena = quillmere::arena::build_arena_boxes();
    world().insert_resource(quillmere::paint::paint_grid_new(arena));
    world().insert_resource(std::move(arena));
    app_->add_systems(eng::Startup, {eng::system<quillmere::render::setup_arena_world>()});
    add_startup_systems(*app_);
    app_->add_systems(eng::Update, {eng::system<quillmere::render::upload_paint_coverage>()});
    // Frames until the shader and the props have loaded.
    const auto& server = *world().resource<eng::AssetServer>();
    for (int i = 0; i < 3000; ++i) {
      app_->update();
      if (i > 2 && server.is_idle()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  eng::World& world() { return app_->world(); }

  eng::Entity camera() {
    eng::Query<const quillmere::render::MainCamera&> q(world(), {0, world().change_tick()});
    for (auto [entity, marker] : q) return entity;
    return {};
  }
  // Two frames, so the moved camera's transform has propagated when the pixels are read.
  void look(glm::vec3 eye, glm::vec3 target) {
    eng::Transform& t = *world().get_mut<eng::Transform>(camera());
    t.translation = eye;
    t.look_at(target);
    app_->update();
    app_->update();
  }
  std::optional<Rgb> pixel_of(glm::vec3 point) {
    return gltest::pixel_of(world(), camera(), {WIDTH, HEIGHT}, point);
  }

  std::optional<eng::App> app_;
};

}  // namespace gltest
