// The UI scale from the window: design size, caps, scale factors, and a window with no size.
#include "ui/ui_scale.hpp"

#include <gtest/gtest.h>

#include "eng/app/app.hpp"

namespace quillmere::ui {
namespace {

// The defaults give a factor of 1 and no override, so physical and logical pixels are the same
// unless a case says otherwise.
eng::Window window(std::uint32_t width, std::uint32_t height, float backend = 1.0f,
                   std::optional<float> override_factor = std::nullopt) {
  eng::Window w;
  w.physical_width = width;
  w.physical_height = height;
  w.backend_scale_factor = backend;
  w.scale_factor_override = override_factor;
  return w;
}

// The scale is the smallest of width / 1280, height / 720 and 1, taken in logical pixels. At 1280
// x 720 and a factor of 1.5 the width is about 853, which gives 1 / 1.5.
TEST(UiScaleFor, SmallerSideOfTheDesignSizeAtMostOne) {
  struct Case {
    const char* name;
    eng::Window window;
    std::optional<float> scale;
  };
  // Keeps its full size, so the flag alone must be enough to yield no scale.
  eng::Window minimised = window(1280, 720);
  minimised.minimised = true;
  const Case cases[] = {
      {"design size", window(1280, 720), 1.0f},
      {"half as wide", window(640, 720), 0.5f},
      {"half as high", window(1280, 360), 0.5f},
      {"twice the design size is capped", window(2560, 1440), 1.0f},
      {"1920 x 1080 at DPI 1.5 is 1280 x 720 logical", window(1920, 1080, 1.5f), 1.0f},
      {"the override wins over the platform factor", window(1920, 1080, 1.0f, 1.5f), 1.0f},
      {"1280 x 720 physical at DPI 1.5 is smaller than the design", window(1280, 720, 1.5f),
       1.0f / 1.5f},
      {"no size", window(0, 0), std::nullopt},
      {"no height", window(1280, 0), std::nullopt},
      {"minimised", minimised, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<float> scale = ui_scale_for(c.window);
    // Stops the case when just one side has a value, so both can be dereferenced below.
    ASSERT_EQ(scale.has_value(), c.scale.has_value());
    if (scale) {
      EXPECT_FLOAT_EQ(*scale, *c.scale);
    }
  }
}

// Runs the scale system alone in a bare app, with no screens.
class UpdateUiScale : public ::testing::Test {
 protected:
  UpdateUiScale() {
    app.init_resource<eng::UiScale>();
    app.insert_resource(window(1280, 720));
    app.add_systems(eng::Update, {eng::system<update_ui_scale>()});
  }
  // Runs one frame at the new size and returns the stored scale, which carries over from one call
  // to the next.
  float resize(std::uint32_t width, std::uint32_t height) {
    app.world().resource_mut<eng::Window>()->physical_width = width;
    app.world().resource_mut<eng::Window>()->physical_height = height;
    app.update();
    return app.world().resource<eng::UiScale>()->value;
  }
  eng::App app;
};

TEST_F(UpdateUiScale, WritesOnlyChangesAboveAThousandthAndKeepsTheScaleWithoutASize) {
  EXPECT_EQ(resize(1280, 720), 1.0f);
  // 1279 / 1280 is 0.00078 off: left alone, so the UI is not relaid out for a pixel.
  EXPECT_EQ(resize(1279, 720), 1.0f);
  // Two pixels are 0.00156 off, past the threshold of a thousandth, so this one is written.
  EXPECT_FLOAT_EQ(resize(1278, 720), 1278.0f / 1280.0f);
  EXPECT_EQ(resize(640, 720), 0.5f);
  // Minimised to nothing: the last scale stays, so nothing divides by 0.
  EXPECT_EQ(resize(0, 0), 0.5f);
  EXPECT_EQ(resize(1280, 720), 1.0f);
}

TEST_F(UpdateUiScale, AnUnchangedScaleIsNotMarkedChanged) {
  // The first frame may still write the scale, so the tick is read after it and must then stay the
  // same for two more.
  app.update();
  const eng::Tick written = app.world().resource_ticks<eng::UiScale>()->changed;
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource_ticks<eng::UiScale>()->changed, written);
}

}  // namespace
}  // namespace quillmere::ui
