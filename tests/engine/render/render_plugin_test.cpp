// The render plugin in a headless app: frames run without any GL context,
// gizmos last one frame, and screenshot requests are dropped, not hoarded.
#include "eng/render/render_plugin.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/gizmos.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/screenshot.hpp"
#include "eng/transform/propagate.hpp"

namespace {

// Runs the render plugin inside a small app and, separately, uses the gizmo recorder on its own.
// The first test adds the plugins, fills the world with a cube, a camera, a screenshot request and
// a debug line, and updates three times; drawing must stay off, the line must be gone and no file
// may appear. The gizmo tests need no app: line and circle append to lists, clear empties them,
// and stroke_vertices turns the recorded strokes into triangles.
TEST(RenderPluginHeadless, FramesRunWithoutAGlContext) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                  eng::RenderPlugin{});
  eng::World& world = app.world();
  const auto mesh = world.resource_mut<eng::Assets<eng::Mesh>>()->add(eng::cube(1.0f));
  const auto material = world.resource_mut<eng::Assets<eng::StandardMaterial>>()->add({});
  world.spawn(eng::Mesh3d{mesh}, eng::MeshMaterial3d{material}, eng::Transform{});
  world.spawn(eng::Camera3d{}, eng::Projection{}, eng::Transform::from_xyz(0, 0, 5));
  // The process id in the name keeps test processes running at the same time from seeing each
  // other's file.
  const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                     ("headless_shot_" + std::to_string(::getpid()) + ".png");
  world.resource_mut<eng::Messages<eng::ScreenshotRequest>>()->write({shot.string()});
  world.resource_mut<eng::Gizmos>()->line({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1});
  // More than one frame, so a request or line that was kept for later would have a chance to
  // surface.
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_TRUE(world.resource<eng::RenderSurface>()->skip_drawing);
  EXPECT_TRUE(world.resource<eng::Gizmos>()->vertices().empty());
  EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST(Gizmos, CirclesAreFlatClosedAndOffWhenTheGroupIsOff) {
  eng::Gizmos gizmos;
  // 16 segments are stored as separate lines of two vertices each, 32 in all. The normal is +y, so
  // every point keeps the centre's height of 2.
  gizmos.circle({1, 2, 3}, {0, 1, 0}, 2.0f, {1, 0, 0, 1}, 16);
  ASSERT_EQ(gizmos.vertices().size(), 32u);
  for (const eng::GizmoVertex& v : gizmos.vertices()) {
    EXPECT_NEAR(v.position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(glm::length(v.position - glm::vec3(1, 2, 3)), 2.0f, 1e-5f);
  }
  EXPECT_NEAR(glm::length(gizmos.vertices().front().position - gizmos.vertices().back().position),
              0.0f, 1e-4f);
  // Clearing first means that the empty list at the end can only come from the disabled flag.
  gizmos.clear();
  gizmos.config.enabled = false;
  gizmos.line({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1});
  gizmos.circle({0, 0, 0}, {0, 0, 1}, 1.0f, {1, 1, 1, 1});
  EXPECT_TRUE(gizmos.vertices().empty());
}

TEST(Gizmos, StrokesBecomeQuadsWithEveryDarkEdgeUnderTheLines) {
  eng::Gizmos gizmos;
  // The last argument is the line width and the dark edge on each side, so the edge quad is 4 + 2
  // x 1.5 = 7 wide.
  gizmos.line({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1}, {4.0f, 1.5f});
  // Without that argument the line is 1 wide and has no edge, which is why only three quads come
  // out of two strokes.
  gizmos.line({0, 1, 0}, {1, 1, 0}, {0, 1, 0, 0.5f});
  ASSERT_EQ(gizmos.strokes().size(), 2u);
  const std::vector<eng::StrokeVertex> quads = eng::stroke_vertices(gizmos);
  // The one edge, then both lines: two triangles each.
  ASSERT_EQ(quads.size(), 3u * 6u);
  // Vertices 0 to 5 are the edge, 6 to 11 the first line and 12 to 17 the second. All edges come
  // before all lines, so the edge of one stroke cannot cover another stroke.
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const eng::StrokeVertex& v = quads[i];
    SCOPED_TRACE(i);
    if (i < 6) {
      EXPECT_FLOAT_EQ(v.width, 7.0f);
      EXPECT_EQ(v.color, glm::vec4(0.0f, 0.0f, 0.0f, 0.8f));
      EXPECT_EQ(v.from, glm::vec3(0, 0, 0));
    } else if (i < 12) {
      EXPECT_FLOAT_EQ(v.width, 4.0f);
      EXPECT_EQ(v.color, glm::vec4(1, 0, 0, 1));
    } else {
      EXPECT_FLOAT_EQ(v.width, 1.0f);
      EXPECT_EQ(v.color, glm::vec4(0, 1, 0, 0.5f));
      EXPECT_EQ(v.to, glm::vec3(1, 1, 0));
    }
    // Every vertex carries both ends of its segment and says which corner it is: x is 0 or 1, y is
    // -1 or 1.
    EXPECT_TRUE(v.corner.x == 0.0f || v.corner.x == 1.0f);
    EXPECT_EQ(std::abs(v.corner.y), 1.0f);
  }
  gizmos.clear();
  EXPECT_TRUE(gizmos.strokes().empty());
  EXPECT_TRUE(eng::stroke_vertices(gizmos).empty());
}

}  // namespace
