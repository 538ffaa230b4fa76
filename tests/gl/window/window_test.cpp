// The real window: opens at the requested size with a 3.3+ core context, and a close request
// ends the frame loop.
#include "eng/window/window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/input/input_plugin.hpp"
#include "eng/window/gl_context.hpp"

namespace {

TEST(WindowPlugin, OpensWithACoreContextAndCloseEndsTheLoop) {
  eng::App app;
  eng::WindowSettings settings;
  settings.title = "window test";
  settings.width = 320;
  settings.height = 240;
  settings.resizable = false;
  app.add_plugins(eng::MinimalPlugins{}, eng::InputPlugin{}, eng::WindowPlugin{settings});

  const eng::GlContext* context = app.world().resource<eng::GlContext>();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->drawable_size(), glm::ivec2(320, 240));
  const eng::GlVersion version = context->version();
  EXPECT_TRUE(version.major > 3 || (version.major == 3 && version.minor >= 3))
      << version.major << "." << version.minor;
  EXPECT_TRUE(version.core);
  const eng::Window& window = *app.world().resource<eng::Window>();
  EXPECT_EQ(window.physical_size(), glm::uvec2(320, 240));
  EXPECT_FALSE(window.skips_drawing());

  int frames = 0;
  bool close_seen = false;
  app.add_systems(eng::Update, eng::system(
                                   [&](eng::MessageReader<eng::WindowCloseRequested> closes) {
                                     if (!closes.is_empty()) close_seen = true;
                                     closes.drain();
                                     // A few frames with swaps, then the platform's close request.
                                     if (++frames == 3) {
                                       SDL_Event quit{};
                                       quit.type = SDL_QUIT;
                                       SDL_PushEvent(&quit);
                                     }
                                     CHECK(frames < 100, "the close request did not end the loop");
                                   },
                                   "close_after_three_frames"));
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(close_seen);
}

// A side of 0 opens one pixel wide; a size far larger than any desktop opens, square as asked,
// within the display's usable area.
TEST(WindowPlugin, ZeroAndOversizedRequestsOpenAWindowThatCanBeShown) {
  struct Case {
    std::uint32_t side;
    bool fits_display;  // the expected side is the usable area's shorter one
  };
  for (const Case c : {Case{0, false}, Case{99999, true}}) {
    eng::App app;
    eng::WindowSettings settings;
    settings.width = c.side;
    settings.height = c.side;
    settings.msaa_samples = 0;
    app.add_plugin(eng::WindowPlugin{settings});
    int side = 1;
    if (c.fits_display) {
      SDL_Rect usable{};
      ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
      side = std::min(usable.w, usable.h);
    }
    EXPECT_EQ(app.world().resource<eng::GlContext>()->window_size(), glm::ivec2(side, side))
        << c.side;
    EXPECT_EQ(app.world().resource<eng::Window>()->physical_size(),
              glm::uvec2(static_cast<std::uint32_t>(side)))
        << c.side;
  }
}

}  // namespace
