// The real program's assembly in a window: the champions of a practice match are drawn as their
// models, in their team's skin, where the match put them. Each spawn line is looked at from in
// front; each champion's chest shows its body, and the arena behind it once the champion is
// taken under the floor.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "app/command_line.hpp"
#include "app/run_app.hpp"
#include "eng/app/state.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "gl/app/practice_app.hpp"
#include "gl/gl_pixels.hpp"
#include "gl/gl_shots.hpp"
#include "models/champion_rig.hpp"
#include "shared/app_state.hpp"
#include "shared/launch_options.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"

namespace quillmere {
namespace {

using gltest::Rgb;

constexpr glm::uvec2 WINDOW{640, 360};

class PracticeChampions : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(gltest::build_dir());
  }
  void TearDown() override { std::filesystem::current_path(saved_); }

  eng::Entity camera(eng::World& world) {
    eng::Query<const render::MainCamera&> q(world, {0, world.change_tick()});
    for (auto [entity, marker] : q) return entity;
    return {};
  }

  std::filesystem::path saved_;
};

bool rigs_bound(eng::World& world) {
  eng::Query<const models::ChampionRig&> rigs(world, {});
  bool any = false;
  for (auto [entity, rig] : rigs) {
    if (!rig.weapon) return false;
    any = true;
  }
  return any;
}

TEST_F(PracticeChampions, EachSpawnLineShowsItsChampionsInTheirTeamsSkin) {
  // Teal in the shade is near the colour threshold; the low preset's lighting is flatter still.
  const gltest::ScopedRenderQuality full("full");
  std::ostringstream ignored;
  eng::App app = app::build_app(
      app::parse_launch_options({"--practice", "--duration", "60", "--window", "640x360"}, ignored),
      app::Platform::Windowed);
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  eng::World& world = app.world();
  const auto& server = *world.resource<eng::AssetServer>();
  for (int i = 0; i < 3000; ++i) {
    app.update();
    if (i > 10 && server.is_idle() && rigs_bound(world)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(world.resource<eng::State<AppState>>()->current, AppState::Match);
  ASSERT_TRUE(rigs_bound(world));
  // The weapons' scenes come a frame after the rigs that spawned them.
  for (int i = 0; i < 3; ++i) app.update();

  // The champions of `team`, as the match left them.
  const auto team_of = [&](std::uint8_t team) {
    std::vector<eng::Entity> out;
    eng::Query<const sim::Champion&> q(world, {});
    for (auto [entity, c] : q) {
      if (c.team == team) out.push_back(entity);
    }
    return out;
  };
  const auto chest = [&](eng::Entity e) {
    return world.get<sim::Champion>(e)->position + glm::vec3(0.0f, 1.1f, 0.0f);
  };
  // The pixels around a point's image.
  const auto patch = [&](glm::vec3 point) {
    std::vector<Rgb> out;
    const auto at = eng::world_to_viewport(*world.get<eng::Projection>(camera(world)),
                                           *world.get<eng::GlobalTransform>(camera(world)),
                                           glm::vec2(WINDOW), point);
    if (!at) return out;
    for (int dy = -6; dy <= 6; dy += 2) {
      for (int dx = -2; dx <= 2; ++dx) {
        out.push_back(gltest::window_pixel(int(at->x) + dx, int(at->y) + dy, int(WINDOW.y)));
      }
    }
    return out;
  };
  glm::vec3 body_colour[2]{};
  for (std::uint8_t team = 0; team < 2; ++team) {
    const std::vector<eng::Entity> line = team_of(team);
    ASSERT_EQ(line.size(), 4u);
    glm::vec3 middle(0.0f);
    for (eng::Entity e : line) middle += chest(e) / 4.0f;
    // From the arena's middle side of the line, a little above the heads.
    const float toward_middle = middle.x < 0.0f ? 1.0f : -1.0f;
    // A fixed view, as "--camera" gives one, so the follow view does not take the camera back;
    // near enough that the props by the lines stand behind it.
    const glm::vec3 eye = middle + glm::vec3(5.0f * toward_middle, 1.5f, 0.0f);
    world.resource_mut<LaunchOptions>()->camera =
        std::array<float, 6>{eye.x, eye.y, eye.z, middle.x, middle.y, middle.z};
    app.update();
    app.update();

    std::vector<glm::vec3> points;
    std::vector<std::vector<Rgb>> shown;
    for (eng::Entity e : line) {
      points.push_back(chest(e));
      shown.push_back(patch(points.back()));
    }
    // The same spots with the champions taken under the floor for a frame: the arena behind.
    for (eng::Entity e : line) world.get_mut<sim::Champion>(e)->position.y -= 30.0f;
    app.update();
    app.update();
    glm::vec3 sum(0.0f);
    int changed_total = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const std::vector<Rgb> behind = patch(points[i]);
      ASSERT_EQ(behind.size(), shown[i].size()) << "team " << int(team) << " out of view";
      ASSERT_FALSE(behind.empty()) << "team " << int(team) << " out of view";
      int changed = 0;
      for (std::size_t k = 0; k < behind.size(); ++k) {
        const Rgb d = glm::abs(shown[i][k] - behind[k]);
        if (d.r + d.g + d.b <= 40) continue;
        ++changed;
        sum += glm::vec3(shown[i][k]);
      }
      // Most of the chest patch is the body.
      EXPECT_GT(changed, int(behind.size()) / 2) << "team " << int(team) << " champion " << i;
      changed_total += changed;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      world.get_mut<sim::Champion>(line[i])->position = points[i] - glm::vec3(0.0f, 1.1f, 0.0f);
    }
    if (changed_total > 0) body_colour[team] = sum / float(changed_total);
  }
  // In the team skins: orange, and teal (in the shade of its wall), clearly off the
  // white and grey of the model's own finish.
  const glm::vec3 orange = body_colour[0], teal = body_colour[1];
  EXPECT_GT(orange.r, 1.3f * orange.b) << orange.r << " " << orange.g << " " << orange.b;
  EXPECT_GT(teal.b, 1.15f * teal.r) << teal.r << " " << teal.g << " " << teal.b;
  EXPECT_GT(teal.g, teal.r) << teal.r << " " << teal.g << " " << teal.b;
}

}  // namespace
}  // namespace quillmere
