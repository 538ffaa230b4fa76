// Skybox and environment light on a real GL context: the sky fills the
// background per face scaled by brightness and exposure, is never fogged, and
// lights diffuse and metallic spheres from its filtered maps.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/color.hpp"
#include "eng/render/environment.hpp"
#include "eng/render/image_data.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"
#include "gl/gl_pixels.hpp"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
constexpr float EV100 = 0.0f;  // exposure scale 1 / 1.2

using Rgb = glm::ivec3;
using Faces = std::array<glm::vec3, 6>;  // linear colour of +X, -X, +Y, -Y, +Z, -Z

// No two faces share a colour, so a swapped face gives a wrong reading instead of passing by
// chance.
const Faces COLOURED{{{0.5f, 0, 0},
                      {0, 0, 0.5f},
                      {0.4f, 0.4f, 0.4f},
                      {0.05f, 0.05f, 0.05f},
                      {0, 0.5f, 0},
                      {0.5f, 0.5f, 0}}};

// The 0-255 sRGB value the window shows for a linear value (no tonemapping).
int srgb_byte(float linear) {
  // Adding 0.5 before the cast rounds to the nearest byte. Linear 0.625 encodes to about 0.812 and
  // gives 207; anything above 1 is clamped to 255.
  return int(eng::linear_to_srgb(glm::clamp(linear, 0.0f, 1.0f)) * 255.0f + 0.5f);
}

// The tolerance is in byte steps after sRGB encoding and applies to each channel on its own.
void expect_near(Rgb got, glm::vec3 linear, int tolerance) {
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(got[c], srgb_byte(linear[c]), tolerance) << "channel " << c;
}

// googletest builds a new fixture for each test, so worlds are not shared. A test has to call
// spawn_camera before it uses camera_, look_at or pixel_of.
class EnvironmentGl : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.emplace();
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                      eng::RenderPlugin{});
    // GTEST_SKIP returns from SetUp at once and the test body is not run, so the lines below can
    // count on a GL context.
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    // With black behind everything, a sky that fails to draw reads as 0 and cannot be taken for
    // one of the expected colours.
    world().insert_resource(eng::ClearColor{{0, 0, 0, 1}});
  }

  eng::World& world() { return app_->world(); }
  // Expected values use the same EV100 that spawn_camera puts on the camera; the two must stay
  // equal or the absolute colour checks drift.
  float exposure() const { return eng::exposure_scale(EV100); }

  // A GPU-only cube image of one colour per face, as the arena's sky is made.
  eng::Handle<eng::Image> add_sky(const Faces& faces, std::uint32_t size = 16) {
    // Texels go in face by face, in the order of Faces: all size * size RGBA texels of +X, then
    // those of -X, and so on. At size 16 that is 6 * 256 * 4 = 6144 floats.
    std::vector<float> pixels;
    for (const glm::vec3& c : faces) {
      for (std::uint32_t i = 0; i < size * size; ++i)
        pixels.insert(pixels.end(), {c.r, c.g, c.b, 1.0f});
    }
    auto image = eng::image_from_rgba_f32(size, size, 6, pixels);
    EXPECT_TRUE(image.has_value());
    // The pixels are dropped from the CPU once uploaded, so code that wants to read or copy them
    // must do so before the next update.
    image->keep_cpu_copy = false;
    return world().resource_mut<eng::Assets<eng::Image>>()->add(std::move(*image));
  }
  void spawn_camera(glm::vec3 at, glm::vec3 target) {
    eng::Transform t = eng::Transform::from_translation(at);
    // A view straight up or down is parallel to the usual +Y up vector, which would leave the
    // camera's roll undefined, so -Z serves as up there.
    t.look_at(target, std::abs(glm::normalize(target - at).y) > 0.99f ? glm::vec3(0, 0, -1)
                                                                      : glm::vec3(0, 1, 0));
    // Tonemapping has to be off: srgb_byte models only the clamp and the sRGB encoding.
    camera_ = world().spawn(eng::Camera3d{}, eng::Projection{glm::radians(60.0f)},
                            eng::Exposure{EV100}, eng::Tonemapping::None, t);
  }
  void look_at(glm::vec3 target) {
    eng::Transform* t = world().get_mut<eng::Transform>(camera_);
    t->look_at(target);
  }
  eng::Handle<eng::StandardMaterial> add_material(eng::StandardMaterial material) {
    return world().resource_mut<eng::Assets<eng::StandardMaterial>>()->add(std::move(material));
  }
  void spawn_sphere(eng::Handle<eng::StandardMaterial> material, glm::vec3 at = {0, 0, 0}) {
    // The radius of 1 matters: tests name surface points by their unit normals, such as (0, 0.8,
    // 0.6), and sample them through pixel_of.
    auto mesh = world().resource_mut<eng::Assets<eng::Mesh>>()->add(*eng::icosphere(1.0f, 4));
    world().spawn(eng::Mesh3d{mesh}, eng::MeshMaterial3d{material},
                  eng::Transform::from_translation(at));
  }

  Rgb pixel(int x, int y) { return gltest::window_pixel(x, y, HEIGHT); }
  Rgb pixel_of(glm::vec3 point) {
    const std::optional<gltest::Rgb> at =
        gltest::pixel_of(world(), camera_, {WIDTH, HEIGHT}, point);
    // A failed ASSERT returns without a value, which a function returning Rgb cannot do. So a
    // point outside the view is recorded as a failure and black is returned.
    EXPECT_TRUE(at.has_value());
    return at.value_or(gltest::Rgb{});
  }
  Rgb centre() { return pixel(WIDTH / 2, HEIGHT / 2); }

  std::optional<eng::App> app_;
  eng::Entity camera_;
};

TEST_F(EnvironmentGl, SkyboxShowsTheFaceEachViewLooksAtScaledByBrightnessAndExposure) {
  spawn_camera({0, 0, 0}, {1, 0, 0});
  const float brightness = 1.5f;
  const auto sky = add_sky(COLOURED);
  world().insert(camera_, eng::Skybox{sky, brightness});
  const std::array<glm::vec3, 6> looks{
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (std::size_t face = 0; face < looks.size(); ++face) {
    SCOPED_TRACE(face);
    // Starting from a fresh transform keeps the camera at the origin and carries no rotation over
    // from the previous face.
    eng::Transform t;
    t.look_at(looks[face],
              std::abs(looks[face].y) > 0.5f ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0));
    *world().get_mut<eng::Transform>(camera_) = t;
    app_->update();
    // For +X, red is 0.5 * 1.5 / 1.2 = 0.625 linear, so the window should show about 207.
    expect_near(centre(), COLOURED[face] * brightness * exposure(), 3);
  }
  EXPECT_TRUE(world().resource<eng::Assets<eng::Image>>()->get(sky)->data.empty())
      << "GPU-only pixels kept";
  // Doubling the brightness doubles the sky.
  look_at({-1, 0, 0});
  world().get_mut<eng::Skybox>(camera_)->brightness = 2.0f * brightness;
  app_->update();
  // On -X, blue is now 0.5 * 3 / 1.2 = 1.25, which clamps to 255, up from 207 at the first
  // brightness.
  expect_near(centre(), COLOURED[1] * 2.0f * brightness * exposure(), 3);
  // Touching the GPU-only image without new pixels keeps the sky it has.
  world().resource_mut<eng::Assets<eng::Image>>()->get_mut(sky)->sampler.anisotropy_clamp = 2;
  app_->update();
  expect_near(centre(), COLOURED[1] * 2.0f * brightness * exposure(), 3);
}

TEST_F(EnvironmentGl, SkyboxStaysBehindOpaqueGeometryAndOutOfTheFog) {
  spawn_camera({0, 0, 0}, {1, 0, 0});
  // A brightness of 1.2 cancels the exposure of 1 / 1.2, so the sky shows its face colours as
  // given: linear 0.5 reads as 188.
  world().insert(camera_, eng::Skybox{add_sky(COLOURED), 1.2f});
  // Toward the sun (+X) the fog takes the sun's colour; 29 degrees off it much less of it.
  eng::Transform sun = eng::Transform::from_xyz(1, 0, 0);
  sun.look_at({0, 0, 0});
  world().spawn(eng::DirectionalLight{glm::vec3(1.0f), 10000.0f}, sun);
  auto quad = world().resource_mut<eng::Assets<eng::Mesh>>()->add(eng::quad({2, 2}));
  auto green = add_material({.base_color = {0, 1, 0, 1}, .unlit = true});
  // Both quads are centred 5 m up and are 2 m wide, so they stay clear of the view's centre, where
  // the sky is sampled.
  for (glm::vec3 at : {glm::vec3(20, 5, 0), glm::vec3(20, 5, 10)}) {
    eng::Transform t = eng::Transform::from_translation(at);
    t.look_at({0, 0, 0});
    t.rotation =
        t.rotation * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));  // face the camera
    world().spawn(eng::Mesh3d{quad}, eng::MeshMaterial3d{green}, t);
  }
  app_->update();
  // Kept from the frame without fog, so the fogged frame can be compared with it exactly.
  const Rgb sky = centre();
  expect_near(sky, COLOURED[0] * 1.2f * exposure(), 3);
  EXPECT_GT(pixel_of({20, 5, 0}).g, 200) << "the quad is hidden behind the sky";

  eng::DistanceFog fog;
  fog.color = {0.0f, 0.0f, 0.6f, 1.0f};
  fog.directional_light_color = {1.0f, 0.0f, 0.0f, 0.8f};
  fog.directional_light_exponent = 16.0f;
  fog.density = 0.5f;  // nearly opaque at 20 m
  world().insert(camera_, fog);
  app_->update();
  EXPECT_EQ(centre(), sky) << "the skybox is fogged";
  const Rgb toward = pixel_of({20, 5, 0});
  const Rgb aside = pixel_of({20, 5, 10});
  EXPECT_LT(toward.g, 40) << "the fogged quad still shows";
  EXPECT_GT(toward.b, 150);
  // Neither the green quad nor the fog's base colour contains red, so red here comes from
  // directional_light_color.
  EXPECT_GT(toward.r, aside.r + 60) << "no in-scatter toward the sun";
}

TEST_F(EnvironmentGl, ConstantSkyLightsAWhiteDiffuseSphereWithItsOwnValue) {
  spawn_camera({0, 0, 4}, {0, 0, 0});
  world().resource_mut<eng::AmbientLight>()->brightness =
      100000.0f;  // replaced, so it must not show
  const glm::vec3 sky{0.3f, 0.2f, 0.1f};
  const float intensity = 1.5f;
  const auto image = add_sky({sky, sky, sky, sky, sky, sky});
  world().insert(camera_, eng::EnvironmentMapLight{image, intensity});
  // Zero reflectance takes out the specular part, leaving only the diffuse reflection that the
  // expected value describes.
  spawn_sphere(add_material({.perceptual_roughness = 1.0f, .reflectance = 0.0f}));
  app_->update();
  // Lambert under uniform radiance L reflects albedo * L whatever the normal.
  for (glm::vec3 at :
       {glm::vec3(0, 0, 1), glm::vec3(0.6f, 0.6f, 0.53f), glm::vec3(-0.5f, -0.7f, 0.51f)}) {
    SCOPED_TRACE(at.x);
    // The factor is 1.5 / 1.2 = 1.25, so the sphere should show linear (0.375, 0.25, 0.125), about
    // (165, 137, 99) in bytes.
    expect_near(pixel_of(at), sky * intensity * exposure(), 4);
  }
  // A modified image is filtered again.
  const glm::vec3 blue{0.05f, 0.1f, 0.4f};
  const eng::Handle<eng::Image> other = add_sky({blue, blue, blue, blue, blue, blue});
  auto* images = world().resource_mut<eng::Assets<eng::Image>>();
  // Inserting under the old handle leaves the camera's light component untouched, so only the
  // image change can trigger new filtering. The copy is made before any update, while the pixels
  // of `other` are still on the CPU.
  images->insert(image, *images->get(other));
  app_->update();
  expect_near(pixel_of({0, 0, 1}), blue * intensity * exposure(), 4);
}

TEST_F(EnvironmentGl, DiffuseSphereTakesTheSkysTintBrighterOnItsBrightSide) {
  spawn_camera({0, 0, 4}, {0, 0, 0});
  const glm::vec3 dim{0.05f, 0.05f, 0.05f};
  // Only +Y is bright, with red, green and blue well apart, so both the direction and the tint of
  // the light can be read off the sphere.
  const Faces warm_top{{dim, dim, {1.0f, 0.5f, 0.2f}, dim, dim, dim}};
  world().insert(camera_, eng::EnvironmentMapLight{add_sky(warm_top), 1.2f});
  spawn_sphere(add_material({.perceptual_roughness = 1.0f}));
  app_->update();
  const Rgb top = pixel_of({0, 0.8f, 0.6f});
  const Rgb bottom = pixel_of({0, -0.8f, 0.6f});
  EXPECT_GT(top.r, top.g + 20);
  EXPECT_GT(top.g, top.b + 20);
  EXPECT_GT(top.r, bottom.r + 80);
  EXPECT_GT(bottom.r, 0) << "the dim sky below lights nothing";
}

TEST_F(EnvironmentGl, SmoothMetalMirrorsTheSkyAndRoughMetalBlursIt) {
  spawn_camera({0, 0, 4}, {0, 0, 0});
  world().insert(camera_, eng::EnvironmentMapLight{add_sky(COLOURED), 1.2f});
  const auto metal = add_material({.perceptual_roughness = 0.0f, .metallic = 1.0f});
  spawn_sphere(metal);
  app_->update();
  // Seen from +Z: the middle mirrors +Z (green), the sides +X (red) and -X (blue).
  const glm::vec3 right{0.72f, 0, 0.69f}, left{-0.72f, 0, 0.69f};
  const Rgb middle = pixel_of({0, 0, 1});
  const Rgb red = pixel_of(right), blue = pixel_of(left);
  EXPECT_GT(middle.g, middle.r + 100);
  EXPECT_GT(red.r, red.g + 100);
  EXPECT_GT(red.r, red.b + 100);
  EXPECT_GT(blue.b, blue.r + 100);
  EXPECT_GT(blue.b, blue.g + 100);

  world().resource_mut<eng::Assets<eng::StandardMaterial>>()->get_mut(metal)->perceptual_roughness =
      1.0f;
  app_->update();
  const Rgb rough_red = pixel_of(right), rough_blue = pixel_of(left);
  // Both sides are compared in the red channel: the smooth sphere has a wide gap between the +X
  // and -X reflections, and blurring must at least halve it.
  EXPECT_LT(rough_red.r - rough_blue.r, (red.r - blue.r) / 2) << "rough metal reflects as sharply";
  // The +X face has no green, so green at this point has to come from other faces such as +Z.
  EXPECT_GT(rough_red.g, 40) << "rough metal does not mix in the neighbouring faces";
}

}  // namespace
