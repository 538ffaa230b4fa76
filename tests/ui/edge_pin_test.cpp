// Edge pinning of screen markers: the projected point stands only when it is in front and inside
// the inner rectangle; every other point lands on that rectangle's border in its camera-space
// direction.
#include "ui/edge_pin.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillmere::ui {
namespace {

// The inner rectangle runs x 100..1180 and y 56..664 around the centre (640, 360), so its half
// extents are 540 and 304. Camera space looks down -z with y up, while screen y grows downward, so
// a marker with positive camera y must land above the centre.
TEST(PinnedMarkerPoint, PinsToTheInnerRectangleAlongTheCameraSpaceDirection) {
  constexpr glm::vec2 SCREEN{1280.0f, 720.0f};
  constexpr glm::vec2 MARGIN{100.0f, 56.0f};
  struct Case {
    const char* name;
    // Empty when there is no projected point. A value alone does not prove the marker is in front:
    // one row projects to the screen centre with z = 4 and must still be pinned, to the left side.
    std::optional<glm::vec2> projected;
    glm::vec3 camera_space;
    glm::vec2 expected;
  };
  // Bounds count as inside, so (100, 664) stands. For direction (1, 1, -1) the top is 304 px away
  // and the side 540, so the top stops it at (640 + 304, 360 - 304) = (944, 56). The last row has
  // no sideways or vertical part to follow, and up is the agreed fallback.
  const Case cases[] = {
      {"inside stands", glm::vec2(700.0f, 300.0f), {1.0f, 1.0f, -10.0f}, {700.0f, 300.0f}},
      {"on the inner bound stands",
       glm::vec2(100.0f, 664.0f),
       {-1.0f, -1.0f, -3.0f},
       {100.0f, 664.0f}},
      {"beyond the right side",
       glm::vec2(1250.0f, 360.0f),
       {20.0f, 0.0f, -10.0f},
       {1180.0f, 360.0f}},
      {"beyond the left side", std::nullopt, {-20.0f, 0.0f, -10.0f}, {100.0f, 360.0f}},
      {"above the top", glm::vec2(640.0f, 20.0f), {0.0f, 10.0f, -10.0f}, {640.0f, 56.0f}},
      {"below the bottom", std::nullopt, {0.0f, -10.0f, -10.0f}, {640.0f, 664.0f}},
      {"inside the margin band",
       glm::vec2(1190.0f, 360.0f),
       {9.0f, 0.0f, -10.0f},
       {1180.0f, 360.0f}},
      {"diagonal meets the top first", std::nullopt, {1.0f, 1.0f, -1.0f}, {944.0f, 56.0f}},
      {"behind and to the right is not mirrored",
       std::nullopt,
       {5.0f, 0.0f, 10.0f},
       {1180.0f, 360.0f}},
      {"behind, projected anyway",
       glm::vec2(640.0f, 360.0f),
       {-3.0f, 0.0f, 4.0f},
       {100.0f, 360.0f}},
      {"straight behind goes up", std::nullopt, {0.0f, 0.0f, 10.0f}, {640.0f, 56.0f}},
  };
  for (const Case& c : cases) {
    const glm::vec2 at = pinned_marker_point(c.projected, c.camera_space, SCREEN, MARGIN);
    EXPECT_NEAR(at.x, c.expected.x, 0.01f) << c.name;
    EXPECT_NEAR(at.y, c.expected.y, 0.01f) << c.name;
  }
}

// The margins come from the caller, so another marker kind gets another rectangle: here the left
// border is x = 80 and the centre row y = 300. The point has z = 2, behind the camera, and x = -4
// still means left.
TEST(PinnedMarkerPoint, KillerMarginsUseTheirOwnRectangle) {
  const glm::vec2 at =
      pinned_marker_point(std::nullopt, {-4.0f, 0.0f, 2.0f}, {1000.0f, 600.0f}, {80.0f, 50.0f});
  EXPECT_NEAR(at.x, 80.0f, 0.01f);
  EXPECT_NEAR(at.y, 300.0f, 0.01f);
}

TEST(ClearOfPanels, APinnedMarkerSlidesTowardTheCentreUntilItsBoxClearsEveryPanel) {
  constexpr glm::vec2 SCREEN{1280.0f, 720.0f};
  // Offsets from the marker's point, not screen coordinates, and not symmetric: 34 px above the
  // point and 24 below.
  constexpr ScreenRect BOX{{-95.0f, -34.0f}, {95.0f, 24.0f}};
  const ScreenRect status{{18.0f, 18.0f}, {222.0f, 60.0f}};
  const ScreenRect weapons{{18.0f, 68.0f}, {212.0f, 104.0f}};
  const ScreenRect calls{{18.0f, 126.0f}, {340.0f, 208.0f}};
  const ScreenRect timer{{600.0f, 12.0f}, {680.0f, 48.0f}};
  const ScreenRect special{{510.0f, 664.0f}, {770.0f, 698.0f}};
  const ScreenRect big_map{{244.0f, 120.0f}, {1036.0f, 648.0f}};
  struct Case {
    const char* name;
    glm::vec2 at;
    std::vector<ScreenRect> panels;
    glm::vec2 expected;
  };
  // A blocked marker moves along the line to the centre and stops with a 2 px gap. Under the
  // timer, which ends at y = 48, the box top must reach 50, so y = 50 + 34 = 84. Above the special
  // meter the box bottom must reach 662, so y = 662 - 24 = 638.
  const Case cases[] = {
      {"no panel in the way stays", {1180.0f, 400.0f}, {status, timer}, {1180.0f, 400.0f}},
      {"under the timer moves straight down", {640.0f, 56.0f}, {timer}, {640.0f, 84.0f}},
      {"over the special meter moves straight up", {640.0f, 664.0f}, {special}, {640.0f, 638.0f}},
      // Along the diagonal past each panel in turn, till the box's top is 2 px below the call-outs.
      {"the corner jumps the status panel, the weapons line and the call-outs",
       {100.0f, 56.0f},
       {calls, status, weapons},
       {640.0f - 540.0f * (360.0f - 244.0f) / 304.0f, 244.0f}},
      {"between two panels it may rest",
       {100.0f, 56.0f},
       {status, calls},
       {640.0f - 540.0f * (360.0f - 96.0f) / 304.0f, 96.0f}},
      {"a panel over the centre is no hindrance", {100.0f, 360.0f}, {big_map}, {100.0f, 360.0f}},
  };
  for (const Case& c : cases) {
    const glm::vec2 at = clear_of_panels(c.at, SCREEN, BOX, c.panels);
    EXPECT_NEAR(at.x, c.expected.x, 0.01f) << c.name;
    EXPECT_NEAR(at.y, c.expected.y, 0.01f) << c.name;
  }
}

// With a null window the size falls back to 1280 x 720, and dividing by the scale of 2 gives
// layout units.
TEST(LayoutScreenSize, HeadlessIsTheDefaultScreenOverTheScale) {
  const glm::vec2 size = layout_screen_size(nullptr, 2.0f);
  EXPECT_FLOAT_EQ(size.x, 640.0f);
  EXPECT_FLOAT_EQ(size.y, 360.0f);
}

}  // namespace
}  // namespace quillmere::ui
