// Cascaded shadows on a real GL context: a box shadows the floor behind it
// (not when marked as no caster, blended or hidden), biases keep a lit floor free of acne
// at every cascade, and the cached map keeps still casters and follows moving ones.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/renderer.hpp"
#include "eng/render/shadow.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"
#include "gl/gl_pixels.hpp"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

int brightness(glm::ivec3 c) { return c.r + c.g + c.b; }

class ShadowGl : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.emplace();
    app_->insert_resource(eng::RenderQuality{512, false, false});
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                      eng::RenderPlugin{});
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    world().insert_resource(eng::ClearColor{{0.05f, 0.15f, 0.45f, 1.0f}});
    world().resource_mut<eng::AmbientLight>()->brightness = 400.0f;
  }

  eng::World& world() { return app_->world(); }

  eng::Entity spawn(eng::Mesh mesh, eng::StandardMaterial material, eng::Transform transform) {
    const auto m = world().resource_mut<eng::Assets<eng::Mesh>>()->add(std::move(mesh));
    const auto mat =
        world().resource_mut<eng::Assets<eng::StandardMaterial>>()->add(std::move(material));
    return world().spawn(eng::Mesh3d{m}, eng::MeshMaterial3d{mat}, transform);
  }
  void spawn_camera(glm::vec3 at, glm::vec3 target) {
    eng::Transform t = eng::Transform::from_translation(at);
    t.look_at(target);
    camera_ = world().spawn(eng::Camera3d{}, eng::Projection{glm::radians(60.0f)}, t);
  }
  eng::Entity spawn_sun(glm::vec3 toward_light, bool shadows) {
    eng::Transform t = eng::Transform::from_translation(toward_light);
    t.look_at({0, 0, 0});
    eng::DirectionalLight light{glm::vec3(1.0f), 10000.0f};
    light.shadows_enabled = shadows;
    return world().spawn(light, eng::CascadeShadowConfig{}, t);
  }
  // A rough, non-reflective grey floor: lit evenly by a directional light.
  void spawn_floor() {
    spawn(
        eng::plane({200, 200}),
        {.base_color = {0.6f, 0.6f, 0.6f, 1.0f}, .perceptual_roughness = 1.0f, .reflectance = 0.0f},
        eng::Transform{});
  }

  glm::ivec3 pixel(int x, int y) { return gltest::window_pixel(x, y, HEIGHT); }
  glm::ivec3 pixel_of(glm::vec3 point) {
    const std::optional<gltest::Rgb> at =
        gltest::pixel_of(world(), camera_, {WIDTH, HEIGHT}, point);
    EXPECT_TRUE(at.has_value());
    return at.value_or(gltest::Rgb{});
  }

  std::optional<eng::App> app_;
  eng::Entity camera_;
};

// Sun toward +x and up: a 1 m box at the origin shadows the floor toward -x.
TEST_F(ShadowGl, BoxShadowsTheFloorBehindItUnlessItCastsNone) {
  spawn_camera({0, 6, 3}, {0, 0, 0});
  spawn_sun({1.0f, 1.2f, 0.0f}, true);
  spawn_floor();
  const eng::Entity box = spawn(eng::cube(1.0f), {.base_color = {0.6f, 0.6f, 0.6f, 1.0f}},
                                eng::Transform::from_xyz(0, 0.5f, 0));
  app_->update();
  const glm::vec3 behind{-1.0f, 0.0f, 0.0f}, open{-1.0f, 0.0f, 1.6f}, beside{1.4f, 0.0f, 0.0f};
  const int shadowed = brightness(pixel_of(behind));
  EXPECT_LT(shadowed + 120, brightness(pixel_of(open))) << "no shadow behind the box";
  EXPECT_NEAR(brightness(pixel_of(open)), brightness(pixel_of(beside)), 12)
      << "the lit floor is not even";
  EXPECT_GT(shadowed, 0) << "the shadow took the ambient light too";

  world().insert(box, eng::NotShadowCaster{});
  app_->update();
  EXPECT_NEAR(brightness(pixel_of(behind)), brightness(pixel_of(open)), 12)
      << "a box that casts none still shadows";
}

TEST_F(ShadowGl, TransparentAndHiddenMeshesCastNoShadow) {
  spawn_camera({0, 6, 3}, {0, 0, 0});
  spawn_sun({1.0f, 1.2f, 0.0f}, true);
  spawn_floor();
  spawn(eng::cube(1.0f),
        {.base_color = {0.6f, 0.6f, 0.6f, 0.5f}, .alpha_mode = eng::AlphaMode::Blend},
        eng::Transform::from_xyz(0, 0.5f, 0));
  const eng::Entity hidden = spawn(eng::cube(1.0f), {}, eng::Transform::from_xyz(0, 0.5f, 0));
  world().insert(hidden, eng::Visibility::Hidden);
  app_->update();
  EXPECT_NEAR(brightness(pixel_of({-1.0f, 0.0f, 0.0f})), brightness(pixel_of({-1.0f, 0.0f, 1.6f})),
              12);
}

// A low sun over a floor seen from near to the far distance, through every
// cascade and their blends: with the biases it reads the same as unshadowed.
TEST_F(ShadowGl, LitFloorHasNoAcneInAnyCascade) {
  spawn_camera({0, 3, 0}, {0, 0, -30});
  const eng::Entity sun = spawn_sun({0.3f, 0.6f, -1.0f}, true);
  spawn_floor();
  auto sample_floor = [&] {
    std::vector<int> out;
    for (int y = HEIGHT / 2 + 4; y < HEIGHT; y += 3) {
      for (int x = 2; x < WIDTH; x += 7) out.push_back(brightness(pixel(x, y)));
    }
    return out;
  };
  app_->update();
  const std::vector<int> shadowed = sample_floor();
  world().get_mut<eng::DirectionalLight>(sun)->shadows_enabled = false;
  app_->update();
  const std::vector<int> plain = sample_floor();
  ASSERT_EQ(shadowed.size(), plain.size());
  int worst = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) worst = std::max(worst, plain[i] - shadowed[i]);
  EXPECT_LE(worst, 6) << "shadow acne darkens a lit floor";
  EXPECT_GT(*std::min_element(plain.begin(), plain.end()), 150) << "the floor is not lit";
}

// The cached map over a fixed box: a box that stands still is drawn into its still depth once and
// then costs no shadow triangles; one that moves is drawn each frame, and neither leaves its
// shadow behind where it stood.
TEST_F(ShadowGl, CachedMapDrawsStillCastersOnceAndFollowsMovingOnes) {
  world().resource_mut<eng::RenderQuality>()->shadow_cache = true;
  spawn_camera({0, 6, 3}, {0, 0, 0});
  const eng::Entity sun = spawn_sun({1.0f, 1.2f, 0.0f}, true);
  world().insert(sun, eng::CachedShadowRegion{{{-12, -1, -12}, {12, 4, 12}}});
  spawn_floor();
  const eng::Entity box = spawn(eng::cube(1.0f), {.base_color = {0.6f, 0.6f, 0.6f, 1.0f}},
                                eng::Transform::from_xyz(0, 0.5f, 0));
  const glm::vec3 behind{-1.0f, 0.0f, 0.0f}, behind_moved{-1.0f, 0.0f, 1.6f};
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) app_->update();
  };
  auto shadow_triangles = [&] {
    return world().resource<eng::Renderer>()->stats().shadow_triangles;
  };
  auto shadowed = [&](glm::vec3 p) {
    return brightness(pixel_of(p)) + 120 < brightness(pixel_of({1.4f, 0.0f, -1.0f}));
  };

  frames(20);
  EXPECT_TRUE(shadowed(behind)) << "no shadow from the cached map";
  EXPECT_FALSE(shadowed(behind_moved));
  EXPECT_EQ(shadow_triangles(), 0u) << "a still box is drawn every frame";

  world().get_mut<eng::Transform>(box)->translation.z = 1.6f;
  frames(1);
  // The still depth again without the box (the floor's two triangles), and the box as moving.
  EXPECT_EQ(shadow_triangles(), 2u + 12u);
  EXPECT_FALSE(shadowed(behind)) << "the still depth kept the box where it stood";
  EXPECT_TRUE(shadowed(behind_moved));

  // Moving every frame back to the origin: each frame's copy of the still depth must wipe the
  // last frame's shadow.
  for (const float z : {1.2f, 0.8f, 0.4f, 0.0f}) {
    world().get_mut<eng::Transform>(box)->translation.z = z;
    frames(1);
  }
  EXPECT_EQ(shadow_triangles(), 12u);
  EXPECT_TRUE(shadowed(behind));
  EXPECT_FALSE(shadowed(behind_moved)) << "a moving box left its shadow behind";

  frames(20);
  EXPECT_EQ(shadow_triangles(), 0u) << "the box that stopped never joined the still depth";
  EXPECT_TRUE(shadowed(behind));
}

}  // namespace
