// The renderer on a real GL context: every program builds, a small lit scene
// reads back with the right region colours, assets re-upload when changed,
// transparent draws sort back to front, gizmos switch, screenshots are saved.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/asset/image.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/gizmos.hpp"
#include "eng/render/gpu_assets.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/renderer.hpp"
#include "eng/render/screenshot.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"
#include "gl/gl_pixels.hpp"

namespace {

// Draws small scenes through the whole app and checks what the renderer leaves in a hidden window.
// The tests that draw follow one path: spawn a camera and entities through the fixture's helpers,
// change resources or components, call app_->update(), then read pixels or the renderer's
// counters. Another update shows how a change to the same world comes through. World points are
// turned into pixels through camera_, so spawn_camera must come before pixel_of. A few tests skip
// the frame and call the program compiler or image upload directly, relying only on the current GL
// context.
constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

using Rgb = glm::ivec3;

// Runs from 0 to 765, so a threshold of 150 is about 50 levels in each channel.
int brightness(Rgb c) { return c.r + c.g + c.b; }

class RenderGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app comes first because the window is opened into its world.
    app_.emplace();
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                      eng::RenderPlugin{});
    if (const auto error = eng::open_hidden_gl_window(world(), WIDTH, HEIGHT))
      GTEST_SKIP() << "no GL context: " << *error;
    // A bluish background lets a test tell sky from grey surfaces. Tests that compare pure colours
    // replace it with black.
    world().insert_resource(eng::ClearColor{{0.05f, 0.15f, 0.45f, 1.0f}});
  }

  eng::World& world() { return app_->world(); }

  eng::Handle<eng::Mesh> add_mesh(eng::Mesh mesh) {
    return world().resource_mut<eng::Assets<eng::Mesh>>()->add(std::move(mesh));
  }
  eng::Handle<eng::StandardMaterial> add_material(eng::StandardMaterial material) {
    return world().resource_mut<eng::Assets<eng::StandardMaterial>>()->add(std::move(material));
  }
  // Takes handles rather than assets, so several entities can share one mesh and one material, as
  // the culling test does.
  eng::Entity spawn(eng::Handle<eng::Mesh> mesh, eng::Handle<eng::StandardMaterial> material,
                    eng::Transform transform) {
    return world().spawn(eng::Mesh3d{mesh}, eng::MeshMaterial3d{material}, transform);
  }
  void spawn_camera(glm::vec3 at, glm::vec3 target) {
    eng::Transform t = eng::Transform::from_translation(at);
    t.look_at(target);
    // Remembers the entity for pixel_of and for components added later, such as fog. A second call
    // would make pixel_of use the newer camera.
    camera_ = world().spawn(eng::Camera3d{}, eng::Projection{glm::radians(60.0f)}, t);
  }
  void spawn_sun(glm::vec3 toward_light, float lux = 10000.0f) {
    // The light is placed at toward_light and turned to the origin, so it shines from that
    // direction. The vector must not be zero, as it would then have no direction to face.
    eng::Transform t = eng::Transform::from_translation(toward_light);
    t.look_at({0, 0, 0});
    world().spawn(eng::DirectionalLight{glm::vec3(1.0f), lux}, t);
  }

  // The window pixel (top-left origin) as 0-255 sRGB.
  Rgb pixel(int x, int y) { return gltest::window_pixel(x, y, HEIGHT); }
  // The pixel a world point lands on, through the camera.
  Rgb pixel_of(glm::vec3 point) {
    const std::optional<gltest::Rgb> at =
        gltest::pixel_of(world(), camera_, {WIDTH, HEIGHT}, point);
    // A point with no pixel fails the test but does not stop it; the caller goes on with black.
    EXPECT_TRUE(at.has_value());
    return at.value_or(gltest::Rgb{});
  }

  std::optional<eng::App> app_;
  eng::Entity camera_;
};

TEST_F(RenderGl, EveryProgramVariantCompilesAndLinks) {
  eng::Renderer* renderer = world().resource_mut<eng::Renderer>();
  // Returns one message per failed program, and each becomes its own test failure, so one run
  // lists them all. An empty list passes.
  const std::vector<std::string> failures = renderer->compile_all_programs();
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

TEST_F(RenderGl, LitSceneHasSkyLitAndShadowedFacesAndABrightEmissiveQuad) {
  spawn_camera({0, 0, 6}, {0, 0, 0});
  // The sun stands to the right, above and slightly in front, so it reaches the cube's right-hand
  // face and the floor but not the left-hand face.
  spawn_sun({1, 1, 0.3f});
  const auto grey = add_material({.base_color = {0.8f, 0.8f, 0.8f, 1.0f}});
  eng::Transform cube_at = eng::Transform::from_xyz(-1.2f, 0, 0);
  // A quarter-diagonal turn shows the camera two faces at once. Their centres are 0.5 * cos 45 =
  // 0.354 from the cube's centre in both x and z, which gives the points sampled below.
  cube_at.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  spawn(add_mesh(eng::cube(1.0f)), grey, cube_at);
  spawn(add_mesh(eng::plane({40, 40})), grey, eng::Transform::from_xyz(0, -1.5f, 0));
  const auto glow = add_material({.base_color = {0, 0, 0, 1}, .emissive = {4, 4, 4, 1}});
  spawn(add_mesh(eng::quad({1, 1})), glow, eng::Transform::from_xyz(1.5f, 0, 0));
  app_->update();

  // Two rows below the top edge, above the cube and the floor, so only the background can be
  // there.
  const Rgb sky = pixel(WIDTH / 2, 2);
  EXPECT_GT(brightness(sky), 60) << "sky is black";
  EXPECT_GT(sky.b, sky.r) << "sky is not the clear colour (rows flipped?)";
  // The cube turned 45 degrees shows a face toward the light (+x) and one away from it.
  const Rgb lit = pixel_of(glm::vec3(-1.2f, 0, 0) + glm::vec3(0.354f, 0.0f, 0.354f));
  const Rgb shadowed = pixel_of(glm::vec3(-1.2f, 0, 0) + glm::vec3(-0.354f, 0.0f, 0.354f));
  EXPECT_GT(brightness(lit), brightness(shadowed) + 90);
  // This face gets no direct sun, so what light it has must be ambient.
  EXPECT_GT(brightness(shadowed), 0) << "ambient light missing";
  const Rgb glow_px = pixel_of({1.5f, 0, 0});
  EXPECT_GT(glow_px.r, 230);
  EXPECT_GT(glow_px.g, 230);
  EXPECT_GT(glow_px.b, 230);
  // Near the bottom edge the view ray meets the floor about 2.7 units in front of the camera, well
  // inside the plane.
  const Rgb floor = pixel(WIDTH / 2, HEIGHT - 3);
  EXPECT_GT(brightness(floor), 150) << "floor facing the sun is not lit";
  EXPECT_LT(std::abs(floor.r - floor.b), 12) << "grey floor is tinted";
}

TEST_F(RenderGl, PointLightsInLumensLightWhatIsNearThem) {
  // Looks down from 8 units up. The 0.01 keeps the view from being exactly parallel to the y axis.
  spawn_camera({0, 8, 0.01f}, {0, 0, 0});
  // With no ambient light, the brightness on the floor comes from the point lights alone.
  world().resource_mut<eng::AmbientLight>()->brightness = 0.0f;
  const auto grey = add_material({.base_color = {0.8f, 0.8f, 0.8f, 1.0f}});
  spawn(add_mesh(eng::plane({20, 20})), grey, eng::Transform::from_xyz(0, 0, 0));
  // Thirty dim lights far away, then one bright light over the left half.
  for (int i = 0; i < 30; ++i) {
    world().spawn(eng::PointLight{glm::vec3(1.0f), 10.0f, 2.0f},
                  eng::Transform::from_xyz(100.0f + float(i), 1, 0));
  }
  // Comes 31st, after the dim lights, so it would be missing if earlier lights used up the room
  // for it.
  world().spawn(eng::PointLight{glm::vec3(1.0f), 200000.0f, 10.0f},
                eng::Transform::from_xyz(-3, 1, 0));
  app_->update();
  const Rgb left = pixel_of({-3, 0, 0});
  // This point is about 6.1 units from the bright light and lit at a shallow angle, while the left
  // one is 1 unit straight below it.
  const Rgb right = pixel_of({3, 0, 0});
  EXPECT_GT(brightness(left), 200);
  EXPECT_GT(brightness(left), brightness(right) + 150);
}

TEST_F(RenderGl, ModifiedMeshesAndImagesAreUploadedAgain) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  auto* images = world().resource_mut<eng::Assets<eng::Image>>();
  // The handle is kept so that the pixels behind it can be replaced later while the material and
  // entity stay as they are.
  const auto texture = images->add(eng::Image::filled(2, 2, 255, 0, 0, 255));
  const auto textured = add_material({.base_color_texture = texture, .unlit = true});
  const auto mesh = add_mesh(eng::quad({1, 1}));
  spawn(mesh, textured, eng::Transform{});
  app_->update();
  Rgb centre = pixel(WIDTH / 2, HEIGHT / 2);
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.r, centre.g + 100);

  *world().resource_mut<eng::Assets<eng::Image>>()->get_mut(texture) =
      eng::Image::filled(2, 2, 0, 255, 0, 255);
  // Neither the entity nor the material has changed, so green can only appear if the image was
  // uploaded again.
  app_->update();
  centre = pixel(WIDTH / 2, HEIGHT / 2);
  // Tonemapping bleeds a little of a pure colour into the other channels.
  EXPECT_GT(centre.g, 200);
  EXPECT_GT(centre.g, centre.r + 100);

  // Half the view is about 2.3 units wide at this distance, so a shift of 5 takes the quad wholly
  // out of sight. The entity's transform is untouched; only the mesh data moves.
  for (glm::vec3& p : world().resource_mut<eng::Assets<eng::Mesh>>()->get_mut(mesh)->positions)
    p.x += 5.0f;
  app_->update();
  // The background has little green, so a high value would mean the old vertices are still in use.
  EXPECT_LT(pixel(WIDTH / 2, HEIGHT / 2).g, 200) << "the moved quad is still drawn at the centre";
}

TEST_F(RenderGl, TransparentDrawsBlendBackToFront) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  world().insert_resource(eng::ClearColor{{0, 0, 0, 1}});
  const auto quad = add_mesh(eng::quad({1, 1}));
  const auto red = add_material(
      {.base_color = {1, 0, 0, 0.5f}, .alpha_mode = eng::AlphaMode::Blend, .unlit = true});
  const auto blue = add_material(
      {.base_color = {0, 0, 1, 0.5f}, .alpha_mode = eng::AlphaMode::Blend, .unlit = true});
  // The near quad is spawned first, so spawn order alone would draw it first.
  spawn(quad, red, eng::Transform::from_xyz(0, 0, 0.5f));
  spawn(quad, blue, eng::Transform::from_xyz(0, 0, 0));
  app_->update();
  const Rgb c = pixel(WIDTH / 2, HEIGHT / 2);
  // Blue first and red over it gives red 0.5 and blue 0.25 before tonemapping; the other order
  // swaps the two.
  EXPECT_GT(c.r, c.b + 30) << "the far quad was drawn over the near one";
}

TEST_F(RenderGl, SeeThroughEntitiesShowWhatStandsBehindThem) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  world().insert_resource(eng::ClearColor{{0, 0, 0, 1}});
  const auto quad = add_mesh(eng::quad({2, 2}));
  spawn(quad, add_material({.base_color = {0, 1, 0, 1}, .unlit = true}),
        eng::Transform::from_xyz(0, 0, 0));
  app_->update();
  // Kept for the end of the test, where the fully transparent quad must leave exactly this colour.
  const Rgb bare = pixel(WIDTH / 2, HEIGHT / 2);
  // Opaque red, nearer the camera.
  const eng::Entity front = spawn(quad, add_material({.base_color = {1, 0, 0, 1}, .unlit = true}),
                                  eng::Transform::from_xyz(0, 0, 1));
  // The material stays opaque; the component alone makes the entity transparent.
  world().insert(front, eng::SeeThrough{0.25f});
  app_->update();
  const Rgb seen = pixel(WIDTH / 2, HEIGHT / 2);
  // At an opacity of 0.25 about three quarters of the green should remain, so green has to lead
  // while red is still visible.
  EXPECT_GT(seen.g, seen.r) << "the far quad does not show through";
  EXPECT_GT(seen.r, 60) << "the near quad is gone altogether";
  // Changed in place on the same entity, so this also checks that the renderer picks up a new
  // opacity from one frame to the next.
  world().get_mut<eng::SeeThrough>(front)->opacity = 1.0f;
  app_->update();
  const Rgb opaque = pixel(WIDTH / 2, HEIGHT / 2);
  EXPECT_GT(opaque.r, 200);
  EXPECT_LT(opaque.g, 20);
  world().get_mut<eng::SeeThrough>(front)->opacity = 0.0f;
  app_->update();
  // An exact match: at zero opacity not even a rounding step of red may be left.
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), bare) << "a wholly see-through entity is still drawn";
}

TEST_F(RenderGl, DistanceFogCoversOnlyMaterialsWithFogOn) {
  spawn_camera({0, 0, 20}, {0, 0, 0});
  world().insert_resource(eng::ClearColor{{0, 0, 0, 1}});
  eng::DistanceFog fog;
  // Magenta has no green, so fog over the green quads shows up as red overtaking green.
  fog.color = {1.0f, 0.0f, 1.0f, 1.0f};
  fog.density = 0.5f;  // nearly opaque at 20 m
  // Fog belongs to the camera, and the two quads differ only in their material's flag and their
  // position.
  world().insert(camera_, fog);
  const auto quad = add_mesh(eng::quad({2, 2}));
  spawn(quad, add_material({.base_color = {0, 1, 0, 1}, .unlit = true}),
        eng::Transform::from_xyz(-2, 0, 0));
  spawn(quad, add_material({.base_color = {0, 1, 0, 1}, .unlit = true, .fog_enabled = false}),
        eng::Transform::from_xyz(2, 0, 0));
  app_->update();
  const Rgb fogged = pixel_of({-2, 0, 0});
  const Rgb clear = pixel_of({2, 0, 0});
  EXPECT_GT(fogged.r, fogged.g) << "fog colour missing";
  EXPECT_GT(clear.g, clear.r + 100) << "fog drawn on a material with fog off";
}

TEST_F(RenderGl, NormalMapsTurnNormalsWithGreenUpTheImage) {
  spawn_camera({0, 0, 6}, {0, 0, 0});
  // Shines from almost straight above the upright quads, so their brightness depends on how far
  // the normals tilt up or down.
  spawn_sun({0, 1, 0.2f});
  // Otherwise ambient light would brighten both quads and narrow the difference.
  world().resource_mut<eng::AmbientLight>()->brightness = 0.0f;
  eng::Mesh mesh = eng::quad({1.5f, 1.5f});
  // A normal map is read relative to the surface's tangents, which this adds to the mesh. A
  // returned value is an error, and without tangents the rest would test nothing.
  ASSERT_FALSE(eng::generate_tangents(mesh).has_value());
  const auto quad = add_mesh(std::move(mesh));
  // The linear format keeps the bytes from being decoded as sRGB colours. Read as byte / 255 * 2 -
  // 1, green 230 gives about 0.80 and green 26 about -0.80, while red 128 is close to zero, so the
  // tilt is purely up or down.
  auto normal_map = [&](std::uint8_t green) {
    return world().resource_mut<eng::Assets<eng::Image>>()->add(
        eng::Image::filled(2, 2, 128, green, 160, 255, eng::ImageFormat::Rgba8Linear));
  };
  // Green high tilts the normal up the image (toward the light), green low away from it.
  spawn(quad, add_material({.normal_map_texture = normal_map(230)}),
        eng::Transform::from_xyz(-1, 0, 0));
  spawn(quad, add_material({.normal_map_texture = normal_map(26)}),
        eng::Transform::from_xyz(1, 0, 0));
  app_->update();
  EXPECT_GT(brightness(pixel_of({-1, 0, 0})), brightness(pixel_of({1, 0, 0})) + 150);
}

TEST_F(RenderGl, VertexColoursMultiplyTheBaseColour) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  eng::Mesh coloured = eng::quad({1, 1});
  // One colour per vertex: the array has to be as long as the positions.
  coloured.colors.assign(coloured.vertex_count(), glm::vec4(1, 0, 0, 1));
  // Both quads share this material, so any difference between them comes from the mesh's own
  // colours.
  const auto white = add_material({.unlit = true});
  spawn(add_mesh(std::move(coloured)), white, eng::Transform::from_xyz(-0.6f, 0, 0));
  spawn(add_mesh(eng::quad({1, 1})), white, eng::Transform::from_xyz(0.6f, 0, 0));
  app_->update();
  const Rgb red = pixel_of({-0.6f, 0, 0});
  const Rgb plain = pixel_of({0.6f, 0, 0});
  EXPECT_GT(red.r, red.g + 100);
  EXPECT_GT(plain.g, 200) << "a mesh without colours is not drawn white";
}

TEST_F(RenderGl, MeshesOutsideTheViewAreCulled) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  const auto mesh = add_mesh(eng::cube(1.0f));
  const auto material = add_material({});
  spawn(mesh, material, eng::Transform::from_xyz(0, 0, 0));
  spawn(mesh, material, eng::Transform::from_xyz(0, 0, 10));  // behind the camera
  spawn(mesh, material, eng::Transform::from_xyz(40, 0, 0));  // far to the side
  app_->update();
  // The counters are read after the update, so they describe the frame just drawn.
  const eng::RenderStats& stats = world().resource<eng::Renderer>()->stats();
  // One cube in view and two outside: both counters are checked, so a mesh that was neither drawn
  // nor culled would be noticed.
  EXPECT_EQ(stats.drawn, 1u);
  EXPECT_EQ(stats.culled, 2u);
}

TEST_F(RenderGl, HiddenEntitiesAndTheirInheritingChildrenAreNotDrawn) {
  spawn_camera({0, 0, 6}, {0, 0, 0});
  const auto mesh = add_mesh(eng::cube(0.5f));
  const auto material = add_material({});
  const eng::Entity hidden = spawn(mesh, material, eng::Transform::from_xyz(-1, 0, 0));
  world().insert(hidden, eng::Visibility::Hidden);
  const eng::Entity child = spawn(mesh, material, eng::Transform::from_xyz(0, 1, 0));
  // The child has no Visibility set by the test, so it follows its parent. Its offset is now
  // relative to the parent, at (-1, 1, 0), still in view.
  world().add_child(hidden, child);
  const eng::Entity shown = spawn(mesh, material, eng::Transform::from_xyz(1, 0, 0));
  world().insert(shown, eng::Visibility::Visible);
  app_->update();
  // All three cubes are within the view, so the two missing draws come from visibility and not
  // from culling.
  EXPECT_EQ(world().resource<eng::Renderer>()->stats().drawn, 1u);
  *world().get_mut<eng::Visibility>(hidden) = eng::Visibility::Inherited;
  app_->update();
  // Lifting the parent's setting brings back both the parent and the child, with no change to the
  // child itself.
  EXPECT_EQ(world().resource<eng::Renderer>()->stats().drawn, 3u);
}

TEST_F(RenderGl, GizmoLinesDrawOnlyWhileTheGroupIsOn) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  world().insert_resource(eng::ClearColor{{0, 0, 0, 1}});
  // Queues the line afresh on each call, as a line lasts for one frame only. The line lies on the
  // boundary between pixel rows 59 and 60 and may land in either, so the brighter one is taken.
  auto draw_line = [&] {
    world().resource_mut<eng::Gizmos>()->line({-3, 0, 0}, {3, 0, 0}, {0, 1, 0, 1});
    app_->update();
    return std::max(pixel(WIDTH / 2, HEIGHT / 2).g, pixel(WIDTH / 2, HEIGHT / 2 - 1).g);
  };
  EXPECT_GT(draw_line(), 150);
  // The next call still queues a line, so a dark centre shows that the switch stops the drawing
  // and not the request.
  world().resource_mut<eng::Gizmos>()->config.enabled = false;
  EXPECT_LT(draw_line(), 20);
}

// A cover over the window's left half, down past its middle, and one over its right quarter: a
// wide line across the middle shows only between them.
TEST_F(RenderGl, GizmoLinesAreNotDrawnUnderACover) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  world().insert_resource(eng::ClearColor{{0, 0, 0, 1}});
  eng::Gizmos& gizmos = *world().resource_mut<eng::Gizmos>();
  // A stroke 8 pixels wide without a dark edge, covering about rows 56 to 64, so row 60 is well
  // inside it.
  gizmos.line({-3, 0, 0}, {3, 0, 0}, {0, 1, 0, 1}, {8.0f, 0.0f});
  // Ends at row 68, below the stroke's lower side, so the line is hidden over its whole thickness
  // from column 0 to 80.
  gizmos.cover({{0, 0}, {WIDTH / 2.0f, HEIGHT / 2.0f + 8.0f}});
  gizmos.cover({{WIDTH * 0.75f, 0}, {float(WIDTH), float(HEIGHT)}});
  app_->update();
  // Samples fall 2 pixels to either side of the covers' borders at columns 80 and 120, so a border
  // that is off by more than that fails.
  for (const int x : {10, WIDTH / 4, WIDTH / 2 - 2, WIDTH * 3 / 4 + 2, WIDTH - 10})
    EXPECT_LT(pixel(x, HEIGHT / 2).g, 20) << x;
  for (const int x : {WIDTH / 2 + 2, WIDTH * 5 / 8, WIDTH * 3 / 4 - 2})
    EXPECT_GT(pixel(x, HEIGHT / 2).g, 150) << x;
  // The covers last one frame, like the lines.
  world().resource_mut<eng::Gizmos>()->line({-3, 0, 0}, {3, 0, 0}, {0, 1, 0, 1}, {8.0f, 0.0f});
  app_->update();
  EXPECT_GT(pixel(10, HEIGHT / 2).g, 150);
}

TEST_F(RenderGl, AWideGizmoStrokeKeepsItsPixelWidthWithADarkEdgeAtAnyDepth) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  // White makes the stroke's dark edges countable, which black would hide.
  world().insert_resource(eng::ClearColor{{1, 1, 1, 1}});
  // Across the view, near and far: a 6 px green core with 2 px of dark edge either side.
  const eng::GizmoStroke stroke{6.0f, 2.0f};
  // Both strokes run past the sides of the view, so the middle column always crosses them. They
  // lie 9 and 2 units from the camera; a width given in world units would differ 4.5 times between
  // them.
  world().resource_mut<eng::Gizmos>()->line({-9, 0.5f, -6}, {9, 0.5f, -6}, {0, 1, 0, 1}, stroke);
  world().resource_mut<eng::Gizmos>()->line({-3, -0.4f, 1}, {3, -0.4f, 1}, {0, 1, 0, 1}, stroke);
  app_->update();
  // White may not read back as 255 after tonemapping, so darkness is judged against the background
  // as it was really drawn.
  const gltest::Rgb clear = pixel(2, 2);
  for (const float world_y : {0.5f, -0.4f}) {
    const float depth = world_y > 0.0f ? 9.0f : 2.0f;
    // Where the line's centre lands on screen, through the 60 degree vertical field of view.
    const float half_view = std::tan(glm::radians(30.0f));
    // The far line lands on row 54 and the near one on row 81, so the 17 rows scanned around each
    // do not overlap.
    const int row = int(std::lround(HEIGHT / 2.0f - world_y / depth / half_view * HEIGHT / 2.0f));
    SCOPED_TRACE(depth);
    int green = 0, dark = 0;
    for (int y = row - 8; y <= row + 8; ++y) {
      const gltest::Rgb p = pixel(WIDTH / 2, y);
      // Green core pixels need strong green and little red, as the white background is strong in
      // both. Pixels on the blended borders may count as neither core nor edge.
      green += p.g > 150 && p.r < 100 ? 1 : 0;
      dark += p.g <= 150 && 2 * (p.r + p.g + p.b) < clear.r + clear.g + clear.b ? 1 : 0;
    }
    // The ranges allow a pixel or two for borders that fall between rows: the core is 6 pixels
    // wide, and the two edges are 4 together.
    EXPECT_GE(green, 5);
    EXPECT_LE(green, 7);
    EXPECT_GE(dark, 3);
    EXPECT_LE(dark, 6);
  }
}

TEST_F(RenderGl, ImagesUploadAsFlatOrCubeTextures) {
  eng::GpuImage gpu;
  // Four channels of 16 bits make 8 bytes per pixel, so a 4 by 2 image needs 64 bytes.
  const auto flat = eng::Image::from_pixels(4, 2, eng::ImageFormat::Rgba16Float,
                                            std::vector<std::uint8_t>(4 * 2 * 8));
  ASSERT_TRUE(flat);
  EXPECT_FALSE(eng::upload_image(*flat, gpu).has_value());
  EXPECT_EQ(gpu.target, GLenum(GL_TEXTURE_2D));
  // Six layers of 8 * 8 * 4 bytes, one for each cube face, which is what makes the upload choose a
  // cube map.
  const auto cube = eng::Image::from_pixels(8, 8, eng::ImageFormat::Rgba8Linear,
                                            std::vector<std::uint8_t>(8 * 8 * 4 * 6), 6);
  ASSERT_TRUE(cube);
  EXPECT_FALSE(eng::upload_image(*cube, gpu).has_value());
  EXPECT_EQ(gpu.target, GLenum(GL_TEXTURE_CUBE_MAP));
  eng::Image broken = *cube;
  // Ten bytes instead of 1536: the upload must report an error, leave no texture in gpu and raise
  // no GL error.
  broken.data.resize(10);
  EXPECT_TRUE(eng::upload_image(broken, gpu).has_value());
  EXPECT_EQ(gpu.texture, 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  eng::release(gpu);
}

// A sampler's anisotropy goes up to what the driver offers, and not at all on Mesa's software
// rasterizer: there a grazing view of a tiled floor holds a draw for minutes.
TEST_F(RenderGl, AnisotropyIsCappedByTheDriverAndOffInSoftware) {
  auto image = eng::Image::from_pixels(4, 4, eng::ImageFormat::Rgba8Linear,
                                       std::vector<std::uint8_t>(4 * 4 * 4));
  ASSERT_TRUE(image);
  // Asks for 8 samples. A driver that offers 16 should apply 8, and one that offers 4 should apply
  // 4.
  image->sampler.anisotropy_clamp = 8;
  eng::GpuImage gpu;
  ASSERT_FALSE(eng::upload_image(*image, gpu).has_value());
  GLfloat applied = 0.0f;
  // The query below reads from whichever texture is bound, so the uploaded one has to be bound
  // first.
  glBindTexture(GL_TEXTURE_2D, gpu.texture);
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &applied);
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // GL_RENDERER names the device in use, and Mesa's software rasterizer begins with this word. A
  // value of 1 means no anisotropic filtering.
  if (renderer.starts_with("llvmpipe")) {
    EXPECT_EQ(eng::most_anisotropy(), 1.0f);
    EXPECT_EQ(applied, 1.0f);
  } else {
    EXPECT_EQ(applied, std::min(8.0f, eng::most_anisotropy()));
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  eng::release(gpu);
}

// A chain supplied level by level is sampled as given (each level its own colour, no
// levels built over it), and a GPU-only image gives up its pixels once uploaded.
TEST_F(RenderGl, SuppliedMipLevelsAreSampledAndGpuOnlyPixelsAreFreed) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  // The quads are black apart from their emissive texture, so the colour seen is the colour of the
  // mip level sampled.
  world().resource_mut<eng::AmbientLight>()->brightness = 0.0f;
  const std::uint8_t colours[4][4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  std::vector<std::uint8_t> chain;
  // Appends sides of 8, 4, 2 and 1, that is 64 + 16 + 4 + 1 = 85 pixels, largest level first.
  for (std::uint32_t level = 0; level < 4; ++level) {
    const std::uint32_t side = 8u >> level;
    for (std::uint32_t i = 0; i < side * side; ++i)
      chain.insert(chain.end(), colours[level], colours[level] + 4);
  }
  eng::Image image =
      *eng::Image::from_pixels(8, 8, eng::ImageFormat::Rgba8Linear, std::move(chain), 1, 4);
  // Nearest filtering keeps neighbouring levels and texels from mixing, so a sample shows one
  // level's colour.
  image.sampler.mag_filter = image.sampler.min_filter = image.sampler.mipmap_filter =
      eng::ImageFilter::Nearest;
  // Lets the renderer drop the pixels after the upload, which the check for empty data below
  // relies on.
  image.keep_cpu_copy = false;
  const auto texture = world().resource_mut<eng::Assets<eng::Image>>()->add(std::move(image));
  const auto glow = add_material(
      {.base_color = {0, 0, 0, 1}, .emissive = {1, 1, 1, 1}, .emissive_texture = texture});
  // 8 texels over about 40 pixels reads level 0; over about 2 pixels, level 2.
  spawn(add_mesh(eng::quad({1, 1})), glow, eng::Transform::from_xyz(0, 0, 0));
  spawn(add_mesh(eng::quad({0.06f, 0.06f})), glow, eng::Transform::from_xyz(0.8f, 0, 0));
  app_->update();
  const Rgb near = pixel_of({0, 0, 0});
  EXPECT_GT(near.r, 200);
  EXPECT_LT(near.g, 40);
  const Rgb far = pixel_of({0.8f, 0, 0});
  EXPECT_LT(far.r, 40);
  // Green or blue is accepted, so level 1 or 2 will do. Low red rules out both the red level 0 and
  // the white level 3.
  EXPECT_GT(far.b + far.g, 200);
  // The image asset still exists under its handle; only its pixel data is gone.
  EXPECT_TRUE(world().resource<eng::Assets<eng::Image>>()->get(texture)->data.empty());
  app_->update();  // still drawn from the GPU copy
  EXPECT_GT(pixel_of({0, 0, 0}).r, 200);
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector, which then shows up as a decoding failure
  // in the caller.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(RenderGl, ScreenshotsAreSavedAfterTheFrameIsDrawnAndDecode) {
  spawn_camera({0, 0, 3}, {0, 0, 0});
  const auto glow = add_material({.base_color = {0, 0, 0, 1}, .emissive = {4, 4, 4, 1}});
  spawn(add_mesh(eng::quad({1, 1})), glow, eng::Transform{});
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("render_gl_test_" + std::to_string(::getpid()));
  // The process id in the name keeps test runs at the same time out of each other's files.
  std::filesystem::create_directories(dir);
  // The upper-case ending checks that the format is chosen whatever the case of the extension.
  const std::filesystem::path png = dir / "shot.png", jpg = dir / "shot.JPG";
  // Requested while nothing is drawn (a minimised window): kept for the next drawn frame.
  world().resource_mut<eng::Window>()->minimised = true;
  auto* requests = world().resource_mut<eng::Messages<eng::ScreenshotRequest>>();
  requests->write({png.string()});
  requests->write({jpg.string()});
  // An ending the test expects to be refused: no file may appear, and the two requests before it
  // must still be carried out.
  requests->write({(dir / "shot.bmp").string()});
  app_->update();
  // The update ran while minimised, so nothing may have been written yet.
  EXPECT_FALSE(std::filesystem::exists(png));
  world().resource_mut<eng::Window>()->minimised = false;
  // No request is written again, so the files can only come from the ones made before.
  app_->update();
  for (const auto& path : {png, jpg}) {
    SCOPED_TRACE(path.string());
    const eng::ImageDecodeResult decoded = eng::decode_image(read_file(path));
    ASSERT_TRUE(decoded.image.has_value()) << decoded.error;
    EXPECT_EQ(decoded.image->width, std::uint32_t(WIDTH));
    EXPECT_EQ(decoded.image->height, std::uint32_t(HEIGHT));
    // Four bytes per pixel in rows from the top: the centre is pixel (80, 60), at byte (60 * 160 +
    // 80) * 4 = 38720, on the glowing quad.
    const std::uint8_t* centre =
        &decoded.image->data[(std::size_t(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4];
    EXPECT_GT(centre[0], 220);
    const std::uint8_t* top = &decoded.image->data[std::size_t(2 * WIDTH + WIDTH / 2) * 4];
    // Blue above red also shows that the channels were saved in the right order.
    EXPECT_GT(top[2], top[0]) << "top row is not sky";
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.bmp"));
  std::filesystem::remove_all(dir);
}

}  // namespace
