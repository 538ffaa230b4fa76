// The HUD tree as a practice match with touch controls lays it out at 1280 x 720: the touch
// discs stand where the touch input hit-tests them, the resting stick, the status bars, and
// what starts hidden.
#include "ui/hud_layout.hpp"

#include <gtest/gtest.h>

#include "eng/ecs/query.hpp"
#include "eng/ui/node.hpp"
#include "input/player_input.hpp"
#include "support/screen_runner.hpp"

namespace quillmere::ui {
namespace {

using testing::ScreenRunner;

// These must match the size the runner lays out at, because the expected places below are measured
// from the right and bottom edges.
constexpr float W = 1280.0f;
constexpr float H = 720.0f;

LaunchOptions touch_practice() {
  LaunchOptions options;
  options.practice = true;
  options.touch_ui = true;
  return options;
}

// The element must be the one of its marker. The check is non-fatal since a gtest ASSERT cannot be
// used in a function that returns a value; a missing or doubled element yields an empty rectangle
// and the test runs on.
template <class M>
eng::PixelRect rect_of(ScreenRunner& r) {
  const auto item = eng::Query<eng::With<M>>(r.world(), {}).single();
  EXPECT_TRUE(item);
  return item ? r.rect(std::get<0>(*item)) : eng::PixelRect{};
}

TEST(HudLayout, TouchDiscsStandWhereTheTouchInputHitTestsThem) {
  ScreenRunner r(touch_practice());
  r.step(3);
  ASSERT_EQ(r.state(), AppState::Match);
  eng::Query<const TouchButtonView&, const eng::ComputedNode&> discs(r.world(), {});
  std::size_t seen = 0;
  for (auto [entity, view, node] : discs) {
    const input::TouchButton& b = input::TOUCH_BUTTONS[view.index];
    SCOPED_TRACE(b.label);
    EXPECT_EQ(view.index, seen++) << "in table order";
    // A button's x is its distance from the right edge, and its y the distance from the top or the
    // bottom edge, as its top flag says.
    const glm::vec2 centre{W - b.x, b.top ? b.y : H - b.y};
    EXPECT_EQ(node.size, glm::vec2(2.0f * b.radius));
    EXPECT_EQ(node.center(), centre);
    // The round trip that matters: feeding the drawn centre back to the hit test must name the
    // same row, or a press would trigger another button than the one seen.
    EXPECT_EQ(input::touch_button_row_at(W, H, node.center()), view.index);
    EXPECT_TRUE(node.visible) << "touch controls are on";
  }
  // Without this count, a tree with no discs would pass the loop above untested.
  EXPECT_EQ(seen, input::TOUCH_BUTTONS.size());

  // "II" is the one top-anchored row; "FIRE" is bottom-anchored.
  eng::Query<const TouchButtonView&, const eng::ComputedNode&> again(r.world(), {});
  // Literal pixels, so that a change to the table itself shows up too. The gap to an edge is the
  // offset less the radius: row 6 is 76 wide, so its right gap of 242 puts its centre 280 from the
  // right edge.
  for (auto [entity, view, node] : again) {
    const eng::PixelRect p = node.rect();
    if (view.index == 6) {
      EXPECT_EQ(p.min.y, 8.0f);
      EXPECT_EQ(W - p.max.x, 242.0f);
      EXPECT_EQ(node.size.x, 76.0f);
    } else if (view.index == 0) {
      EXPECT_EQ(H - p.max.y, 135.0f);
      EXPECT_EQ(W - p.max.x, 80.0f);
      EXPECT_EQ(node.size.x, 140.0f);
    }
  }

  // The ring is 180 across from (48, 490), so its centre is (48 + 90, 490 + 90) = (138, 580),
  // where the resting knob must sit as well.
  const eng::PixelRect ring = rect_of<TouchStickRing>(r);
  EXPECT_EQ(ring.min, glm::vec2(48.0f, 490.0f)) << "the resting stick";
  EXPECT_EQ(ring.max - ring.min, glm::vec2(180.0f));
  const eng::PixelRect knob = rect_of<TouchStickKnob>(r);
  EXPECT_EQ((knob.min + knob.max) * 0.5f, glm::vec2(138.0f, 580.0f));
}

TEST(HudLayout, StatusBarsAtTheTopLeftAndTheHiddenPartsHidden) {
  ScreenRunner r(touch_practice());
  r.step(3);
  ASSERT_EQ(r.state(), AppState::Match);
  const eng::PixelRect health = rect_of<HudHealth>(r);
  // The fill starts at x = 52, the 18 px screen inset plus the label, and a full one ends at 52 +
  // 170 = 222.
  EXPECT_EQ(health.min.x, 18.0f + 34.0f) << "after the 34 px label";
  EXPECT_EQ(health.max - health.min, glm::vec2(170.0f, 12.0f)) << "full health fills the track";
  const eng::PixelRect ink = rect_of<HudInk>(r);
  EXPECT_EQ(ink.min.x, health.min.x);
  EXPECT_GT(ink.min.y, health.max.y);
  EXPECT_EQ(rect_of<HudBombReady>(r).min, glm::vec2(18.0f, 68.0f));

  const auto visible = [&](eng::Entity e) { return r.world().get<eng::ComputedNode>(e)->visible; };
  for (auto [e] : eng::Query<eng::With<HudMarker>>(r.world(), {})) EXPECT_FALSE(visible(e));
  // The count keeps the loop above from passing on an empty set of markers.
  EXPECT_EQ(eng::Query<eng::With<HudMarker>>(r.world(), {}).count(), HUD_MARKER_COUNT);
  for (auto [e] : eng::Query<eng::With<HudHitCross>>(r.world(), {})) EXPECT_FALSE(visible(e));
  // The vignette and the blind overlay are judged by what they paint, not by their visible flag:
  // no gradient at all, and a background with zero alpha.
  for (auto [e, gradient] :
       eng::Query<const eng::BackgroundGradient&, eng::With<HudVignette>>(r.world(), {}))
    EXPECT_TRUE(gradient.gradients.empty());
  for (auto [e, background] :
       eng::Query<const eng::BackgroundColor&, eng::With<HudBlind>>(r.world(), {}))
    EXPECT_EQ(background.color.value.a, 0.0f);
}

// Same practice match but with touch_ui left at its default. The check reads the computed node, so
// a disc hidden through a parent counts as hidden.
TEST(HudLayout, WithoutTouchControlsTheLayerIsHidden) {
  LaunchOptions options;
  options.practice = true;
  ScreenRunner r(options);
  r.step(3);
  ASSERT_EQ(r.state(), AppState::Match);
  for (auto [e, node] :
       eng::Query<const eng::ComputedNode&, eng::With<TouchButtonView>>(r.world(), {}))
    EXPECT_FALSE(node.visible);
}

}  // namespace
}  // namespace quillmere::ui
