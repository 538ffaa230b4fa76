// Screen-space ambient occlusion on a real GL context: it darkens the floor in
// the inner corner of two boxes against the open floor, and nothing changes
// when the render quality turns it off.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <optional>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/ssao.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/transform/transform.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"
#include "gl/gl_pixels.hpp"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

// Sums the three 8-bit channels, so the result runs from 0 to 765 and the thresholds below are in
// these units: a gap of 40 is about 13 per channel.
int brightness(glm::ivec3 c) { return c.r + c.g + c.b; }

// Floor brightness in the corner and in the open, lit by ambient light only.
struct CornerAndOpen {
  int corner = 0;
  int open = 0;
};

// Builds a whole app, renders one frame and reads two floor points, so no state carries over
// between calls with different switches. The app dies on return and only the two integers leave.
// An empty result means that no GL window could be opened.
std::optional<CornerAndOpen> render_corner(bool quality_ssao, bool camera_ssao) {
  eng::App app;
  app.insert_resource(eng::RenderQuality{256, quality_ssao, false});
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                  eng::RenderPlugin{});
  eng::World& world = app.world();
  // The call returns something truthy on failure, so the taken branch is the error path.
  if (eng::open_hidden_gl_window(world, WIDTH, HEIGHT)) return std::nullopt;
  world.resource_mut<eng::AmbientLight>()->brightness = 2000.0f;
  auto* meshes = world.resource_mut<eng::Assets<eng::Mesh>>();
  const auto floor = meshes->add(eng::plane({40, 40}));
  const auto box = meshes->add(eng::cube(1.0f));
  const auto grey = world.resource_mut<eng::Assets<eng::StandardMaterial>>()->add(
      {.base_color = {0.6f, 0.6f, 0.6f, 1.0f}, .perceptual_roughness = 1.0f, .reflectance = 0.0f});
  world.spawn(eng::Mesh3d{floor}, eng::MeshMaterial3d{grey}, eng::Transform{});
  // Two walls meeting at a right angle around the corner at (-2, 0, -2).
  eng::Transform back = eng::Transform::from_xyz(0.0f, 1.0f, -2.5f);
  // The unit cube becomes a wall spanning x -2.5 to 2.5, y 0 to 2 and z -3 to -2, so its inner
  // face stands at z = -2. The other wall mirrors this with its inner face at x = -2, and the two
  // overlap behind the corner, leaving no gap.
  back.scale = {5.0f, 2.0f, 1.0f};
  eng::Transform side = eng::Transform::from_xyz(-2.5f, 1.0f, 0.0f);
  side.scale = {1.0f, 2.0f, 5.0f};
  world.spawn(eng::Mesh3d{box}, eng::MeshMaterial3d{grey}, back);
  world.spawn(eng::Mesh3d{box}, eng::MeshMaterial3d{grey}, side);
  eng::Transform at = eng::Transform::from_xyz(2.0f, 4.0f, 3.0f);
  at.look_at({-1.0f, 0.0f, -1.0f});
  const eng::Projection projection{glm::radians(60.0f)};
  const eng::Entity camera = world.spawn(eng::Camera3d{}, projection, at);
  if (camera_ssao)
    world.insert(camera, eng::ScreenSpaceAmbientOcclusion{eng::SsaoQuality::High, 0.25f});
  app.update();
  // A point that yields no pixel records a failure and falls back to a default colour. EXPECT is
  // needed here because ASSERT cannot be used in a lambda that returns a value.
  auto read = [&](glm::vec3 p) {
    const std::optional<gltest::Rgb> c = gltest::pixel_of(world, camera, {WIDTH, HEIGHT}, p);
    EXPECT_TRUE(c.has_value());
    return brightness(c.value_or(gltest::Rgb{}));
  };
  // The corner point lies 0.1 from both inner faces, while the open point is 3.5 and 3 away from
  // them.
  return CornerAndOpen{read({-1.9f, 0.0f, -1.9f}), read({1.5f, 0.0f, 1.0f})};
}

TEST(SsaoGl, DarkensTheInnerCornerOfTwoBoxesOnlyWhenOn) {
  // Only this first run may skip. Once it has obtained a context, an empty result from the later
  // runs is a failure.
  const auto on = render_corner(true, true);
  if (!on) GTEST_SKIP() << "no GL context";
  EXPECT_GT(on->open, 150) << "the open floor is not lit";
  EXPECT_LT(on->corner + 40, on->open) << "the corner is not occluded";

  const auto quality_off = render_corner(false, true);
  ASSERT_TRUE(quality_off);
  EXPECT_NEAR(quality_off->corner, quality_off->open, 6)
      << "occlusion drawn with RenderQuality::ssao off";
  // Comparing the open floor across two runs catches occlusion that dims the whole picture, which
  // the corner test above would not notice.
  EXPECT_NEAR(quality_off->open, on->open, 6) << "occlusion darkens the open floor";

  const auto camera_off = render_corner(true, false);
  ASSERT_TRUE(camera_off);
  EXPECT_NEAR(camera_off->corner, camera_off->open, 6) << "occlusion drawn for a camera without it";
}

}  // namespace
