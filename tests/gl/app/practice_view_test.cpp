// The real program's assembly in a window: a tall wall standing between the follow camera and
// the local champion of a practice match is drawn see-through, so what the wall covers of the
// champion's body changes in the game's own screenshot once the champion steps out from behind
// it, the camera held where it was.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "arena/arena_queries.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "gl/app/practice_app.hpp"
#include "gl/gl_pixels.hpp"
#include "shared/launch_options.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"

namespace quillmere {
namespace {

// Just behind the west end of the tall wall north of the west lane, facing north: the boom passes
// the wall's end, the lines to the champion's left side pass through it.
constexpr glm::vec3 BEHIND_THE_WALL{-14.4f, 0.0f, -11.0f};
constexpr glm::vec3 CLEAR_OF_IT{-10.4f, 0.0f, -11.0f};
constexpr glm::vec3 IN_THE_WALL{-17.5f, 3.5f, -9.5f};

class PracticeView : public gltest::PracticeAppTest {
 protected:
  PracticeView() : PracticeAppTest("view") {}

  // Frames with the local champion standing at `at`, facing north, the bots out of the way.
  static void stand(eng::App& app, glm::vec3 at) {
    for (int i = 0; i < 60; ++i) {
      eng::Query<sim::Champion&, sim::Intent&> champions(app.world(),
                                                         {0, app.world().change_tick()});
      for (auto [entity, champion, intent] : champions) {
        const bool local = champion.controller.is_local();
        champion.position = local ? at : glm::vec3(80.0f + 3.0f * champion.slot, 0.0f, 80.0f);
        champion.velocity = glm::vec3(0.0f);
        champion.yaw = champion.pitch = intent.yaw = intent.pitch = 0.0f;
      }
      app.update();
    }
  }
};

TEST_F(PracticeView, ATallWallBetweenTheCameraAndTheChampionIsSeenThrough) {
  eng::App app = start({"--practice", "--mode", "paint", "--duration", "300"});
  eng::World& world = app.world();
  const arena::Arena& arena = *world.resource<arena::Arena>();
  const arena::ArenaBox* wall = nullptr;
  for (const arena::ArenaBox& box : arena.boxes) {
    if (glm::all(glm::lessThan(arena::box_min_m(box), IN_THE_WALL)) &&
        glm::all(glm::lessThan(IN_THE_WALL, arena::box_max_m(box))))
      wall = &box;
  }
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->kind, arena::BoxKind::TallWall);

  stand(app, BEHIND_THE_WALL);
  eng::Query<const eng::Transform&, const eng::GlobalTransform&, const eng::Projection&,
             eng::With<render::MainCamera>>
      cameras(world, {0, world.change_tick()});
  ASSERT_TRUE(cameras.single());
  const auto [camera, transform, global, projection] = *cameras.single();
  const glm::vec3 eye = transform.translation;
  // The champion's chest and belly where the wall stands before them.
  std::vector<glm::vec2> covered;
  const glm::vec2 window(1280.0f, 720.0f);
  for (float across = -0.25f; across <= 0.25f; across += 0.05f) {
    for (float height = 0.9f; height <= 1.5f; height += 0.1f) {
      const glm::vec3 body = BEHIND_THE_WALL + glm::vec3(across, height, 0.0f);
      if (!arena::segment_hits_box(eye, body, arena::box_min_m(*wall), arena::box_max_m(*wall)))
        continue;
      if (const auto at = eng::world_to_viewport(projection, global, window, body))
        covered.push_back(*at);
    }
  }
  ASSERT_GE(covered.size(), 8u) << "the wall does not stand before the champion";
  const eng::Image behind = shot(app, dir_ / "behind.png");
  ASSERT_EQ(behind.width, 1280u);

  // The same view with the champion stepped out from behind the wall.
  const glm::vec3 ahead = eye + 10.0f * (transform.rotation * glm::vec3(0.0f, 0.0f, -1.0f));
  world.resource_mut<LaunchOptions>()->camera =
      std::array<float, 6>{eye.x, eye.y, eye.z, ahead.x, ahead.y, ahead.z};
  stand(app, CLEAR_OF_IT);
  const eng::Image clear = shot(app, dir_ / "clear.png");
  ASSERT_EQ(clear.width, behind.width);

  // An opaque wall would look the same in both; seen through, it shows the champion behind it.
  std::size_t changed = 0;
  for (const glm::vec2 at : covered) {
    const gltest::Rgb a = gltest::image_pixel(behind, int(at.x), int(at.y));
    const gltest::Rgb b = gltest::image_pixel(clear, int(at.x), int(at.y));
    if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 45) ++changed;
  }
  EXPECT_GE(changed * 4, covered.size() * 3) << changed << " of " << covered.size();
}

}  // namespace
}  // namespace quillmere
