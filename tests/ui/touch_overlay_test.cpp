// The touch layer: disc tints and labels by the champion's state, the stick under the thumb or
// at rest, the drag hints, and the layer left alone while touch controls are off.
#include "ui/touch_overlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "catalogue/catalogue.hpp"
#include "input/player_input.hpp"
#include "support/hud_world.hpp"

namespace quillmere::ui {
namespace {

using testing::HudWorld;
using testing::local_champion;

// Rows of the touch button table. The same numbers index TouchControls::held, so one constant both
// presses a button and finds its disc.
constexpr std::size_t FIRE = 0;
constexpr std::size_t GEAR = 3;
constexpr std::size_t SPECIAL = 4;
constexpr std::size_t PING = 5;

// The expected tints are written out as numbers, so any change to the overlay's colours shows up
// here. At rest and dimmed share one dark colour and differ only in alpha, 0.42 against 0.68.
const eng::Color AT_REST = eng::Color::srgb(0.03f, 0.04f, 0.07f, 0.42f);
const eng::Color DIMMED = eng::Color::srgb(0.03f, 0.04f, 0.07f, 0.68f);
const eng::Color HELD = eng::Color::srgb(1.0f, 1.0f, 1.0f, 0.5f);
const eng::Color FULL = eng::Color::srgb(1.0f, 0.68f, 0.1f, 0.8f);

// A held disc is white whatever the champion's state. Otherwise the secondary is dimmed by any one
// of cooldown, low ink, diving or being knocked out, and the special is dimmed until its meter is
// full. Fire and ping keep the resting tint.
TEST(TouchDiscColour, HeldWinsThenTheSecondaryAndSpecialStates) {
  struct Case {
    const char* name;
    std::size_t row;
    bool held;
    std::function<void(sim::Champion&)> set;
    eng::Color colour;
  };
  const auto none = [](sim::Champion&) {};
  const Case cases[] = {
      {"fire at rest", FIRE, false, none, AT_REST},
      {"fire held", FIRE, true, none, HELD},
      {"gear ready", GEAR, false, none, AT_REST},
      {"gear held while cooling down", GEAR, true,
       [](sim::Champion& c) { c.secondary_cooldown = 1.0f; }, HELD},
      {"gear released while cooling down", GEAR, false,
       [](sim::Champion& c) { c.secondary_cooldown = 1.0f; }, DIMMED},
      {"gear short of ink", GEAR, false, [](sim::Champion& c) { c.ink = 10.0f; }, DIMMED},
      {"gear while diving, full ink and no cooldown", GEAR, false,
       [](sim::Champion& c) { c.submerged = true; }, DIMMED},
      {"gear while knocked out", GEAR, false, [](sim::Champion& c) { c.knocked_out = true; },
       DIMMED},
      {"special filling", SPECIAL, false, [](sim::Champion& c) { c.meter = 0.99f; }, DIMMED},
      {"special full", SPECIAL, false, [](sim::Champion& c) { c.meter = 1.0f; }, FULL},
      {"ping ignores the meter", PING, false, [](sim::Champion& c) { c.meter = 1.0f; }, AT_REST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case changes a fresh champion, so the colour comes from that one change.
    sim::Champion champion = local_champion();
    c.set(champion);
    EXPECT_EQ(touch_disc_colour(c.row, c.held, champion), c.colour);
  }
}

TEST(TouchLabelText, SecondaryAndSpecialNamesOnLinesWithTheirState) {
  // The special's name is read from the catalogue and broken at its spaces the way the label does
  // it, so renaming the special does not break these cases.
  const std::string special(catalogue::special_def(2).name);
  std::string special_lines = special;
  std::replace(special_lines.begin(), special_lines.end(), ' ', '\n');
  struct Case {
    const char* name;
    std::size_t row;
    std::function<void(sim::Champion&)> set;
    std::string text;
  };
  const auto none = [](sim::Champion&) {};
  // The meter is rounded to the nearest percent, so 0.456 reads 46%. The time left is rounded up,
  // so 2.1 s reads 3s, and while the special runs the countdown stands in place of its name.
  const Case cases[] = {
      {"a two-word secondary stands on two lines", GEAR, [](sim::Champion& c) { c.secondary = 1; },
       "Pocket\nBurner"},
      {"a one-word secondary", GEAR, [](sim::Champion& c) { c.secondary = 3; }, "Duelist"},
      {"special filling", SPECIAL, [](sim::Champion& c) { c.meter = 0.456f; },
       special_lines + "\n46%"},
      {"special ready", SPECIAL, [](sim::Champion& c) { c.meter = 1.0f; },
       special_lines + "\nREADY"},
      {"special running with 2.1 s left", SPECIAL,
       [](sim::Champion& c) {
         c.active_special = 3;
         c.special_left = 2.1f;
       },
       "3s"},
      {"the table's label elsewhere", FIRE, none, "FIRE"},
      {"the pause button", 6, none, "II"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Champion champion = local_champion();
    // Set before the case's own change, so a case could still override it.
    champion.special = 2;
    c.set(champion);
    EXPECT_EQ(touch_label_text(c.row, champion), c.text);
  }
}

// The table has rows 0 to 6, so 7 is the first index past it. The call runs in a child process,
// which has to die with this message on its error output.
TEST(TouchOverlayDeathTest, AButtonPastTheTableStopsTheProgram) {
  EXPECT_DEATH(touch_label_text(7, local_champion()), "names no row");
}

TEST(StickPlace, RestsInTheCornerAndTheKnobStopsAtTheRingsReach) {
  // 1280 x 720 at UI scale 1: the ring's top-left is 48 px from the left and 490 px down.
  const StickPlace rest = stick_place(std::nullopt, 720.0f);
  // Positions are top-left corners. The ring is 180 px wide and its resting centre is 140 px above
  // the bottom: 720 - 140 - 90 = 490.
  EXPECT_EQ(rest.ring, glm::vec2(48.0f, 490.0f));
  // The knob is 64 px wide, so centring it on the ring's centre at (138, 580) takes 32 off each
  // coordinate.
  EXPECT_EQ(rest.knob, glm::vec2(138.0f - 32.0f, 580.0f - 32.0f));
  const glm::vec2 origin{300.0f, 400.0f};
  // The thumb 150 px away (a 3-4-5 triangle): the knob stops 90 px from the origin.
  const StickPlace far = stick_place(std::pair{origin, origin + glm::vec2(90.0f, 120.0f)}, 720.0f);
  EXPECT_EQ(far.ring, origin - glm::vec2(90.0f));
  // The offset (90, 120) is scaled by 90 / 150 = 0.6 to (54, 72), so the knob keeps the thumb's
  // direction and gives up only distance.
  EXPECT_NEAR(far.knob.x, origin.x + 54.0f - 32.0f, 1e-3f);
  EXPECT_NEAR(far.knob.y, origin.y + 72.0f - 32.0f, 1e-3f);
  // This thumb is 50 px away, inside the 90 px reach, so the knob sits right under it.
  const StickPlace near = stick_place(std::pair{origin, origin + glm::vec2(-30.0f, 40.0f)}, 720.0f);
  EXPECT_EQ(near.knob, origin + glm::vec2(-30.0f - 32.0f, 40.0f - 32.0f));
}

eng::Color disc(HudWorld& w, std::size_t row) {
  eng::Query<const TouchButtonView&, const eng::BackgroundColor&> discs(w.world(), {});
  for (auto [entity, view, background] : discs)
    if (view.index == row) return background.color;
  // Matches none of the four expected tints, so a missing disc fails the comparison instead of
  // passing unnoticed.
  return eng::TRANSPARENT;
}

std::vector<eng::Visibility> hints(HudWorld& w) {
  std::vector<eng::Visibility> out;
  eng::Query<const eng::Visibility&, eng::With<TouchHint>> q(w.world(), {});
  for (auto [entity, v] : q) out.push_back(v);
  return out;
}

// Runs the whole layer through two frames, at rest and then with the stick in use, and checks that
// it reads the champion, the touch state, the window, the UI scale and the match clock.
TEST(UpdateTouchLabels, FollowsTheChampionAndTheThumbWhileTouchControlsAreOn) {
  HudWorld w;
  w.resource<TouchControls>().shown = true;
  w.resource<eng::Window>().physical_height = 600;
  w.resource<eng::UiScale>().value = 0.5f;
  sim::Champion champion = local_champion();
  champion.meter = 1.0f;
  const eng::Entity e = w.spawn_champion(champion);
  w.resource<TouchControls>().held[FIRE] = true;
  w.step();
  EXPECT_EQ(disc(w, FIRE), HELD);
  EXPECT_EQ(disc(w, SPECIAL), FULL);
  // The layout is 600 / 0.5 = 1200 units high: the ring rests 140 units above its bottom.
  EXPECT_EQ(w.style<TouchStickRing>().left, eng::px(48.0f));
  EXPECT_EQ(w.style<TouchStickRing>().top, eng::px(1200.0f - 140.0f - 90.0f));
  EXPECT_EQ(hints(w), (std::vector{eng::Visibility::Inherited, eng::Visibility::Inherited}))
      << "shown during the countdown";

  // The pair is the stick's origin and the thumb. The ring is centred on the origin, so its left
  // edge is 200 - 90 = 110, and the thumb is 50 units away, within reach, so the knob follows it
  // exactly.
  w.resource<TouchControls>().stick_view = std::pair{glm::vec2(200.0f), glm::vec2(230.0f, 160.0f)};
  // Late enough in the match for the drag hints to be hidden.
  w.resource<sim::MatchClock>().elapsed = 12.0f;
  w.champion(e).meter = 0.2f;
  w.step();
  EXPECT_EQ(w.style<TouchStickRing>().left, eng::px(110.0f));
  EXPECT_EQ(w.style<TouchStickKnob>().left, eng::px(230.0f - 32.0f));
  EXPECT_EQ(w.style<TouchStickKnob>().top, eng::px(160.0f - 32.0f));
  EXPECT_EQ(disc(w, SPECIAL), DIMMED);
  EXPECT_EQ(hints(w), (std::vector{eng::Visibility::Hidden, eng::Visibility::Hidden}))
      << "gone at 12 s";
}

// Covers two reasons to do nothing: the controls are off although a local champion exists, or they
// are on while the only champion is a bot's.
TEST(UpdateTouchLabels, LeavesTheLayerAloneWhileOffOrWithoutALocalChampion) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "on, only a bot" : "off");
    HudWorld w;
    w.resource<TouchControls>().shown = on;
    // The held button and the late clock would recolour the disc and hide the hints if the update
    // ran, so the untouched values prove that it did not.
    w.resource<TouchControls>().held[FIRE] = true;
    w.resource<sim::MatchClock>().elapsed = 30.0f;
    sim::Champion champion = local_champion();
    if (on) champion.controller = Controller::bot();
    w.spawn_champion(champion);
    w.step();
    EXPECT_EQ(disc(w, FIRE), AT_REST);
    EXPECT_EQ(w.style<TouchStickRing>().left, eng::Val{}) << "never placed";
    EXPECT_EQ(hints(w), (std::vector{eng::Visibility::Inherited, eng::Visibility::Inherited}));
  }
}

TEST(UpdateTouchLabels, AnUnchangedFrameWritesNothingAndAPressOnlyItsDisc) {
  HudWorld w;
  w.resource<TouchControls>().shown = true;
  // The hints are already past their time, so they don't change between the frames being counted.
  w.resource<sim::MatchClock>().elapsed = 30.0f;
  w.spawn_champion(local_champion());
  w.step(0.0f, 1.0);
  // Shows that the counter does register the first frame's writes, without which the zero below
  // would mean nothing.
  ASSERT_GT(w.writes(), 0u);
  w.step(0.0f, 1.0);
  EXPECT_EQ(w.writes(), 0u);
  w.resource<TouchControls>().held[FIRE] = true;
  w.step(0.0f, 1.0);
  EXPECT_EQ(w.writes(), 1u) << "only the fire disc";
  EXPECT_EQ(disc(w, FIRE), HELD);
}

}  // namespace
}  // namespace quillmere::ui
