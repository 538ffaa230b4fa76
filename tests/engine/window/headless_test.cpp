// The headless plugin set and the Window resource's size rules.
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/audio/audio.hpp"
#include "eng/core/log.hpp"
#include "eng/defaults/headless_plugins.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/keyboard.hpp"
#include "eng/input/touch.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/transform.hpp"
#include "eng/window/gl_context.hpp"

namespace {

// Runs an app without a window until a system asks it to exit, then checks how window sizes are
// worked out. The third frame writes an exit code of 7, and run must return that code with no
// fourth frame. The size tests need no app: they call window_from_settings and
// fit_window_to_display directly with tables of requests. Warnings are counted through a sink
// attached to the shared logger for the length of one loop.
TEST(HeadlessPlugins, RunsFramesUntilExitWithTheWindowedResourcesButNoWindow) {
  eng::App app;
  app.add_plugin(eng::HeadlessPlugins{});
  int frames = 0;
  app.add_systems(eng::Update, eng::system(
                                   [&frames](eng::MessageWriter<eng::AppExit> exit) {
                                     if (++frames == 3) exit.write(eng::AppExit{7});
                                   },
                                   "exit_on_third_frame"));
  EXPECT_EQ(app.run(), 7);
  EXPECT_EQ(frames, 3);
  const eng::World& w = app.world();
  EXPECT_FALSE(w.has_resource<eng::GlContext>());
  EXPECT_TRUE(w.has_resource<eng::ButtonInput<eng::KeyCode>>());
  EXPECT_TRUE(w.has_resource<eng::Touches>());
  EXPECT_TRUE(w.has_resource<eng::AssetServer>());
  // Scenes load, and meshes and materials have their stores, without a renderer.
  EXPECT_TRUE(w.has_resource<eng::Assets<eng::Scene>>());
  EXPECT_TRUE(w.has_resource<eng::Assets<eng::Mesh>>());
  EXPECT_TRUE(w.has_resource<eng::Assets<eng::StandardMaterial>>());
  EXPECT_TRUE(w.has_resource<eng::Messages<eng::WindowResized>>());
  EXPECT_STREQ(w.resource<eng::AudioOutput>()->backend_name(), "silent");
  ASSERT_TRUE(w.has_resource<eng::Window>());
  EXPECT_EQ(w.resource<eng::Window>()->size(), glm::vec2(1280.0f, 720.0f));
}

TEST(WindowSize, RequestsAreClampedAndTheScaleOverrideDividesTheLogicalSize) {
  struct Case {
    std::uint32_t width, height;
    std::optional<float> override_scale;
    glm::uvec2 physical;
    glm::vec2 logical;
  };
  // Each side is brought into the range from 1 to MAX_WINDOW_EXTENT, and the logical size is that
  // result divided by the scale. An override of 2 therefore leaves 1280x720 physical pixels and
  // makes 640x360 logical ones.
  const Case cases[] = {
      {1280, 720, std::nullopt, {1280, 720}, {1280.0f, 720.0f}},
      {0, 0, std::nullopt, {1, 1}, {1.0f, 1.0f}},
      {4294967295u, 10, std::nullopt, {eng::MAX_WINDOW_EXTENT, 10}, {16384.0f, 10.0f}},
      {1280, 720, 2.0f, {1280, 720}, {640.0f, 360.0f}},
      {1280, 720, 0.0f, {1280, 720}, {1280.0f, 720.0f}},  // unusable override: the platform's
      {1280, 720, NAN, {1280, 720}, {1280.0f, 720.0f}},
  };
  for (const Case& c : cases) {
    eng::WindowSettings settings;
    settings.width = c.width;
    settings.height = c.height;
    settings.scale_factor_override = c.override_scale;
    const eng::Window w = eng::window_from_settings(settings);
    EXPECT_EQ(w.physical_size(), c.physical) << c.width;
    EXPECT_EQ(w.size(), c.logical) << c.width;
    // Holds even for the 0x0 request, which has become 1x1 by now.
    EXPECT_FALSE(w.skips_drawing());
  }
  eng::Window minimised;
  minimised.minimised = true;
  EXPECT_TRUE(minimised.skips_drawing());
  eng::Window zero_area;
  zero_area.physical_height = 0;
  EXPECT_TRUE(zero_area.skips_drawing());
}

// A fake 1000x600 desktop: what fits opens as asked; what does not is scaled down with its
// shape kept, and says so once.
TEST(WindowSize, ARequestLargerThanTheDisplayIsFittedIntoItsUsableArea) {
  struct Case {
    std::uint32_t width, height;
    glm::uvec2 usable, opened;
    bool warned;
  };
  // Both sides shrink by the smaller of the two ratios. For 1280x720 these are 1000/1280 = 0.781
  // and 600/720 = 0.833, so the result is 1000x562.5, opened as 1000x562. A side of 0 stays 0
  // here, while a side of 1 is held at 1.
  const Case cases[] = {
      {640, 360, {1000, 600}, {640, 360}, false},
      {1000, 600, {1000, 600}, {1000, 600}, false},
      {99999, 99999, {1000, 600}, {600, 600}, true},
      {2000, 600, {1000, 600}, {1000, 300}, true},
      {1280, 720, {1000, 600}, {1000, 562}, true},
      {4294967295u, 1, {1000, 600}, {1000, 1}, true},  // a side never shrinks to nothing
      {0, 900, {1000, 600}, {0, 600}, true},
      {99999, 99999, {0, 0}, {99999, 99999}, false},  // the display could not be asked
  };
  // The buffer keeps the last 16 messages. Counting by size works because the table makes only
  // five warnings; a full buffer would stop growing.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  // Level and message only, without a time, so that the last line can be compared as a whole.
  sink->set_pattern("%l %v");
  const auto log = eng::log::logger("eng::window");
  log->sinks().push_back(sink);
  for (const Case& c : cases) {
    const std::size_t before = sink->last_formatted().size();
    EXPECT_EQ(eng::fit_window_to_display(c.width, c.height, c.usable), c.opened) << c.width;
    EXPECT_EQ(sink->last_formatted().size() - before, c.warned ? 1u : 0u) << c.width;
  }
  // Takes off the sink added above, before the fatal assertion that could leave the test early and
  // keep it on the shared logger.
  log->sinks().pop_back();
  const std::vector<std::string> lines = sink->last_formatted();
  ASSERT_FALSE(lines.empty());
  // The last warning comes from the 0x900 request, since the case after it is silent.
  EXPECT_EQ(lines.back(),
            "warning window 0x900 does not fit the display's usable area of 1000x600: opening it "
            "at 0x600\n");
}

}  // namespace
