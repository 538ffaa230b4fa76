// The map dressing drawn over the arena world on a real GL context: the lift columns glow cyan,
// the base rings and the tall walls' bands glow in their side's team colour.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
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
#include "map/map_dressing.hpp"
#include "paint/paint_grid.hpp"
#include "render/main_camera.hpp"
#include "render/paint_material.hpp"
#include "render/world_setup.hpp"

namespace quillmere::map {
namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;

using gltest::Rgb;

// build/<dir>/tests/gl_tests -> build/<dir>/assets, where the build puts the models.
std::filesystem::path generated_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

int brightness(Rgb c) { return c.r + c.g + c.b; }
// Seven times their colour in emission: bright, washed toward white but tinted toward their team.
bool orange_glow(Rgb c) { return brightness(c) > 450 && c.r > c.b + 50; }
bool teal_glow(Rgb c) { return brightness(c) > 450 && c.b > c.r + 15; }
// The column is faint glass with a strong blue-green emission.
bool cyan_glow(Rgb c) { return c.b > c.r + 40 && c.g > c.r + 20 && c.b > 150; }

class MapDressingGl : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.emplace();
    eng::AssetSettings assets;
    assets.root = generated_assets();
    app_->insert_resource(eng::RenderQuality{512, false, false});
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                      eng::RenderPlugin{}, eng::ScenePlugin{}, render::paint_material_plugin());
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    world().insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    arena::Arena arena = arena::build_arena_boxes();
    world().insert_resource(paint::paint_grid_new(arena));
    world().insert_resource(std::move(arena));
    app_->add_systems(eng::Startup, {eng::system<render::setup_arena_world>(),
                                     eng::system<build_map_dressing>()});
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
    eng::Query<const render::MainCamera&> q(world(), {0, world().change_tick()});
    for (auto [entity, marker] : q) return entity;
    return {};
  }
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

TEST_F(MapDressingGl, GlowingPiecesShowInTheirColours) {
  struct Case {
    std::string name;
    glm::vec3 eye, point;
    std::function<bool(Rgb)> looks_right;
  };
  const Case cases[] = {
      // The pad at (-9, -15) and its column up to 5.2 m, seen from 5 m away at half height.
      {"lift column", {-9.0f, 2.6f, -10.0f}, {-9.0f, 2.6f, -15.0f}, cyan_glow},
      // The rings lie on the base blocks, 4.05 m from the pads' centres.
      {"west base ring", {-31.0f, 9.0f, 0.5f}, {-31.0f, 1.58f, 4.05f}, orange_glow},
      {"east base ring", {31.0f, 9.0f, 0.5f}, {31.0f, 1.58f, -4.05f}, teal_glow},
      // The lower bands (2.6 m above the foot) of the tall walls either side of the middle, on
      // their faces toward the centre, 0.2 m proud of the wall.
      {"west wall band", {-19.0f, 2.76f, 0.0f}, {-22.8f, 2.76f, 0.0f}, orange_glow},
      {"east wall band", {19.0f, 2.76f, 0.0f}, {22.8f, 2.76f, 0.0f}, teal_glow},
  };
  for (const Case& c : cases) {
    look(c.eye, c.point);
    const auto seen = pixel_of(c.point);
    ASSERT_TRUE(seen) << c.name;
    EXPECT_TRUE(c.looks_right(*seen))
        << c.name << ": " << seen->r << "," << seen->g << "," << seen->b;
  }
}

}  // namespace
}  // namespace quillmere::map
