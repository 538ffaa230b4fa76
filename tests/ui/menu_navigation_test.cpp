// The menu system under scripted input on the game's real screens: gamepad repeat, key
// precedence, Tab, hover, presses and their latch, room code typing, back per screen, the
// actions' effects and the click per press.
#include "ui/menu_navigation.hpp"

#include <gtest/gtest.h>

#include "armory/armory_state.hpp"
#include "shared/event_bus.hpp"
#include "shared/match_setup.hpp"
#include "shared/paused.hpp"
#include "shared/room_setup.hpp"
#include "sim/champion.hpp"
#include "support/screen_runner.hpp"
#include "ui/menu_button.hpp"
#include "ui/options_list.hpp"
#include "ui/palette.hpp"
#include "ui/pause_systems.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

using eng::GamepadButton;
using eng::KeyCode;
using testing::ScreenRunner;

// Main menu focus orders.
constexpr std::uint8_t MODE = 0, PRACTICE = 1, JOIN = 2, PLUS_0 = 3, PLUS_1 = 5, PLUS_2 = 7;
// Each letter has two orders, plus and then minus, so the plus buttons lie two apart and minus is
// plus + 1.
constexpr std::uint8_t SUMMARY = 11, OPTIONS = 12;

// Start-up, the menu's enter systems and a first layout.
ScreenRunner& ready(ScreenRunner& runner) {
  // Hover and spatial moves need the buttons' positions, so tests must not send input before the
  // layout has run.
  runner.step(2);
  return runner;
}

// This writes the focus directly, without a navigation step, so it makes no click and lets a test
// start from any button, even from an order that no button has.
void set_focus(ScreenRunner& r, std::uint8_t order) { r.resource<MenuFocus>().order = order; }

// Call this only after a step, since it reads the intent that the last frame left on the local
// champion.
const sim::Intent& local_intent(ScreenRunner& r) {
  eng::Query<const sim::Champion&, const sim::Intent&> champions(r.world(), {});
  for (auto [entity, champion, intent] : champions)
    if (champion.controller.is_local()) return intent;
  ADD_FAILURE() << "no local champion";
  // A missing champion only records a failure and the test goes on, so the returned reference
  // needs an object that outlives the call. Hence the static.
  static const sim::Intent none;
  return none;
}

TEST(NavigateMenu, HeldDirectionStepsAtOnceThenAfterPoint4ThenEveryPoint14) {
  ScreenRunner r;
  ready(r);
  r.connect_pad();
  r.step();
  r.pad_button(GamepadButton::DPadDown, true);
  std::vector<int> steps;
  for (int frame = 0; frame < 50; ++frame) {
    r.step();
    // Each step of the focus clicks once, so the frames with a click are the frames with a step.
    // The wait of 0.4 s is 25.6 frames and the repeat of 0.14 s is 8.96, which round up to 26 and
    // 9.
    if (r.clicks() == 1) steps.push_back(frame);
  }
  // Frames of 1/64 s: the first step at once, the second once 0.4 s are gone (26 frames), then
  // every 9 frames (0.14 s).
  EXPECT_EQ(steps, (std::vector<int>{0, 26, 35, 44}));
  // Letting go has to reset the repeat timer. Otherwise the new press below would wait for the
  // rest of the old interval.
  r.pad_button(GamepadButton::DPadDown, false);
  r.step();
  EXPECT_EQ(r.clicks(), 0u);
  r.pad_button(GamepadButton::DPadDown, true);
  r.step();
  EXPECT_EQ(r.clicks(), 1u) << "a new press steps at once";
}

TEST(NavigateMenu, OnlyTheFirstDeflectedStickCountsButEveryDPad) {
  ScreenRunner r;
  ready(r);
  r.connect_pad(1);
  r.connect_pad(2);
  r.step();
  // Length 0.707 picks the first pad, yet neither axis passes 0.6.
  r.pad_axis(eng::GamepadAxis::LeftStickX, 0.5f, 1);
  r.pad_axis(eng::GamepadAxis::LeftStickY, 0.5f, 1);
  // The second pad points fully down, but the first one is already chosen by its length, so this
  // stick is ignored and the focus stays on Practice.
  r.pad_axis(eng::GamepadAxis::LeftStickY, -1.0f, 2);
  r.step(3);
  EXPECT_EQ(r.focus(), PRACTICE);
  // The D-pad is read from every pad, so the second pad can move the focus although its stick is
  // ignored.
  r.pad_button(GamepadButton::DPadDown, true, 2);
  r.step();
  EXPECT_EQ(r.focus(), JOIN);
  r.pad_button(GamepadButton::DPadDown, false, 2);
  // Once the first pad is centred, the second pad's stick, still down, takes over from the D-pad.
  // Down therefore stays held without a new press, and one frame is too short for a repeat.
  r.pad_axis(eng::GamepadAxis::LeftStickY, 0.0f, 1);
  r.pad_axis(eng::GamepadAxis::LeftStickX, 0.0f, 1);
  r.step();
  r.pad_axis(eng::GamepadAxis::LeftStickY, 0.9f, 1);  // y up: the focus goes up
  r.step();
  EXPECT_EQ(r.focus(), PRACTICE);
}

TEST(NavigateMenu, ArrowKeysDownBeatsUpRightBeatsLeftAndAcrossBeatsAlong) {
  ScreenRunner r;
  ready(r);
  // Practice has focus at the start and lies between Mode and Join, so the result tells which key
  // won. The single click shows that the two keys make one step, not two.
  r.tap({KeyCode::ArrowUp, KeyCode::ArrowDown});
  EXPECT_EQ(r.focus(), JOIN);
  EXPECT_EQ(r.clicks(), 1u);
  r.tap({KeyCode::ArrowUp});
  EXPECT_EQ(r.focus(), PRACTICE);
  r.tap({KeyCode::ArrowUp});
  EXPECT_EQ(r.focus(), MODE);
  // On the letter row: up alone would reach "Join Online Room".
  set_focus(r, PLUS_1);
  r.tap({KeyCode::ArrowLeft, KeyCode::ArrowUp});
  EXPECT_EQ(r.focus(), PLUS_0);
  r.tap({KeyCode::ArrowLeft, KeyCode::ArrowRight});
  EXPECT_EQ(r.focus(), PLUS_1);
  r.tap({KeyCode::ArrowRight, KeyCode::ArrowDown});
  EXPECT_EQ(r.focus(), PLUS_2);
}

TEST(NavigateMenu, TabRunsThroughTheOrdersAndWraps) {
  ScreenRunner r;
  ready(r);
  // Options has the largest order on this screen, so the next Tab has to wrap to the smallest,
  // which is Mode.
  set_focus(r, OPTIONS);
  r.tap({KeyCode::Tab});
  EXPECT_EQ(r.focus(), MODE);
  EXPECT_EQ(r.clicks(), 1u);
  r.tap({KeyCode::ShiftLeft, KeyCode::Tab});
  EXPECT_EQ(r.focus(), PRACTICE) << "Shift+Tab also moves forward";
  // A focus on no button: Tab leaves it to the repair, which takes the smallest order.
  set_focus(r, 200);
  r.tap({KeyCode::Tab});
  EXPECT_EQ(r.focus(), MODE);
}

// What the menu systems wrote in the frames since `since`: button colours, focus rings, letter
// texts, the focus.
struct MenuWrites {
  std::size_t colours = 0;
  std::size_t rings = 0;
  std::size_t letters = 0;
  bool focus = false;
};
MenuWrites writes_since(ScreenRunner& r, eng::Tick since) {
  // The window covers the changes made after since and up to now, so a caller must read the tick
  // before the step it wants to measure.
  const eng::ChangeWindow window{since, r.world().change_tick()};
  return MenuWrites{
      eng::Query<eng::Changed<eng::BackgroundColor>, eng::With<MenuButton>>(r.world(), window)
          .count(),
      eng::Query<eng::Changed<eng::BorderColor>, eng::With<MenuButton>>(r.world(), window).count(),
      eng::Query<eng::Changed<eng::Text>, eng::With<RoomLetter>>(r.world(), window).count(),
      window.is_new(r.world().resource_ticks<MenuFocus>()->changed)};
}

TEST(NavigateMenu, AnIdleFrameWritesNothingAndAStepOnlyTheFocusAndTheTwoButtonsItRecolours) {
  ScreenRunner r;
  ready(r);
  // The extra frames let the writes of start-up settle, so that what is counted afterwards belongs
  // to the idle frame alone.
  r.step(2);
  const eng::Tick idle = r.world().change_tick();
  r.step();
  const MenuWrites none = writes_since(r, idle);
  EXPECT_EQ(none.colours, 0u);
  EXPECT_EQ(none.rings, 0u);
  EXPECT_EQ(none.letters, 0u);
  EXPECT_FALSE(none.focus);
  const eng::Tick stepped = r.world().change_tick();
  r.tap({KeyCode::Tab});
  const MenuWrites step = writes_since(r, stepped);
  // One button loses the focus and one gains it. A higher count would mean that colours are
  // written to buttons whose look did not change.
  EXPECT_EQ(step.colours, 2u);
  EXPECT_EQ(step.rings, 2u);
  EXPECT_EQ(step.letters, 0u);
  EXPECT_TRUE(step.focus);
}

TEST(NavigateMenu, HoverFocusesOnlyWhenTheHoveredButtonChanges) {
  ScreenRunner r;
  ready(r);
  const glm::vec2 join = r.centre(*r.button(JOIN));
  r.send(eng::CursorMoved{join});
  r.step();
  EXPECT_EQ(r.focus(), JOIN);
  // The keyboard takes the focus away while the pointer stays on Join, which sets up the conflict
  // between hover and keys.
  r.tap({KeyCode::ArrowUp});
  EXPECT_EQ(r.focus(), PRACTICE);
  r.step(3);
  EXPECT_EQ(r.focus(), PRACTICE) << "the pointer resting on Join does not take it back";
  // Hovered but not focused: the base colour at 0.7.
  EXPECT_EQ(r.background(*r.button(JOIN)).color, ACCENT.with_alpha(0.7f));
  EXPECT_EQ(r.background(*r.button(PRACTICE)).color, ACCENT);
  EXPECT_EQ(r.background(*r.button(MODE)).color, BUTTON_IDLE);
  // Both are orange: only the focused one carries the ring.
  const auto ring = [&](std::uint8_t order) {
    return *r.world().get<eng::BorderColor>(*r.button(order));
  };
  EXPECT_EQ(ring(PRACTICE), eng::BorderColor::all(FOCUS_RING));
  EXPECT_EQ(ring(JOIN), eng::BorderColor::all(eng::TRANSPARENT));
  EXPECT_EQ(ring(MODE), eng::BorderColor::all(eng::TRANSPARENT));
  // Moving to another button is a change of hover, so the pointer takes the focus back from the
  // keyboard.
  r.send(eng::CursorMoved{r.centre(*r.button(MODE))});
  r.step();
  EXPECT_EQ(r.focus(), MODE);
  EXPECT_EQ(ring(MODE), eng::BorderColor::all(FOCUS_RING));
  EXPECT_EQ(ring(PRACTICE), eng::BorderColor::all(eng::TRANSPARENT));
}

TEST(ArmHover, NewButtonsDisarmUntilThePointerMovesOrAMouseButtonIsPressed) {
  // The first three fields are one frame's input: whether new buttons appeared, where the pointer
  // is (empty when outside the window) and whether a mouse button is down. The last is the
  // expected answer.
  struct Frame {
    bool appeared;
    std::optional<glm::vec2> cursor;
    bool pressed;
    bool armed;
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  const glm::vec2 at{640, 360};
  // Arming lasts once it is reached, as the frame after the press shows. A pointer that comes into
  // the window counts as moved, one that leaves does not, and new buttons win over an arming
  // reached before.
  const Case cases[] = {
      {"resting", {{true, at, false, false}, {false, at, false, false}}},
      {"moved", {{true, at, false, false}, {false, at + glm::vec2{1, 0}, false, true}}},
      {"pressed", {{true, at, false, false}, {false, at, true, true}, {false, at, false, true}}},
      {"entered the window", {{true, {}, false, false}, {false, at, false, true}}},
      {"left the window", {{true, at, false, false}, {false, {}, false, false}}},
      {"a new screen disarms again",
       {{true, at, false, false}, {false, at, true, true}, {true, at, false, false}}},
  };
  for (const Case& c : cases) {
    // The state is fresh for each case but carried through its frames, since the answer depends on
    // the frame before.
    HoverArming arming;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const Frame& f = c.frames[i];
      EXPECT_EQ(arm_hover(arming, f.appeared, f.cursor, f.pressed), f.armed)
          << c.name << ", frame " << i;
    }
  }
}

TEST(NavigateMenu, APressActsOnceOnItsFirstFrameAndStaysLatchedAcrossTheNextScreen) {
  LaunchOptions options;
  options.options = true;
  ScreenRunner r(options);
  ready(r);
  ASSERT_EQ(r.state(), AppState::Options);
  // Low on "Back", where the main menu's loadout summary will be.
  const glm::vec2 back = r.centre(*r.button(4)) + glm::vec2{0.0f, 20.0f};
  // The point lies 20 px below the centre of Back, so this confirms that it still hits the button
  // before the press relies on it.
  ASSERT_TRUE(r.rect(*r.button(4)).contains(back));
  r.pointer(back, true);
  // The press acts and colours the button in this frame, while the button still exists. The state
  // is only checked after the frames that follow.
  r.step();
  EXPECT_EQ(r.clicks(), 1u);
  EXPECT_EQ(r.background(*r.button(4)).color, PRESSED);
  std::size_t later_clicks = 0;
  // The mouse button stays down for all these frames, across the change of screen, so any click
  // here would come from a press that had already acted.
  for (int frame = 0; frame < 20; ++frame) {
    r.step();
    later_clicks += r.clicks();
  }
  EXPECT_EQ(r.state(), AppState::Menu);
  EXPECT_EQ(later_clicks, 0u);
  // The main menu put a button under the held pointer, which must not act until a new press,
  // nor take the focus while the pointer rests.
  const std::optional<eng::Entity> under = r.button(SUMMARY);
  // The test means something only if the summary button really lies under the pointer, so a
  // changed layout has to fail here rather than pass by accident.
  ASSERT_TRUE(under && r.rect(*under).contains(back));
  EXPECT_EQ(r.focus(), PRACTICE);
  // Letting go ends the latch without acting on the button underneath. Only the next press opens
  // the armory.
  r.pointer(back, false);
  r.step();
  EXPECT_EQ(r.state(), AppState::Menu);
  r.pointer(back, true);
  // The first frame acts on the press and the second carries out the change of state.
  r.step(2);
  EXPECT_EQ(r.state(), AppState::Armory);
  // The armory has to know where it was opened from, so that leaving it can lead back there.
  EXPECT_EQ(r.resource<armory::ArmoryState>().return_state, AppState::Menu);
}

TEST(NavigateMenu, LetterButtonsStepOncePerPressWithWrapAndShowAtOnce) {
  ScreenRunner r;
  ready(r);
  EXPECT_EQ(r.texts<RoomLetter>(), (std::vector<std::string>{"P", "L", "A", "Y"}));
  // The first letter goes from P to Q with one press of its plus button, and the text has to
  // follow in the same frame.
  const glm::vec2 plus = r.centre(*r.button(PLUS_0));
  r.pointer(plus, true);
  r.step();
  EXPECT_EQ(r.texts<RoomLetter>()[0], "Q");
  EXPECT_EQ(r.focus(), PLUS_0) << "the press took the focus";
  r.step(10);
  EXPECT_EQ(r.texts<RoomLetter>()[0], "Q") << "holding does not step again";
  r.pointer(plus, false);
  r.step();
  // Minus of letter 2 on A gives Z, plus on Z gives A.
  set_focus(r, PLUS_2 + 1);
  r.tap({KeyCode::Enter});
  EXPECT_EQ(r.texts<RoomLetter>()[2], "Z");
  EXPECT_EQ(r.clicks(), 1u);
  set_focus(r, PLUS_2);
  r.tap({KeyCode::Enter});
  EXPECT_EQ(r.texts<RoomLetter>()[2], "A");
}

TEST(NavigateMenu, TypedLettersFillTheCodeFromTheCursorInAlphabeticalOrderWithoutAClick) {
  ScreenRunner r;
  ready(r);
  // From cursor 2, K fills letter 2 and X letter 3, then the cursor wraps and Y and Z fill letters
  // 0 and 1. That gives Y Z K X with the cursor back at 2.
  r.resource<RoomSetup>().cursor = 2;
  for (KeyCode k : {KeyCode::KeyK, KeyCode::KeyX, KeyCode::KeyY, KeyCode::KeyZ}) {
    r.tap({k});
    EXPECT_EQ(r.clicks(), 0u);
  }
  EXPECT_EQ(r.texts<RoomLetter>(), (std::vector<std::string>{"Y", "Z", "K", "X"}));
  EXPECT_EQ(r.resource<RoomSetup>().cursor, 2);
  // Both keys go down in one frame and are taken by letter, not in the order listed: B goes to
  // letter 2 and Z to letter 3, which wraps the cursor to 0.
  r.tap({KeyCode::KeyZ, KeyCode::KeyB});
  EXPECT_EQ(r.texts<RoomLetter>(), (std::vector<std::string>{"Y", "Z", "B", "Z"}));
  EXPECT_EQ(r.resource<RoomSetup>().cursor, 0);
}

TEST(NavigateMenu, PracticeLastsOneEightyInPaintControlAndThreeHundredOtherwise) {
  struct Case {
    std::uint8_t mode;
    std::optional<float> duration;
    float length;
  };
  // The mode picks the length only when no duration was given at launch. A given one wins, as 60 s
  // does for mode 2.
  for (const Case c : {Case{0, {}, 180.0f}, Case{2, {}, 300.0f}, Case{2, 60.0f, 60.0f}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    LaunchOptions options;
    options.duration = c.duration;
    ScreenRunner r(options);
    ready(r);
    r.resource<RoomSetup>().mode = c.mode;
    // Three left-over events are put on the bus, so that the empty check below shows that starting
    // a match clears them.
    r.resource<net::EventBus>().local.resize(3);
    r.tap({KeyCode::Enter});
    EXPECT_EQ(r.clicks(), 1u);
    const MatchSetup& setup = r.resource<MatchSetup>();
    EXPECT_EQ(setup.length, c.length);
    EXPECT_EQ(setup.mode, c.mode);
    EXPECT_EQ(setup.slots.size(), 8u);
    EXPECT_TRUE(setup.slots[0].controller.is_local());
    EXPECT_TRUE(r.resource<net::EventBus>().local.empty());
    // The setup is complete in the frame of the press, but the state changes one step later, so
    // the match always starts from finished data.
    r.step();
    EXPECT_EQ(r.state(), AppState::Match);
  }
}

TEST(NavigateMenu, ModeButtonStepsTheMenuModeAndItsLabelFollowsInTheSameFrame) {
  ScreenRunner r;
  ready(r);
  EXPECT_EQ(r.texts<ModeLabel>(), (std::vector<std::string>{"Mode: Paint Control   >"}));
  set_focus(r, MODE);
  // Four presses go from mode 0 to mode 4, the last one, so the press after the label checks has
  // to wrap to 0.
  for (int i = 0; i < 4; ++i) r.tap({KeyCode::Enter});
  EXPECT_EQ(r.resource<RoomSetup>().mode, 4);
  EXPECT_EQ(r.texts<ModeLabel>(), (std::vector<std::string>{"Mode: Harvest   >"}));
  EXPECT_EQ(r.texts<ModeBlurb>(),
            (std::vector<std::string>{"KOs drop cores. Grab enemy cores to score, your own to "
                                      "deny."}));
  r.tap({KeyCode::Enter});
  EXPECT_EQ(r.resource<RoomSetup>().mode, 0);
}

TEST(NavigateMenu, JoinFillsTheLobbyEntryAndOpensTheRoomScreenState) {
  profile::Profile profile = profile::default_profile();
  // 800 xp is level 2, as checked on the lobby below. The level is worked out from the profile's
  // xp when joining.
  profile.xp = 800;
  profile.reforges = 2;
  ScreenRunner r({}, profile);
  ready(r);
  r.resource<RoomSetup>().mode = 3;
  set_focus(r, JOIN);
  r.tap({KeyCode::Enter});
  r.step();
  EXPECT_EQ(r.state(), AppState::Lobby);
  const net::Lobby& lobby = r.resource<net::Lobby>();
  ASSERT_TRUE(lobby.local_entry.has_value());
  EXPECT_EQ(lobby.level, 2u);
  EXPECT_EQ(lobby.reforges, 2u);
  EXPECT_EQ(lobby.chosen_mode, 3);
  // Back in the room leaves it: the entry goes and the menu returns.
  r.tap({KeyCode::Escape});
  r.step();
  EXPECT_EQ(r.state(), AppState::Menu);
  EXPECT_FALSE(r.resource<net::Lobby>().local_entry.has_value());
}

TEST(NavigateMenu, BackLeavesOptionsAndDoesNothingOnTheMainMenu) {
  LaunchOptions options;
  options.options = true;
  ScreenRunner r(options);
  ready(r);
  r.tap({KeyCode::Escape});
  EXPECT_EQ(r.clicks(), 1u);
  r.step();
  EXPECT_EQ(r.state(), AppState::Menu);
  EXPECT_EQ(r.focus(), PRACTICE) << "entering the menu focuses Practice vs Bots";
  // With a pad connected, both ways of going back are tried on the main menu, and neither may
  // click or change the state.
  r.connect_pad();
  r.tap({KeyCode::Escape});
  EXPECT_EQ(r.clicks(), 0u);
  r.pad_button(GamepadButton::East, true);
  r.step(2);
  EXPECT_EQ(r.clicks(), 0u);
  EXPECT_EQ(r.state(), AppState::Menu);
}

class PausedMatch : public ::testing::Test {
 protected:
  // Both helpers are static because they run in the constructor's initialiser list, before the
  // runner exists.
  static LaunchOptions paused_practice() {
    LaunchOptions options;
    options.practice = true;
    options.paused = true;
    return options;
  }
  static profile::Profile on_loadout(std::uint64_t active) {
    profile::Profile profile = profile::default_profile();
    profile.active = active;
    return profile;
  }
  // The default argument is what lets the test framework create the fixture without arguments.
  // Loadout 3 is the last usable one, so the overlay's first change has to wrap.
  explicit PausedMatch(std::uint64_t active = 3) : r(paused_practice(), on_loadout(active)) {
    r.step(3);
  }
  ScreenRunner r;
};

TEST_F(PausedMatch, TheOverlayOpensOnResumeAndItsRowsAct) {
  ASSERT_EQ(r.state(), AppState::Match);
  EXPECT_EQ(r.count<PauseMenu>(), 1u);
  EXPECT_EQ(r.focus(), 0);
  // Four usable loadouts at level 1: from 3 the next is 0.
  set_focus(r, 1);
  r.tap({KeyCode::Enter});
  EXPECT_EQ(r.resource<profile::Profile>().active, 0u);
  // The profile changes in the frame of the press, and the loadout label is read one frame later.
  r.step();
  EXPECT_EQ(r.texts<LoadoutLabel>(), (std::vector<std::string>{"Loadout: Vanguard   >"}));
  set_focus(r, 2);
  r.tap({KeyCode::Enter});
  // One press raises the look speed from 1.0 by a quarter, and the row's text shows it as a
  // percentage in the same frame.
  EXPECT_EQ(r.resource<profile::Profile>().controls.look, 1.25f);
  EXPECT_EQ(r.texts<OptionLabel>()[0], "Look Speed: 125%");
}

TEST_F(PausedMatch, ResumeWithTheFireButtonDoesNotFireInThatFrame) {
  const glm::vec2 resume = r.centre(*r.button(0));
  // The pointer button is also the fire button, so one press both resumes and would shoot. The
  // frame that resumes has to swallow it.
  r.pointer(resume, true);
  r.step();
  EXPECT_FALSE(r.resource<Paused>().value);
  EXPECT_EQ(r.clicks(), 1u);
  EXPECT_FALSE(local_intent(r).fire);
  r.step();
  // The overlay is gone one frame after the resume, not in the same frame.
  EXPECT_EQ(r.count<PauseMenu>(), 0u);
  EXPECT_TRUE(local_intent(r).fire) << "the held button fires from the next frame on";
}

TEST_F(PausedMatch, ResumeWithTheJumpButtonDoesNotJumpInThatFrame) {
  r.connect_pad();
  r.step();
  // South confirms the focused Resume row and is also the jump button, so it has the same conflict
  // as the mouse button has with firing.
  r.pad_button(GamepadButton::South, true);
  r.step();
  EXPECT_FALSE(r.resource<Paused>().value);
  EXPECT_FALSE(local_intent(r).jump);
  r.step();
  EXPECT_TRUE(local_intent(r).jump);
}

TEST_F(PausedMatch, TheEastButtonResumesAndNavigationClicksWithNoButtonOnScreen) {
  r.connect_pad();
  r.step();
  r.pad_button(GamepadButton::East, true);
  r.step();
  EXPECT_FALSE(r.resource<Paused>().value);
  // The pad button is released first, so the clicks counted below can only come from the
  // navigation input.
  r.pad_button(GamepadButton::East, false);
  r.step();
  EXPECT_EQ(r.count<MenuButton>(), 0u);
  // With no button to move to, Tab and the D-pad still click once each, because the click belongs
  // to the input and not to a change of focus.
  r.tap({KeyCode::Tab});
  EXPECT_EQ(r.clicks(), 1u);
  r.pad_button(GamepadButton::DPadUp, true);
  r.step();
  EXPECT_EQ(r.clicks(), 1u);
}

TEST(PauseOverlay, EscapeThenEnterResumesWithThePointerRestingOnAnOptionRow) {
  LaunchOptions options;
  options.practice = true;
  ScreenRunner r(options);
  r.step(3);
  ASSERT_EQ(r.state(), AppState::Match);
  // Where the overlay's Look Speed row (order 2) will be, the pointer rests during play.
  r.tap({KeyCode::Escape});
  ASSERT_TRUE(r.resource<Paused>().value);
  r.step();
  // The overlay is opened once just to measure where the row lies, then closed again, so that the
  // pointer can be put there during play.
  const glm::vec2 look_speed = r.centre(*r.button(2));
  r.tap({KeyCode::Escape});
  ASSERT_FALSE(r.resource<Paused>().value);
  r.send(eng::CursorMoved{look_speed});
  r.step(2);

  r.tap({KeyCode::Escape});
  // The overlay's buttons now appear under a resting pointer. Hover must stay disarmed, or the
  // focus would jump from Resume to the row with order 2.
  r.step();
  ASSERT_EQ(r.count<PauseMenu>(), 1u);
  EXPECT_EQ(r.focus(), 0);
  r.tap({KeyCode::Enter});
  EXPECT_FALSE(r.resource<Paused>().value);
  // An unchanged speed of 1.0 proves that Enter went to Resume. On the hovered row it would have
  // become 1.25.
  EXPECT_EQ(r.resource<profile::Profile>().controls.look, 1.0f);

  // Once the pointer moves, hover takes the focus as before.
  r.tap({KeyCode::Escape});
  r.step();
  // Two pixels are enough to count as a move, and the pointer is still on the same row.
  r.send(eng::CursorMoved{look_speed + glm::vec2{2.0f, 0.0f}});
  r.step();
  EXPECT_EQ(r.focus(), 2);
}

TEST_F(PausedMatch, LeaveMatchReturnsToTheMenuUnpaused) {
  set_focus(r, 6);
  r.tap({KeyCode::Enter});
  // The pause ends in the frame of the press, before the state changes, so the menu is never
  // entered while still paused.
  EXPECT_FALSE(r.resource<Paused>().value);
  r.step();
  EXPECT_EQ(r.state(), AppState::Menu);
  EXPECT_EQ(r.count<PauseMenu>(), 0u);
}

}  // namespace
}  // namespace quillmere::ui
