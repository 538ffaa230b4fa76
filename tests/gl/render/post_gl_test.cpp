// Post-processing on a real GL context: bloom spreads a bright strip's light
// and its energy-conserving composite keeps flat areas as they were; SMAA
// leaves valid frames and softens only aliased edges.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <utility>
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
#include "eng/render/smaa.hpp"
#include "eng/transform/propagate.hpp"
#include "eng/transform/transform.hpp"
#include "eng/window/gl_context.hpp"
#include "eng/window/window.hpp"

namespace {

// Checks bloom and SMAA by drawing small scenes in a hidden window and comparing pixels read back
// under different settings. The fixture builds the app, the window and a camera 3 units in front
// of the z = 0 plane. A test spawns shapes, calls app_->update() to draw, then reads the back
// buffer with row or frame, before another update draws over it. Effects are switched through
// components on camera_ and the smaa flag in RenderQuality. The SMAA accuracy tests also work out
// how much of a pixel the shape covers and sum the differences in linear light.
constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

class PostGl : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::WindowSettings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.visible = false;
    // Without multisampling the shapes have hard, aliased edges, which the SMAA tests take as
    // their starting frame.
    settings.msaa_samples = 0;
    eng::GlWindowResult window = eng::create_gl_window(settings);
    // Skipping here leaves app_ empty. The test body then does not run, so nothing calls world()
    // on it.
    if (!window.context) GTEST_SKIP() << "no GL context: " << window.error;
    app_.emplace();
    app_->add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::TransformPlugin{},
                      eng::RenderPlugin{});
    world().insert_resource(std::move(*window.context));
    world().insert_resource(eng::window_from_settings(settings));
    world().insert_resource(eng::ClearColor{{0, 0, 0, 1}});
    // SMAA starts off, so a test that wants it must set this flag as well as choose a preset on
    // the camera.
    world().resource_mut<eng::RenderQuality>()->smaa = false;
    eng::Transform at = eng::Transform::from_xyz(0, 0, 3);
    at.look_at({0, 0, 0});
    camera_ = world().spawn(eng::Camera3d{}, eng::Projection{glm::radians(60.0f)}, at);
  }

  eng::World& world() { return app_->world(); }

  void spawn_unlit(eng::Mesh mesh, eng::StandardMaterial material, eng::Transform at) {
    // The material is a by-value copy, so forcing unlit here leaves the caller's own material
    // alone. Unlit shapes need no light in the scene.
    material.unlit = true;
    const auto m = world().resource_mut<eng::Assets<eng::Mesh>>()->add(std::move(mesh));
    const auto mat =
        world().resource_mut<eng::Assets<eng::StandardMaterial>>()->add(std::move(material));
    world().spawn(eng::Mesh3d{m}, eng::MeshMaterial3d{mat}, at);
  }

  // Row `y` of the window, top-left origin, as the sum of the 0-255 sRGB channels.
  std::vector<int> row(int y) {
    std::vector<unsigned char> p(std::size_t(WIDTH) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom, so row y from the top is HEIGHT - 1 - y: y = 0 reads GL
    // row 119.
    glReadPixels(0, HEIGHT - 1 - y, WIDTH, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    std::vector<int> out(WIDTH);
    // The sum runs from 0 for black to 765 for white (3 * 255). Alpha is left out.
    for (int x = 0; x < WIDTH; ++x) out[x] = p[x * 4] + p[x * 4 + 1] + p[x * 4 + 2];
    return out;
  }

  // A thin vertical strip of strong emissive light at the centre of the window.
  void spawn_strip() {
    eng::StandardMaterial glow{.base_color = {0, 0, 0, 1}, .emissive = {30, 30, 30, 1}};
    // One pixel spans about 0.029 units at this distance, so the strip is about 2 pixels wide
    // (columns 79 and 80) and 104 tall, from about row 8 to row 112.
    spawn_unlit(eng::quad({0.06f, 3.0f}), glow, eng::Transform{});
  }

  std::vector<int> frame();

  // Empty until SetUp has a GL context; world() dereferences it without a check.
  std::optional<eng::App> app_;
  eng::Entity camera_;
};

TEST_F(PostGl, BloomSpreadsABrightStripsLight) {
  spawn_strip();
  app_->update();
  const std::vector<int> plain = row(HEIGHT / 2);
  // The scene stays the same between the two updates, so a difference between the rows comes from
  // the bloom component alone.
  world().insert(camera_, eng::Bloom{});
  app_->update();
  const std::vector<int> bloomed = row(HEIGHT / 2);
  EXPECT_GT(plain[WIDTH / 2], 700) << "the strip is not drawn";
  // The strip fills columns 79 and 80, so even the nearest offset is clear of it on both sides: 83
  // on the right, 77 on the left.
  for (const int dx : {3, 5, 8}) {
    SCOPED_TRACE(dx);
    EXPECT_LT(plain[WIDTH / 2 + dx], 10) << "light beside the strip without bloom";
    EXPECT_GT(bloomed[WIDTH / 2 + dx], plain[WIDTH / 2 + dx] + 20);
    EXPECT_GT(bloomed[WIDTH / 2 - dx], plain[WIDTH / 2 - dx] + 20);
  }
  EXPECT_GE(bloomed[WIDTH / 2 + 3], bloomed[WIDTH / 2 + 8]) << "bloom does not fall off";
}

TEST_F(PostGl, EnergyConservingBloomKeepsFarPixelsWhereAddingBrightensThem) {
  // A grey background gives the far pixel light of its own. On black, there would be nothing for
  // the conserving blend to keep.
  world().insert_resource(eng::ClearColor{{0.2f, 0.2f, 0.2f, 1}});
  spawn_strip();
  app_->update();
  // Column 4 lies some 75 pixels from the strip, so what is measured there is the treatment of a
  // flat area rather than the glow.
  const int plain = row(HEIGHT / 2)[4];
  world().insert(camera_, eng::Bloom{});
  app_->update();
  const int conserved = row(HEIGHT / 2)[4];
  eng::Bloom additive;
  additive.composite_mode = eng::BloomCompositeMode::Additive;
  // Inserting again replaces the camera's earlier Bloom, so this frame uses the additive mode
  // only.
  world().insert(camera_, additive);
  app_->update();
  const int added = row(HEIGHT / 2)[4];
  EXPECT_GT(plain, 150);
  // The sum covers three channels, so 18 allows about 6 levels in each.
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
  // The comparison is exact, with no tolerance: at zero intensity the row must not move by a
  // single level.
  EXPECT_EQ(row(HEIGHT / 2), plain);
}

// Whole frames as 0-255 sRGB sums per pixel, rows from the top.
std::vector<int> PostGl::frame() {
  // The result holds WIDTH * HEIGHT values, and pixel (x, y) is at index y * WIDTH + x. The tests
  // below index it that way.
  std::vector<int> out;
  for (int y = 0; y < HEIGHT; ++y) {
    const std::vector<int> r = row(y);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

TEST_F(PostGl, SmaaOnAndOffGiveValidFrames) {
  // No colour in this scene is black, so a zero sum in either frame means a pixel that was lost.
  world().insert_resource(eng::ClearColor{{0.1f, 0.3f, 0.6f, 1}});
  spawn_strip();
  eng::Transform tilted = eng::Transform::from_xyz(-0.6f, 0.2f, 0);
  tilted.rotation = glm::angleAxis(0.4f, glm::vec3(0, 0, 1));
  spawn_unlit(eng::quad({0.8f, 0.8f}), {.base_color = {0.9f, 0.5f, 0.1f, 1}}, tilted);
  world().insert(camera_, eng::Smaa{});
  app_->update();
  // The camera already carries Smaa here, but the quality flag is still off, so this is the
  // unsmoothed frame.
  const std::vector<int> off = frame();
  world().resource_mut<eng::RenderQuality>()->smaa = true;
  app_->update();
  const std::vector<int> on = frame();
  int changed = 0;
  for (std::size_t i = 0; i < on.size(); ++i) {
    ASSERT_GT(off[i], 0) << i;
    ASSERT_GT(on[i], 0) << "black pixel at " << i;
    if (on[i] != off[i]) ++changed;
  }
  EXPECT_GT(changed, 0) << "SMAA changed nothing";
  // Only outlines should change, and they are a small share of the picture: the limit is 1920 of
  // 19200 pixels.
  EXPECT_LT(changed, int(on.size()) / 10) << "SMAA changed flat areas";
  // Every preset runs.
  for (const auto preset :
       {eng::SmaaPreset::Low, eng::SmaaPreset::Medium, eng::SmaaPreset::Ultra}) {
    world().insert(camera_, eng::Smaa{preset});
    app_->update();
    // This is pixel (80, 4), background above the top of the strip, so any preset that leaves a
    // valid frame gives a nonzero sum.
    EXPECT_GT(frame()[WIDTH / 2 + WIDTH * 4], 0) << int(preset);
  }
}

TEST_F(PostGl, SmaaGivesIntermediateValuesAlongAnAliasedDiagonalEdge) {
  // Without tonemapping, white reads back as exactly 765 and black as 0, which the check on the
  // first frame and the coverage sums rely on.
  world().insert(camera_, eng::Tonemapping::None);
  eng::Mesh triangle;
  triangle.positions = {{-1.2f, -0.9f, 0}, {1.2f, -0.6f, 0}, {-0.3f, 0.9f, 0}};
  spawn_unlit(std::move(triangle), {.base_color = {1, 1, 1, 1}}, eng::Transform{});
  world().insert(camera_, eng::Smaa{});
  app_->update();
  const std::vector<int> off = frame();
  // Proves that the starting frame is fully aliased. A grey pixel here would make the later count
  // of intermediate values meaningless.
  for (const int v : off) ASSERT_TRUE(v == 0 || v == 765) << v;
  world().resource_mut<eng::RenderQuality>()->smaa = true;
  app_->update();
  const std::vector<int> on = frame();
  int intermediate = 0;
  // The outermost pixels are left out because the edge test reads all four neighbours.
  for (int y = 1; y + 1 < HEIGHT; ++y) {
    for (int x = 1; x + 1 < WIDTH; ++x) {
      const std::size_t i = std::size_t(y * WIDTH + x);
      if (on[i] == off[i]) continue;
      // Only pixels on the triangle's outline change.
      const bool on_edge = off[i - 1] != off[i] || off[i + 1] != off[i] ||
                           off[i - WIDTH] != off[i] || off[i + WIDTH] != off[i];
      EXPECT_TRUE(on_edge) << x << "," << y;
      if (on[i] > 0 && on[i] < 765) ++intermediate;
    }
  }
  EXPECT_GT(intermediate, 40);

  // Edge pixels come closer to the light the triangle truly covers (16x16 samples each).
  const float t = std::tan(glm::radians(30.0f));
  // Scales a world point to -1..1 across the view, then to pixels with y turned downwards. The
  // first corner, (-1.2, -0.9), lands at about (38.4, 91.2).
  const auto window_of = [&](glm::vec2 p) {
    return glm::vec2((p.x / (3.0f * t * WIDTH / float(HEIGHT)) + 1.0f) * 0.5f * WIDTH,
                     (1.0f - p.y / (3.0f * t)) * 0.5f * HEIGHT);
  };
  const glm::vec2 corners[3] = {window_of({-1.2f, -0.9f}), window_of({1.2f, -0.6f}),
                                window_of({-0.3f, 0.9f})};
  // Adds the side of each of the three edges the point lies on, as +1 or -1. Inside, all agree and
  // the sum is 3 or -3; outside it is 1 or -1. Taking the absolute value makes the winding
  // irrelevant, which the downward y axis reverses.
  const auto inside = [&](glm::vec2 p) {
    int sides = 0;
    for (int k = 0; k < 3; ++k) {
      const glm::vec2 a = corners[k], b = corners[(k + 1) % 3];
      sides += (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0.0f ? 1 : -1;
    }
    return std::abs(sides) == 3;
  };
  // Undoes the sRGB curve, because coverage is a share of light and not of stored levels. A
  // half-covered white pixel should read about 564 of 765, not 382.
  const auto linear = [](int sum) {
    const double v = sum / 765.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  double error_off = 0.0, error_on = 0.0;
  for (int y = 1; y + 1 < HEIGHT; ++y) {
    for (int x = 1; x + 1 < WIDTH; ++x) {
      int covered = 0;
      for (int a = 0; a < 16; ++a) {
        for (int b = 0; b < 16; ++b)
          covered += inside({x + (a + 0.5f) / 16.0f, y + (b + 0.5f) / 16.0f});
      }
      const double coverage = covered / 256.0;
      const std::size_t i = std::size_t(y * WIDTH + x);
      error_off += std::abs(linear(off[i]) - coverage);
      error_on += std::abs(linear(on[i]) - coverage);
    }
  }
  // Smoothing must remove more than half of the total error, so blur that merely makes greys in
  // the wrong places does not pass.
  EXPECT_LT(error_on, error_off * 0.5);
}

// Where a world point on the z = 0 plane lands in the window (top-left origin).
glm::vec2 window_of(glm::vec2 p) {
  // Holds only for the fixture's camera, 3 units from the plane with a 60 degree vertical field of
  // view. The origin lands at (80, 60).
  const float t = std::tan(glm::radians(30.0f));
  return {(p.x / (3.0f * t * WIDTH / float(HEIGHT)) + 1.0f) * 0.5f * WIDTH,
          (1.0f - p.y / (3.0f * t)) * 0.5f * HEIGHT};
}

double to_linear(int sum) {
  // Dividing by 765 averages the channels, which is exact only for greys such as a white shape on
  // black.
  const double v = sum / 765.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Summed |linear pixel value - true coverage| over the pixels `counted`
// chooses; `covers` tells whether a window point is inside the white shape
// (16x16 samples per pixel).
template <typename Covers, typename Counted>
double coverage_error(const std::vector<int>& frame, Covers covers, Counted counted) {
  double error = 0.0;
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      // Skipped pixels also avoid the 256 coverage calls, so a narrow band is much cheaper than
      // the whole window.
      if (!counted(x, y)) continue;
      int n = 0;
      for (int a = 0; a < 16; ++a) {
        for (int b = 0; b < 16; ++b)
          n += covers(glm::vec2(x + (a + 0.5f) / 16.0f, y + (b + 0.5f) / 16.0f));
      }
      // A pixel adds between 0 and 1, so the result is in whole pixels' worth of wrong light.
      error += std::abs(to_linear(frame[std::size_t(y * WIDTH + x)]) - n / 256.0);
    }
  }
  return error;
}

// One edge to draw and the bound on its result: High passes when its error is below Medium's times
// high_gain. At 0.4 it must remove over 60 percent of the error; at 1.02 it may be up to 2 percent
// worse.
struct DiagonalCase {
  float slope;       // of the edge on the screen
  double high_gain;  // most of Medium's error left at High
};

TEST_F(PostGl, SmaaFollowsNearDiagonalEdgesAtHigh) {
  world().insert(camera_, eng::Tonemapping::None);
  world().resource_mut<eng::RenderQuality>()->smaa = true;
  // A white half-plane through the middle of the window; slopes near 45° both ways.
  // On an exact 45° staircase every line of a one-pixel band fits, so the
  // midline, which orthogonal runs already give, is the best there is.
  const DiagonalCase cases[] = {
      {0.9f, 0.4}, {1.12f, 0.4}, {-0.88f, 0.4}, {-1.1f, 0.4}, {1.0f, 1.02}};
  // Holds the shape of the previous case, despawned before the next is added so that only one edge
  // is on screen.
  std::vector<eng::Entity> shapes;
  for (const DiagonalCase& c : cases) {
    SCOPED_TRACE(c.slope);
    for (const eng::Entity e : shapes) world().despawn(e);
    // The line from a to b passes through the window's centre, and left is at right angles to it
    // from there. For these slopes the triangle's other two sides fall outside the window, so it
    // looks like a half-plane.
    const glm::vec2 a{-3.0f, -3.0f * c.slope}, b{3.0f, 3.0f * c.slope}, left{-3.0f * c.slope, 3.0f};
    eng::Mesh half;
    half.positions = {glm::vec3(a, 0.0f), glm::vec3(b, 0.0f), glm::vec3(left, 0.0f)};
    eng::StandardMaterial white{.base_color = {1, 1, 1, 1}};
    white.unlit = true;
    const auto m = world().resource_mut<eng::Assets<eng::Mesh>>()->add(std::move(half));
    const auto mat =
        world().resource_mut<eng::Assets<eng::StandardMaterial>>()->add(std::move(white));
    shapes = {world().spawn(eng::Mesh3d{m}, eng::MeshMaterial3d{mat}, eng::Transform{})};
    const glm::vec2 wa = window_of(a), wb = window_of(b), wl = window_of(left);
    // A cross product whose sign tells the side of the edge; divided by the edge's length it is
    // the distance in pixels.
    const auto side = [&](glm::vec2 p) {
      return (wb.x - wa.x) * (p.y - wa.y) - (wb.y - wa.y) * (p.x - wa.x);
    };
    // The white side is taken from the third corner rather than assumed, since the sign depends on
    // the direction of the edge and the flipped y axis.
    const bool left_positive = side(wl) > 0.0f;
    const auto covers = [&](glm::vec2 p) { return (side(p) > 0.0f) == left_positive; };
    const float length = glm::length(wb - wa);
    // Counts a band 2.5 pixels to either side of the edge, and stays 4 pixels off the window's
    // border, where the edge is cut short.
    const auto near_edge = [&](int x, int y) {
      return x >= 4 && y >= 4 && x < WIDTH - 4 && y < HEIGHT - 4 &&
             std::abs(side({x + 0.5f, y + 0.5f})) / length < 2.5f;
    };
    double error[2];
    for (const auto preset : {eng::SmaaPreset::Medium, eng::SmaaPreset::High}) {
      world().insert(camera_, eng::Smaa{preset});
      app_->update();
      const std::vector<int> f = frame();
      for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
          const int v = f[std::size_t(y * WIDTH + x)];
          // Beyond 3 pixels from the edge nothing may change, so the pixel must still be pure
          // black or pure white.
          if (std::abs(side({x + 0.5f, y + 0.5f})) / length > 3.0f) {
            ASSERT_TRUE(v == 0 || v == 765) << "flat area changed at " << x << "," << y;
          }
        }
      }
      // The comparison is used as an index: Medium goes to error[0] and High to error[1].
      error[preset == eng::SmaaPreset::High] = coverage_error(f, covers, near_edge);
    }
    EXPECT_LT(error[1], error[0] * c.high_gain) << "Medium " << error[0] << ", High " << error[1];
  }
}

TEST_F(PostGl, SmaaKeepsTheCornersOfShapesSharperAtHigh) {
  world().insert(camera_, eng::Tonemapping::None);
  world().resource_mut<eng::RenderQuality>()->smaa = true;
  // A box on whole pixels: the aliased frame is already its true coverage,
  // and what blending rounds off its corners is all error.
  const float pixel = 3.0f * std::tan(glm::radians(30.0f)) * 2.0f / HEIGHT;
  const glm::vec2 half{14.0f * pixel, 10.0f * pixel};
  spawn_unlit(eng::quad(2.0f * half), {.base_color = {1, 1, 1, 1}}, eng::Transform{});
  // The top-left and bottom-right corners in window pixels: (66, 50) and (94, 70), a box of 28 by
  // 20.
  const glm::vec2 lo = window_of({-half.x, half.y}), hi = window_of({half.x, -half.y});
  const auto covers = [&](glm::vec2 p) {
    return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y;
  };
  // The whole window is counted, since pixels far from the corners are expected to add no error.
  const auto all = [](int, int) { return true; };
  world().insert(camera_, eng::Smaa{eng::SmaaPreset::Medium});
  app_->update();
  const double medium = coverage_error(frame(), covers, all);
  world().insert(camera_, eng::Smaa{eng::SmaaPreset::High});
  app_->update();
  const double high = coverage_error(frame(), covers, all);
  // Medium has to round the corners noticeably, or being better than half of its error would prove
  // nothing.
  EXPECT_GT(medium, 5.0) << "no rounding to keep off";
  EXPECT_LT(high, medium * 0.5) << "Medium " << medium << ", High " << high;
}

}  // namespace
