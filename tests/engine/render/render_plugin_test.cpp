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

TEST(RenderPluginHeadless, FramesRunWithoutAGlContext) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                  eng::RenderPlugin{});
  eng::World& world = app.world();
  const auto mesh = world.resource_mut<eng::Assets<eng::Mesh>>()->add(eng::cube(1.0f));
  const auto material = world.resource_mut<eng::Assets<eng::StandardMaterial>>()->add({});
  world.spawn(eng::Mesh3d{mesh}, eng::MeshMaterial3d{material}, eng::Transform{});
  world.spawn(eng::Camera3d{}, eng::Projection{}, eng::Transform::from_xyz(0, 0, 5));
  const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                     ("headless_shot_" + std::to_string(::getpid()) + ".png");
  world.resource_mut<eng::Messages<eng::ScreenshotRequest>>()->write({shot.string()});
  world.resource_mut<eng::Gizmos>()->line({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1});
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_TRUE(world.resource<eng::RenderSurface>()->skip_drawing);
  EXPECT_TRUE(world.resource<eng::Gizmos>()->vertices().empty());
  EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST(Gizmos, CirclesAreFlatClosedAndOffWhenTheGroupIsOff) {
  eng::Gizmos gizmos;
  gizmos.circle({1, 2, 3}, {0, 1, 0}, 2.0f, {1, 0, 0, 1}, 16);
  ASSERT_EQ(gizmos.vertices().size(), 32u);
  for (const eng::GizmoVertex& v : gizmos.vertices()) {
    EXPECT_NEAR(v.position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(glm::length(v.position - glm::vec3(1, 2, 3)), 2.0f, 1e-5f);
  }
  EXPECT_NEAR(glm::length(gizmos.vertices().front().position - gizmos.vertices().back().position),
              0.0f, 1e-4f);
  gizmos.clear();
  gizmos.config.enabled = false;
  gizmos.line({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1});
  gizmos.circle({0, 0, 0}, {0, 0, 1}, 1.0f, {1, 1, 1, 1});
  EXPECT_TRUE(gizmos.vertices().empty());
}

}  // namespace
