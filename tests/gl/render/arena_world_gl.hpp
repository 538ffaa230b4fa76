// Shared by the GL tests of the arena world: the world set up on a hidden window with the
// generated assets, stepped until its shader and props have loaded, and a main camera to aim.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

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

// build/<dir>/tests/gl_tests -> build/<dir>/assets, where the build puts the paint shader.
inline std::filesystem::path generated_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

inline bool orange(Rgb c) { return c.r > c.g + 40 && c.r > c.b + 60; }
inline int brightness(Rgb c) { return c.r + c.g + c.b; }

class ArenaWorldTest : public ::testing::Test {
 protected:
  ArenaWorldTest(int width, int height) : width_(width), height_(height) {}

  // The arena world with whatever the test adds in `add_systems`; skips without a GL context.
  void SetUp() override {
    app_.emplace();
    eng::AssetSettings assets;
    assets.root = generated_assets();
    app_->insert_resource(eng::RenderQuality{512, false, false});
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                      eng::RenderPlugin{}, eng::ScenePlugin{},
                      quillmere::render::paint_material_plugin());
    if (const auto error = eng::open_hidden_gl_window(world(), width_, height_))
      GTEST_SKIP() << "no GL context: " << *error;
    world().insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    quillmere::arena::Arena arena = quillmere::arena::build_arena_boxes();
    world().insert_resource(quillmere::paint::paint_grid_new(arena));
    world().insert_resource(std::move(arena));
    app_->add_systems(eng::Startup, {eng::system<quillmere::render::setup_arena_world>()});
    add_systems(*app_);
    // Frames until the shader and the props have loaded.
    const auto& server = *world().resource<eng::AssetServer>();
    for (int i = 0; i < 3000; ++i) {
      app_->update();
      if (i > 2 && server.is_idle()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  virtual void add_systems(eng::App& app) = 0;

  eng::World& world() { return app_->world(); }
  eng::Entity camera() {
    eng::Query<const quillmere::render::MainCamera&> q(world(), {0, world().change_tick()});
    for (auto [entity, marker] : q) return entity;
    return {};
  }
  // Aims the main camera and draws two frames with it.
  void look(glm::vec3 eye, glm::vec3 target) {
    eng::Transform& t = *world().get_mut<eng::Transform>(camera());
    t.translation = eye;
    t.look_at(target);
    app_->update();
    app_->update();
  }
  std::optional<Rgb> pixel_of(glm::vec3 point) {
    return gltest::pixel_of(world(), camera(), glm::uvec2(width_, height_), point);
  }

  int width_;
  int height_;
  std::optional<eng::App> app_;
};

}  // namespace gltest
