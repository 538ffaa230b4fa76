// The UI surface taken from the window: physical size, scale factor with its
// override, cursor grab, and no surface while the window cannot be drawn.
#include "eng/ui/surface_sync.hpp"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(SurfaceOf, FollowsTheWindowAndSkipsAnUndrawableOne) {
  Window w;
  w.physical_width = 2560;
  w.physical_height = 1440;
  w.backend_scale_factor = 2.0f;
  std::optional<UiSurface> s = surface_of(w);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->physical_size, glm::vec2(2560.0f, 1440.0f));
  EXPECT_FLOAT_EQ(s->scale_factor, 2.0f);
  EXPECT_FALSE(s->cursor_grabbed);

  w.scale_factor_override = 1.5f;
  w.cursor_grab_mode = CursorGrabMode::Locked;
  s = surface_of(w);
  ASSERT_TRUE(s.has_value());
  EXPECT_FLOAT_EQ(s->scale_factor, 1.5f);
  EXPECT_TRUE(s->cursor_grabbed);

  w.minimised = true;
  EXPECT_FALSE(surface_of(w).has_value());
  w.minimised = false;
  w.physical_height = 0;
  EXPECT_FALSE(surface_of(w).has_value());
}

}  // namespace
}  // namespace eng
