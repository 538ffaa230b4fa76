// World-to-viewport projection (inside, behind, at the edges), exposure and
// frustum culling of placed boxes.
#include "eng/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <vector>

namespace {

// A camera at the origin looking down -z with a 90 degree field of view, so
// the view edges run at 45 degrees.
struct ViewCase {
  const char* name;
  glm::vec3 point;
  // Empty when the point must not project into the viewport at all.
  std::optional<glm::vec2> expected;
};

TEST(WorldToViewport, InsideBehindAndAtTheEdges) {
  // The 90 degrees are vertical and the aspect is 2, so at depth 5 the view reaches 5 up and 10
  // sideways. A point 2.5 up is halfway to the top edge: 200 - 0.5 * 200 = 100, as viewport y
  // grows downwards.
  eng::Projection projection{glm::half_pi<float>(), 2.0f, 0.1f, 100.0f};
  const eng::GlobalTransform camera{};
  const glm::vec2 viewport{800, 400};
  // Points exactly on an edge count as inside, and those a hair past it do not. The point beside
  // the eye has zero depth, where a perspective divide would divide by zero.
  const std::vector<ViewCase> cases{
      {"centre", {0, 0, -5}, glm::vec2(400, 200)},
      {"above centre", {0, 2.5f, -5}, glm::vec2(400, 100)},
      {"behind", {0, 0, 5}, std::nullopt},
      {"beside the eye", {1, 0, 0}, std::nullopt},
      {"nearer than near", {0, 0, -0.05f}, std::nullopt},
      {"past far", {0, 0, -150}, std::nullopt},
      {"top edge", {0, 5, -5}, glm::vec2(400, 0)},
      {"right edge", {10, 0, -5}, glm::vec2(800, 200)},
      {"bottom left corner", {-10, -5, -5}, glm::vec2(0, 400)},
      {"just past the top", {0, 5.01f, -5}, std::nullopt},
      {"just past the left", {-10.02f, 0, -5}, std::nullopt},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = eng::world_to_viewport(projection, camera, viewport, c.point);
    // Must stop this test on a mismatch, because the lines below dereference the expected value.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_NEAR(got->x, c.expected->x, 1e-2f);
      EXPECT_NEAR(got->y, c.expected->y, 1e-2f);
    }
  }
}

TEST(WorldToViewport, FollowsTheCameraTransform) {
  eng::Transform t = eng::Transform::from_xyz(0, 30, 40);
  t.look_at({0, 0, 0});
  const eng::GlobalTransform camera{t.matrix()};
  const eng::Projection projection{};
  // The point looked at lands in the middle whatever the field of view, so the default projection
  // will do.
  const auto centre = eng::world_to_viewport(projection, camera, {1280, 720}, {0, 0, 0});
  ASSERT_TRUE(centre.has_value());
  EXPECT_NEAR(centre->x, 640, 1e-2f);
  EXPECT_NEAR(centre->y, 360, 1e-2f);
  // Twice the camera's own position, so straight behind it on the line of sight; without a depth
  // check it would project to the centre as well.
  EXPECT_FALSE(eng::world_to_viewport(projection, camera, {1280, 720}, {0, 60, 80}));
}

TEST(Exposure, DefaultEv100MapsDaylightToAboutOne) {
  // At EV100 0 the scale is 1 / (1.2 * 2^0); each further stop halves it.
  EXPECT_NEAR(eng::exposure_scale(0.0f), 1.0f / 1.2f, 1e-6f);
  // About 1000 lux of light lands near 1.0 in the HDR target at the default EV100.
  EXPECT_NEAR(1000.0f * eng::exposure_scale(eng::Exposure{}.ev100), 1.0019f, 1e-3f);
}

TEST(FrustumCulling, KeepsVisibleBoxesAndDropsOthers) {
  // No view matrix is applied, so the camera sits at the origin looking down -z, and at depth 10
  // the view reaches 10 to each side.
  const glm::mat4 vp = eng::projection_matrix({glm::half_pi<float>(), 1.0f, 0.1f, 100.0f});
  const eng::Frustum frustum = eng::frustum_from_view_projection(vp);
  const eng::Aabb unit{glm::vec3(-0.5f), glm::vec3(0.5f)};
  struct Case {
    const char* name;
    glm::mat4 model;
    bool visible;
  };
  const glm::mat4 id{1.0f};
  // The straddling box spans x from -10.9 to -9.9, so part of it is inside although its centre is
  // not. Past far, even the nearest face is at depth 100.5. Scaling by 30 stretches the box from x
  // -35 to -5, into view. The rotated box has its centre behind the camera, but its long side now
  // runs along z from -5 to 25 and so reaches in front.
  const std::vector<Case> cases{
      {"ahead", glm::translate(id, {0, 0, -10}), true},
      {"behind", glm::translate(id, {0, 0, 10}), false},
      {"far left", glm::translate(id, {-20, 0, -10}), false},
      {"straddling the left plane", glm::translate(id, {-10.4f, 0, -10}), true},
      {"past far", glm::translate(id, {0, 0, -101}), false},
      {"scaled into view", glm::scale(glm::translate(id, {-20, 0, -10}), {30, 1, 1}), true},
      {"rotated wide box",
       glm::rotate(glm::translate(id, {0, 0, 10}), glm::half_pi<float>(), {0, 1, 0}) *
           glm::scale(id, {30, 1, 1}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eng::intersects(frustum, unit, c.model), c.visible);
  }
}

}  // namespace
