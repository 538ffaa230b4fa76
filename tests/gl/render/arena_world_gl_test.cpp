// The arena world drawn on a real GL context: the sky is brighter toward the sun, painted cells
// show their team's colour over the floor while unpainted floor stays drawn, and the team strips
// along the boundary walls glow in their colours.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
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
#include "paint/paint_grid.hpp"
#include "render/main_camera.hpp"
#include "render/paint_material.hpp"
#include "render/sky.hpp"
#include "render/world_setup.hpp"

namespace quillmere::render {
namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;

using gltest::Rgb;

// build/<dir>/tests/gl_tests -> build/<dir>/assets, where the build puts the paint shader.
std::filesystem::path generated_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

bool orange(Rgb c) { return c.r > c.g + 40 && c.r > c.b + 60; }
bool teal(Rgb c) { return c.g > c.r + 15 && c.b > c.r + 25; }
int brightness(Rgb c) { return c.r + c.g + c.b; }

class ArenaWorldGl : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.emplace();
    eng::AssetSettings assets;
    assets.root = generated_assets();
    app_->insert_resource(eng::RenderQuality{512, false, false});
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets}, eng::TransformPlugin{},
                      eng::RenderPlugin{}, eng::ScenePlugin{}, paint_material_plugin());
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    world().insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    arena::Arena arena = arena::build_arena_boxes();
    world().insert_resource(paint::paint_grid_new(arena));
    world().insert_resource(std::move(arena));
    app_->add_systems(eng::Startup, {eng::system<setup_arena_world>()});
    app_->add_systems(eng::Update, {eng::system<upload_paint_coverage>()});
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
    eng::Query<const MainCamera&> q(world(), {0, world().change_tick()});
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
  // Mean of a row band of the window, as 0-255 sRGB sums.
  int band_brightness(int y0, int y1) {
    long sum = 0, n = 0;
    for (int y = y0; y < y1; y += 4) {
      for (int x = 0; x < WIDTH; x += 8) {
        sum += brightness(gltest::window_pixel(x, y, HEIGHT));
        ++n;
      }
    }
    return int(sum / n);
  }
  void splat(glm::vec3 at, std::uint8_t team) {
    paint::PaintSplat s;
    s.x = int(at.x * 100.0f);
    s.y = int(at.y * 100.0f);
    s.z = int(at.z * 100.0f);
    s.radius = 150;
    s.team = team;
    s.stamp = 16u + team;
    paint::paint_splat(*world().resource_mut<paint::PaintGrid>(), *world().resource<arena::Arena>(),
                       s);
  }

  std::optional<eng::App> app_;
};

TEST_F(ArenaWorldGl, TheSkyIsBrighterTowardTheSun) {
  const glm::vec3 sun = sun_direction();
  const glm::vec3 toward = glm::normalize(glm::vec3(sun.x, 0.25f, sun.z));
  const glm::vec3 away = glm::normalize(glm::vec3(-sun.x, 0.25f, -sun.z));
  const glm::vec3 eye{0.0f, 40.0f, 0.0f};
  look(eye, eye + toward);
  const int lit = band_brightness(0, HEIGHT / 3);
  look(eye, eye + away);
  const int far_side = band_brightness(0, HEIGHT / 3);
  EXPECT_GT(lit, far_side + 30) << "toward " << lit << ", away " << far_side;
  EXPECT_GT(far_side, 60);  // the sky is drawn, not black
}

// A floor point of the west half with no drawn box within `clear` metres, seen from above.
glm::vec3 open_west_floor(const arena::Arena& arena, float clear) {
  for (float x = -30.0f; x < -4.0f; x += 1.0f) {
    for (float z = -20.0f; z <= 20.0f; z += 1.0f) {
      bool open = true;
      for (const arena::ArenaBox& b : arena.boxes) {
        if (!b.drawn || b.max.y <= 0) continue;
        const glm::vec3 lo = glm::vec3(b.min) / 100.0f, hi = glm::vec3(b.max) / 100.0f;
        if (x + clear > lo.x && x - clear < hi.x && z + clear > lo.z && z - clear < hi.z) {
          open = false;
          break;
        }
      }
      if (open) return {x, 0.0f, z};
    }
  }
  ADD_FAILURE() << "no open floor in the west half";
  return {};
}

TEST_F(ArenaWorldGl, PaintShowsInTeamColoursOverTheDrawnFloor) {
  // The level is mirrored through the centre, so the mirror of an open point is open too.
  const glm::vec3 west = open_west_floor(*world().resource<arena::Arena>(), 3.0f);
  const glm::vec3 east = -west;
  const glm::vec3 bare = west + glm::vec3(0.0f, 0.0f, 2.6f);
  splat(west, 0);
  splat(east, 1);
  look({0.0f, 70.0f, 0.5f}, {0.0f, 0.0f, 0.0f});
  const auto w = pixel_of(west), e = pixel_of(east), b = pixel_of(bare);
  ASSERT_TRUE(w && e && b);
  EXPECT_TRUE(orange(*w)) << w->r << "," << w->g << "," << w->b;
  EXPECT_TRUE(teal(*e)) << e->r << "," << e->g << "," << e->b;
  EXPECT_FALSE(orange(*b) || teal(*b)) << b->r << "," << b->g << "," << b->b;
  EXPECT_GT(brightness(*b), 60);  // the unpainted floor behind the overlay is drawn
}

TEST_F(ArenaWorldGl, BoundaryWallStripsGlowInTheirTeamsColours) {
  // Close up: the lower strip is 7 cm high, on the inner face of the north wall.
  look({0.0f, 1.3f, -21.5f}, {0.0f, 1.035f, -24.0f});
  const auto west = pixel_of({-2.0f, 1.035f, -23.98f});
  const auto east = pixel_of({2.0f, 1.035f, -23.98f});
  ASSERT_TRUE(west && east);
  // Nine times their colour in emission: bright, tinted toward their team.
  EXPECT_GT(brightness(*west), 450);
  EXPECT_GT(brightness(*east), 450);
  EXPECT_GT(west->r, west->b + 50) << west->r << "," << west->g << "," << west->b;
  EXPECT_GT(east->b, east->r + 15) << east->r << "," << east->g << "," << east->b;
}

}  // namespace
}  // namespace quillmere::render
