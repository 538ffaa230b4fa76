// Post-processing on a real GL context: bloom spreads a bright strip's light
// and its energy-conserving composite keeps flat areas as they were.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <optional>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/render/bloom.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/material.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_plugin.hpp"
#include "eng/render/renderer.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/transform/transform.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

class PostGl : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::WindowSettings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.visible = false;
    settings.msaa_samples = 0;
    eng::GlWindowResult window = eng::create_gl_window(settings);
    if (!window.context) GTEST_SKIP() << "no GL context: " << window.error;
    app_.emplace();
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{}, eng::RenderPlugin{});
    world().insert_resource(std::move(*window.context));
    world().insert_resource(eng::window_from_settings(settings));
    world().insert_resource(eng::ClearColor{{0, 0, 0, 1}});
    world().resource_mut<eng::RenderQuality>()->smaa = false;
    eng::Transform at = eng::Transform::from_xyz(0, 0, 3);
    at.look_at({0, 0, 0});
    camera_ = world().spawn(eng::Camera3d{}, eng::Projection{glm::radians(60.0f)}, at);
  }

  eng::World& world() { return app_->world(); }

  void spawn_unlit(eng::Mesh mesh, eng::StandardMaterial material, eng::Transform at) {
    material.unlit = true;
    const auto m = world().resource_mut<eng::Assets<eng::Mesh>>()->add(std::move(mesh));
    const auto mat = world().resource_mut<eng::Assets<eng::StandardMaterial>>()->add(std::move(material));
    world().spawn(eng::Mesh3d{m}, eng::MeshMaterial3d{mat}, at);
  }

  // Row `y` of the window, top-left origin, as the sum of the 0-255 sRGB channels.
  std::vector<int> row(int y) {
    std::vector<unsigned char> p(std::size_t(WIDTH) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, HEIGHT - 1 - y, WIDTH, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    std::vector<int> out(WIDTH);
    for (int x = 0; x < WIDTH; ++x) out[x] = p[x * 4] + p[x * 4 + 1] + p[x * 4 + 2];
    return out;
  }

  // A thin vertical strip of strong emissive light at the centre of the window.
  void spawn_strip() {
    eng::StandardMaterial glow{.base_color = {0, 0, 0, 1}, .emissive = {30, 30, 30, 1}};
    spawn_unlit(eng::quad({0.06f, 3.0f}), glow, eng::Transform{});
  }

  std::optional<eng::App> app_;
  eng::Entity camera_;
};

TEST_F(PostGl, BloomSpreadsABrightStripsLight) {
  spawn_strip();
  app_->update();
  const std::vector<int> plain = row(HEIGHT / 2);
  world().insert(camera_, eng::Bloom{});
  app_->update();
  const std::vector<int> bloomed = row(HEIGHT / 2);
  EXPECT_GT(plain[WIDTH / 2], 700) << "the strip is not drawn";
  for (const int dx : {3, 5, 8}) {
    SCOPED_TRACE(dx);
    EXPECT_LT(plain[WIDTH / 2 + dx], 10) << "light beside the strip without bloom";
    EXPECT_GT(bloomed[WIDTH / 2 + dx], plain[WIDTH / 2 + dx] + 20);
    EXPECT_GT(bloomed[WIDTH / 2 - dx], plain[WIDTH / 2 - dx] + 20);
  }
  EXPECT_GE(bloomed[WIDTH / 2 + 3], bloomed[WIDTH / 2 + 8]) << "bloom does not fall off";
}

TEST_F(PostGl, EnergyConservingBloomKeepsFarPixelsWhereAddingBrightensThem) {
  world().insert_resource(eng::ClearColor{{0.2f, 0.2f, 0.2f, 1}});
  spawn_strip();
  app_->update();
  const int plain = row(HEIGHT / 2)[4];
  world().insert(camera_, eng::Bloom{});
  app_->update();
  const int conserved = row(HEIGHT / 2)[4];
  eng::Bloom additive;
  additive.composite_mode = eng::BloomCompositeMode::Additive;
  world().insert(camera_, additive);
  app_->update();
  const int added = row(HEIGHT / 2)[4];
  EXPECT_GT(plain, 150);
  EXPECT_NEAR(conserved, plain, 18);
  EXPECT_GT(added, conserved + 30);
}

TEST_F(PostGl, BloomWithoutIntensityLeavesTheFrameAsItWas) {
  spawn_strip();
  app_->update();
  const std::vector<int> plain = row(HEIGHT / 2);
  eng::Bloom none;
  none.intensity = 0.0f;
  world().insert(camera_, none);
  app_->update();
  EXPECT_EQ(row(HEIGHT / 2), plain);
}

}  // namespace
