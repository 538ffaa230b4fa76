// Interaction rules with synthetic mouse and touch input.
#include "eng/ui/interaction.hpp"

#include <gtest/gtest.h>

namespace eng {
namespace {

// Plain handles with no world behind them; in these tests they serve to tell targets apart.
constexpr Entity A{1, 0};
constexpr Entity B{2, 0};

// The defaults describe a visible, unclipped target, so a case spells out visibility or clip only
// when it is about them.
PickTarget target(Entity e, PixelRect rect, std::uint32_t stack, bool visible = true,
                  PixelRect clip = PixelRect::unbounded()) {
  return PickTarget{e, rect, clip, stack, visible};
}

// `held` is true for as long as the button is down, `just` only in the frame it went down. The
// pair (true, false) therefore means a press that began in an earlier frame.
PointerSnapshot mouse(glm::vec2 at, bool held, bool just) {
  PointerSnapshot p;
  p.cursor = at;
  p.left_pressed = held;
  p.left_just_pressed = just;
  return p;
}

using I = Interaction;

// The highest stack value wins among visible targets whose rectangle and clip both contain the
// point, whatever their position in the list.
TEST(PickTopmost, HonoursPaintOrderClipAndVisibility) {
  const PixelRect rect{{0, 0}, {100, 100}};
  struct Case {
    const char* name;
    std::vector<PickTarget> targets;
    glm::vec2 point;
    std::optional<Entity> expected;
  };
  // In the clipped case B is on top and its rectangle holds (50, 50), but its clip ends at x = 40,
  // so the pick falls through to A. The last case fixes the far edge as exclusive: x = 100 is
  // outside a 0..100 rectangle.
  const std::vector<Case> cases = {
      {"later_in_paint_order_wins", {target(A, rect, 1), target(B, rect, 2)}, {50, 50}, B},
      {"order_not_list_position", {target(B, rect, 2), target(A, rect, 1)}, {50, 50}, B},
      {"hidden_is_not_pickable", {target(A, rect, 1), target(B, rect, 2, false)}, {50, 50}, A},
      {"clipped_part_passes_through",
       {target(A, rect, 1), target(B, rect, 2, true, PixelRect{{0, 0}, {40, 100}})},
       {50, 50},
       A},
      {"outside_everything", {target(A, rect, 1)}, {150, 50}, std::nullopt},
      {"max_edge_is_outside", {target(A, rect, 1)}, {100, 50}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pick_topmost(c.targets, c.point), c.expected);
  }
}

// Frames of pointer input against two side-by-side buttons.
struct Frame {
  PointerSnapshot pointers;
  Interaction a;
  Interaction b;
};

// The latch lives outside the loop because it carries a press from one frame to the next; a new
// one per frame would lose the drag. Results come back in target order, so index 0 is A and 1 is
// B, and the list needs at least these two targets.
void run_frames(const std::vector<PickTarget>& targets, const std::vector<Frame>& frames) {
  PressLatch latch;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<Interaction> got = update_interactions(targets, frames[i].pointers, latch);
    EXPECT_EQ(got[0], frames[i].a);
    EXPECT_EQ(got[1], frames[i].b);
  }
}

// The gap from x = 100 to 200 gives the tests a place, such as x = 150, that is over neither
// button.
const std::vector<PickTarget> SIDE_BY_SIDE = {target(A, {{0, 0}, {100, 100}}, 1),
                                              target(B, {{200, 0}, {300, 100}}, 2)};

TEST(UpdateInteractions, MousePressBelongsToTheButtonItBeganOver) {
  // After the drag, the release over B ends A's press and leaves it at None, since the cursor is
  // no longer there. B never becomes Pressed.
  run_frames(SIDE_BY_SIDE, {
                               {mouse({50, 50}, false, false), I::Hovered, I::None},
                               {mouse({50, 50}, true, true), I::Pressed, I::None},
                               {mouse({50, 50}, true, false), I::Pressed, I::None},
                               // Held while dragging over the other: the press stays
                               // with A; B only shows the hover.
                               {mouse({250, 50}, true, false), I::Pressed, I::Hovered},
                               {mouse({250, 50}, false, false), I::None, I::Hovered},
                           });
}

TEST(UpdateInteractions, PressBegunOutsideNeverPresses) {
  // Sliding onto A with the button already held gives a hover only. The final frame shows that a
  // new press over A works once the first one has been released.
  run_frames(SIDE_BY_SIDE, {
                               {mouse({150, 50}, true, true), I::None, I::None},
                               {mouse({50, 50}, true, false), I::Hovered, I::None},
                               {mouse({50, 50}, false, false), I::Hovered, I::None},
                               {mouse({50, 50}, true, true), I::Pressed, I::None},
                           });
}

TEST(UpdateInteractions, NodeAppearingUnderAHeldButtonIsNotPressed) {
  PressLatch latch;
  // A and B share the same rectangle and list position, so a latch that stored an index instead of
  // the entity would wrongly carry the press over to B.
  const std::vector<PickTarget> before = {target(A, {{0, 0}, {100, 100}}, 1)};
  EXPECT_EQ(update_interactions(before, mouse({50, 50}, true, true), latch)[0], I::Pressed);
  // The screen is rebuilt under the held button: A is gone, B takes its place.
  const std::vector<PickTarget> after = {target(B, {{0, 0}, {100, 100}}, 1)};
  // The button is still down but did not go down in this frame, so B can show a hover and nothing
  // more.
  EXPECT_EQ(update_interactions(after, mouse({50, 50}, true, false), latch)[0], I::Hovered);
  EXPECT_EQ(update_interactions(after, mouse({50, 50}, false, false), latch)[0], I::Hovered);
}

// The flag at the end of a touch entry is true in the frame the finger lands and false while it
// stays down.
TEST(UpdateInteractions, TouchPressesWithoutHoverAndEndsInNone) {
  PointerSnapshot begin;
  begin.touches = {{7, {250, 50}, true}};
  PointerSnapshot held;
  held.touches = {{7, {260, 60}, false}};
  PointerSnapshot second_finger;
  // Finger 7 keeps holding B while finger 8 lands on A, and both buttons must read Pressed, so one
  // press may not replace the other.
  second_finger.touches = {{7, {260, 60}, false}, {8, {10, 10}, true}};
  // An empty snapshot has no touches at all: the fingers count as lifted, and both buttons go
  // straight to None.
  run_frames(SIDE_BY_SIDE, {
                               {begin, I::None, I::Pressed},
                               {held, I::None, I::Pressed},
                               {second_finger, I::Pressed, I::Pressed},
                               {PointerSnapshot{}, I::None, I::None},
                           });
}

TEST(UpdateInteractions, NothingWhileTheCursorIsGrabbed) {
  // The mouse is over A and the touch over B, so both kinds of input are shown to be ignored
  // during a grab.
  PointerSnapshot grabbed = mouse({50, 50}, true, true);
  grabbed.cursor_grabbed = true;
  grabbed.touches = {{1, {250, 50}, true}};
  PointerSnapshot released_grab = mouse({50, 50}, true, false);
  run_frames(SIDE_BY_SIDE, {
                               {grabbed, I::None, I::None},
                               // The press began while grabbed, so it never latches.
                               {released_grab, I::Hovered, I::None},
                           });
}

TEST(UpdateInteractions, HiddenPressedButtonDropsToNone) {
  PressLatch latch;
  std::vector<PickTarget> targets = {target(A, {{0, 0}, {100, 100}}, 1)};
  EXPECT_EQ(update_interactions(targets, mouse({50, 50}, true, true), latch)[0], I::Pressed);
  // The cursor stays put and the button stays held, so the lost visibility alone has to end the
  // press.
  targets[0].visible = false;
  EXPECT_EQ(update_interactions(targets, mouse({50, 50}, true, false), latch)[0], I::None);
}

}  // namespace
}  // namespace eng
