// The HUD drawn by the real program's assembly in a window: a practice match started with
// "--touch-ui" and a "--shot" shows the touch discs, the resting stick, the crosshair and the
// status bars where their layout puts them. A second shot with the touch layer switched off
// shows what the discs and the stick sit on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "app/command_line.hpp"
#include "app/run_app.hpp"
#include "eng/app/state.hpp"
#include "eng/asset/image.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/screenshot.hpp"
#include "eng/ui/node.hpp"
#include "gl/gl_shots.hpp"
#include "input/player_input.hpp"
#include "shared/app_state.hpp"
#include "shared/touch_controls.hpp"
#include "ui/hud_layout.hpp"

namespace quillmere {
namespace {

using Rgb = glm::ivec3;

constexpr float W = 1280.0f;
constexpr float H = 720.0f;

// Steps until the file exists.
void step_until_written(eng::App& app, const std::filesystem::path& path) {
  for (int i = 0; i < 900 && !std::filesystem::exists(path); ++i) {
    app.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
}

Rgb pixel(const eng::Image& image, glm::vec2 at) {
  const std::size_t i = (std::size_t(at.y) * image.width + std::size_t(at.x)) * 4;
  return {image.data[i], image.data[i + 1], image.data[i + 2]};
}
int least(Rgb c) { return std::min({c.r, c.g, c.b}); }
int sum(Rgb c) { return c.r + c.g + c.b; }
std::string show(Rgb c) {
  std::ostringstream out;
  out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  return out.str();
}

class HudGl : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(gltest::build_dir());
    dir_ = std::filesystem::temp_directory_path() / ("quillmere-hud-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path saved_, dir_;
};

TEST_F(HudGl, APracticeMatchWithTouchControlsShowsTheHudWhereItsLayoutPutsIt) {
  const std::filesystem::path with = dir_ / "touch.png";
  const std::filesystem::path without = dir_ / "no-touch.png";
  std::ostringstream ignored;
  eng::App app = app::build_app(app::parse_launch_options({"--practice", "--touch-ui", "--duration",
                                                           "60", "--shot", with.string() + "@0.5"},
                                                          ignored),
                                app::Platform::Windowed);
  app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
  eng::World& world = app.world();
  // The HUD is drawn over the scene the same way at every quality: the cheapest keeps the
  // software renderer quick.
  *world.resource_mut<eng::RenderQuality>() = eng::RenderQuality{256, false, false};
  step_until_written(app, with);
  ASSERT_EQ(world.resource<eng::State<AppState>>()->current, AppState::Match);
  const eng::Image touch = gltest::read_shot(with);
  ASSERT_EQ(touch.width, 1280u);
  ASSERT_EQ(touch.height, 720u);

  // Where the layout put the two status fills, in window pixels.
  const auto centre_of = [&]<class M>(M) {
    const auto item = eng::Query<const eng::ComputedNode&, eng::With<M>>(world, {}).single();
    EXPECT_TRUE(item);
    return item ? std::get<1>(*item).center() : glm::vec2(0.0f);
  };
  const glm::vec2 health = centre_of(ui::HudHealth{});
  const glm::vec2 ink = centre_of(ui::HudInk{});

  world.resource_mut<TouchControls>()->shown = false;
  world.resource_mut<eng::Messages<eng::ScreenshotRequest>>()->write({without.string()});
  step_until_written(app, without);
  const eng::Image bare = gltest::read_shot(without);

  // The touch discs, from the button table the touch input hit-tests.
  for (const input::TouchButton& b : input::TOUCH_BUTTONS) {
    SCOPED_TRACE(b.label);
    const glm::vec2 centre{W - b.x, b.top ? b.y : H - b.y};
    // The top of the white ring, then inside the disc below its label.
    const glm::vec2 ring = centre - glm::vec2(0.0f, b.radius - 1.0f);
    const glm::vec2 inside = centre + glm::vec2(0.0f, 0.75f * b.radius);
    EXPECT_GE(least(pixel(touch, ring)), 140) << show(pixel(touch, ring));
    EXPECT_LT(sum(pixel(touch, inside)), sum(pixel(bare, inside)) * 3 / 4 + 30)
        << "the disc darkens what is behind it: " << show(pixel(touch, inside)) << " over "
        << show(pixel(bare, inside));
  }
  // The resting stick: its ring's left edge, and the knob lightening its centre.
  const glm::vec2 knob{138.0f, 580.0f};
  EXPECT_GE(least(pixel(touch, {49.0f, 580.0f})), 140) << show(pixel(touch, {49.0f, 580.0f}));
  EXPECT_GE(least(pixel(touch, knob)), 120) << show(pixel(touch, knob));
  EXPECT_GT(sum(pixel(touch, knob)), sum(pixel(bare, knob)) + 30)
      << show(pixel(touch, knob)) << " over " << show(pixel(bare, knob));

  // Full health in green, full ink in white, and the crosshair ring at the centre.
  for (const eng::Image* image : {&touch, &bare}) {
    const Rgb hp = pixel(*image, health);
    EXPECT_GE(hp.g, 170) << show(hp);
    EXPECT_GT(hp.g, hp.r + 50) << show(hp);
    EXPECT_GT(hp.g, hp.b + 50) << show(hp);
    EXPECT_GE(least(pixel(*image, ink)), 225) << show(pixel(*image, ink));
    EXPECT_GE(least(pixel(*image, {640.0f, 356.0f})), 200) << show(pixel(*image, {640.0f, 356.0f}));
  }
}

}  // namespace
}  // namespace quillmere
