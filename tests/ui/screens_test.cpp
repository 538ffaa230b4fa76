// The screens as the game builds them: the main menu's tree and layout at the design size, the
// options screen, the pause overlay's toggle, and the texts the pieces compute.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "eng/ecs/hierarchy.hpp"
#include "eng/ui/node.hpp"
#include "input/input_device.hpp"
#include "profile/progression.hpp"
#include "shared/paused.hpp"
#include "shared/touch_controls.hpp"
#include "support/screen_runner.hpp"
#include "ui/main_menu.hpp"
#include "ui/options_list.hpp"
#include "ui/palette.hpp"
#include "ui/pause_systems.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

using eng::KeyCode;
using testing::ScreenRunner;

// One line per node of the tree under `e`: depth, rect in window pixels, text or button order.
void dump_tree(eng::World& world, eng::Entity e, int depth, std::ostream& out) {
  // Each part of the line is optional: a node without a computed rect, a button or a text just
  // leaves that part out, so plain containers still print.
  const eng::ComputedNode* node = world.get<eng::ComputedNode>(e);
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
  if (node != nullptr) {
    out << "[" << node->position.x << ", " << node->position.y << " " << node->size.x << " x "
        << node->size.y << "]";
  }
  // The cast makes the order print as a number, since a byte-sized integer would go to the stream
  // as a character.
  if (const MenuButton* b = world.get<MenuButton>(e)) out << " button " << int(b->order);
  if (const eng::Text* t = world.get<eng::Text>(e)) out << " \"" << t->value << "\"";
  out << "\n";
  // An entity without children gives null here, which ends the recursion. Each level adds two
  // spaces, so depth 3 is indented by 6.
  if (const std::vector<eng::Entity>* children = world.children_of(e))
    for (eng::Entity c : *children) dump_tree(world, c, depth + 1, out);
}

// Empty when there is no menu root and also when there are several, so a value means that exactly
// one menu screen is up.
std::optional<eng::Entity> single_root(ScreenRunner& r) {
  eng::Query<eng::With<MenuRoot>> roots(r.world(), {});
  if (const auto root = roots.single()) return std::get<0>(*root);
  return std::nullopt;
}

TEST(MainMenu, LaidOutAtTheDesignSizeItFitsTheWindowHeight) {
  ScreenRunner r;
  r.step(2);
  ASSERT_EQ(r.state(), AppState::Menu);
  const std::optional<eng::Entity> root = single_root(r);
  ASSERT_TRUE(root);
  std::ostringstream dump;
  // The tree is printed before the layout checks, so a failure comes with the rect of every node.
  dump_tree(r.world(), *root, 0, dump);
  std::cout << "main menu at 1280 x 720:\n" << dump.str();

  const eng::Entity panel = r.world().children_of(*root)->front();
  const eng::PixelRect p = r.rect(panel);
  EXPECT_EQ(p.min.x, 48.0f) << "48 px from the left edge";
  EXPECT_GE(p.min.y, 0.0f);
  EXPECT_LE(p.max.y, 720.0f);
  // The gap above the panel has to equal the gap below it, to within a pixel. A panel from 20 to
  // 700 has 20 on both sides.
  EXPECT_NEAR(p.min.y, 720.0f - p.max.y, 1.0f) << "vertically centred";
  // A child can overflow a panel that itself fits, so each descendant's top and bottom are checked
  // against the panel's.
  for (eng::Entity e : r.world().descendants_breadth_first(panel)) {
    const eng::PixelRect n = r.rect(e);
    EXPECT_GE(n.min.y, p.min.y);
    EXPECT_LE(n.max.y, p.max.y);
  }
  EXPECT_EQ(r.count<MenuButton>(), 13u);
  // The main menu opens with the focus on button 1, unlike the options and room screens, which
  // open on 0.
  EXPECT_EQ(r.focus(), 1);
  EXPECT_EQ(r.texts<RoomLetter>(), (std::vector<std::string>{"P", "L", "A", "Y"}));
  EXPECT_EQ(r.texts<ModeBlurb>(),
            (std::vector<std::string>{"Most floor painted at the buzzer wins."}));
}

// The menu is torn down on the way to the options and built again on the way back, so its texts
// have to come from resources that outlive the screen.
TEST(MainMenu, ACodeAndModeChangedBeforeOptionsAreThereAfterComingBack) {
  ScreenRunner r;
  r.step(2);
  // Typing a letter replaces the first one of the code, so PLAY becomes QLAY.
  r.tap({KeyCode::KeyQ});
  r.resource<RoomSetup>().mode = 3;
  // Moves the focus straight to button 12, which opens the options, so Enter activates it without
  // walking through the menu.
  r.resource<MenuFocus>().order = 12;
  r.tap({KeyCode::Enter});
  r.step();
  ASSERT_EQ(r.state(), AppState::Options);
  r.tap({KeyCode::Escape});
  r.step();
  ASSERT_EQ(r.state(), AppState::Menu);
  EXPECT_EQ(r.texts<RoomLetter>(), (std::vector<std::string>{"Q", "L", "A", "Y"}));
  EXPECT_EQ(r.texts<ModeLabel>(), (std::vector<std::string>{"Mode: Hotspot   >"}));
  // A leftover options root would make two, and single_root would then return nothing.
  EXPECT_EQ(single_root(r).has_value(), true) << "the options screen went with its state";
}

TEST(OptionsScreen, FourRowsWithoutTheLoadoutRowBackAtFourAndTheDevicesHelp) {
  LaunchOptions options;
  options.options = true;
  ScreenRunner r(options);
  // Set before the first frame, so the screen is built with the touch help from the start.
  r.resource<input::InputDevice>() = input::InputDevice::Touch;
  r.step(2);
  ASSERT_EQ(r.state(), AppState::Options);
  EXPECT_EQ(r.focus(), 0);
  // The loadout row belongs to the pause overlay, so no label of that kind may appear when the
  // options are opened from the menu.
  EXPECT_EQ(r.count<LoadoutLabel>(), 0u);
  EXPECT_EQ(r.texts<OptionLabel>(),
            (std::vector<std::string>{"Look Speed: 100%", "Invert Look: Off", "Aim Assist: On",
                                      "Bot Difficulty: Regular"}));
  // The four option rows take orders 0 to 3, which puts the back button at 4.
  const std::optional<eng::Entity> back = r.button(4);
  ASSERT_TRUE(back);
  EXPECT_EQ(r.world().get<MenuButton>(*back)->action, MenuAction::GoBack);
  bool touch_help = false;
  eng::Query<const eng::Text&> texts(r.world(), {});
  // rfind with position 0 can match only at the start, so this tests for a prefix: a text that
  // mentions TOUCH further on does not count.
  for (auto [entity, text] : texts) touch_help = touch_help || text.value.rfind("TOUCH\n", 0) == 0;
  EXPECT_TRUE(touch_help);
  // The difficulty row cycles and its label follows.
  r.resource<MenuFocus>().order = 3;
  // The row starts at Regular, so four taps go once round the cycle, with Recruit following Elite,
  // and end where they began.
  for (const char* name : {"Veteran", "Elite", "Recruit", "Regular"}) {
    r.tap({KeyCode::Enter});
    EXPECT_EQ(r.texts<OptionLabel>()[3], std::string("Bot Difficulty: ") + name);
  }
}

// Works on Controls values directly, without a screen: the action changes the setting and the
// label is computed from it.
TEST(ApplyOptionAction, LookSpeedStepsWrapAndOffStepSpeedsRestart) {
  profile::Controls controls;
  std::vector<float> seen;
  // There are seven speeds, from 0.5 to 2.0 in steps of 0.25. Starting at 1.0, the fifth step
  // wraps from 2.0 to 0.5 and the eighth gives 1.25 for the second time.
  for (int i = 0; i < 8; ++i) {
    apply_option_action(controls, OptionKind::LookSpeed);
    seen.push_back(controls.look);
  }
  // Exact comparison is fine here, because multiples of 0.25 have exact float values.
  EXPECT_EQ(seen, (std::vector<float>{1.25f, 1.5f, 1.75f, 2.0f, 0.5f, 0.75f, 1.0f, 1.25f}));
  EXPECT_EQ(option_label(profile::Controls{0.75f}, OptionKind::LookSpeed), "Look Speed: 75%");
  EXPECT_EQ(option_label(profile::Controls{2.0f}, OptionKind::LookSpeed), "Look Speed: 200%");
  // 1.005 is close enough to count as the step 1.0 and moves on to 1.25. 1.02 and 1.1 match no
  // step, so they restart at the slowest, 0.5.
  for (const auto& [from, to] :
       {std::pair{1.005f, 1.25f}, std::pair{1.02f, 0.5f}, std::pair{1.1f, 0.5f}}) {
    profile::Controls c;
    c.look = from;
    apply_option_action(c, OptionKind::LookSpeed);
    EXPECT_EQ(c.look, to) << from;
  }
  // Fresh controls have look inversion off and aim assist on, so one action on each must flip
  // both, in opposite directions.
  profile::Controls flags;
  apply_option_action(flags, OptionKind::InvertLook);
  apply_option_action(flags, OptionKind::AimAssist);
  EXPECT_EQ(option_label(flags, OptionKind::InvertLook), "Invert Look: On");
  EXPECT_EQ(option_label(flags, OptionKind::AimAssist), "Aim Assist: Off");
}

TEST(LoadoutSummaryTexts, ReforgeMarkPointsAndProgress) {
  struct Case {
    const char* name;
    std::uint32_t level;
    // Experience on top of what the level itself needs. With 230 of the 920 between levels 2 and
    // 3, the progress is 230 / 920 = 25 percent.
    std::uint32_t extra_xp;
    std::uint32_t reforges;
    // The header shows the points earned less those spent. Level 12 has earned 68, so 63 spent
    // leaves "5 pts", and 68 spent drops the points part but keeps the space after the level.
    std::uint32_t spent;
    std::string header;
    float progress;
  };
  // Up to three Reforges are drawn as that many diamonds. From four on, a single diamond with a
  // times sign and the count stands for them, so the mark grows no further than its digits.
  const Case cases[] = {
      {"level 12 with 5 points", 12, 0, 0, 63, "LOADOUTS & ARMORY   -   Level 12    -   5 pts",
       0.0f},
      {"every point spent shows no points text", 12, 0, 0, 68, "LOADOUTS & ARMORY   -   Level 12 ",
       0.0f},
      {"three Reforges: three diamonds", 1, 0, 3, 0,
       "LOADOUTS & ARMORY   -   Level 1 \u25C6\u25C6\u25C6   -   2 pts", 0.0f},
      {"four Reforges: diamond, times and the count", 1, 0, 4, 0,
       "LOADOUTS & ARMORY   -   Level 1 \u25C6\u00D74   -   2 pts", 0.0f},
      // Level 2 to 3 takes 920 experience.
      {"a quarter of the way", 2, 230, 0, 8, "LOADOUTS & ARMORY   -   Level 2 ", 25.0f},
      {"the top level fills the track", 55, 0, 0, 326, "LOADOUTS & ARMORY   -   Level 55 ", 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile::Profile p = profile::default_profile();
    p.xp = static_cast<std::uint32_t>(profile::xp_for_level(c.level)) + c.extra_xp;
    p.reforges = c.reforges;
    p.spent = c.spent;
    const LoadoutSummary s = loadout_summary_texts(p);
    EXPECT_EQ(s.header, c.header);
    EXPECT_FLOAT_EQ(s.progress_percent, c.progress);
  }
  const LoadoutSummary s = loadout_summary_texts(profile::default_profile());
  EXPECT_EQ(s.loadout_line, "Vanguard:  Spitfire  |  Splash Grenade");
  EXPECT_EQ(s.special_line, "Aegis Shell");
}

// The loadout summary's header keeps to one line inside its button, shrinking no further than
// its floor, for a new player, a mid-level one and the longest header a profile can give, at
// every UI scale (text and button scale together, the glyphs' advances need not). On the main
// menu and the room screen as laid out at the design size.
TEST(LoadoutSummary, TheHeaderFitsItsButtonAtEveryScale) {
  struct Case {
    const char* name;
    std::uint32_t level;
    std::uint32_t reforges;
    // Sets the length of the points text: level 12 has 68 points, so spending 3 leaves 65, and
    // level 54 has 320, so spending 20 leaves 300.
    std::uint32_t spent;
  };
  const Case cases[] = {
      {"a new player", 1, 0, 0},
      {"level 12 with 65 points", 12, 0, 3},
      {"level 20 with 116 points", 20, 0, 0},
      {"level 55 with 326 points", 55, 0, 0},
      {"level 54, twelve Reforges and 300 points", 54, 12, 20},
  };
  // Button orders of the loadout summary, which is the twelfth button of the main menu and the
  // third of the room screen.
  constexpr std::uint8_t MENU_SUMMARY = 11, ROOM_SUMMARY = 2;
  const float floor = SUMMARY_HEADER_SIZE * LABEL_FLOOR;
  // The width left for the text once the focus ring is taken off both sides of the button.
  const float inside = SUMMARY_WIDTH - 2.0f * FOCUS_RING_WIDTH;
  for (const Case& c : cases) {
    profile::Profile p = profile::default_profile();
    p.xp = static_cast<std::uint32_t>(profile::xp_for_level(c.level));
    p.reforges = c.reforges;
    p.spent = c.spent;
    // Computed once per profile and used as the reference for both screens, so they must show the
    // same, uncut header.
    const std::string header = loadout_summary_texts(p).header;
    for (const bool room : {false, true}) {
      LaunchOptions options;
      if (room) options.room = "ABCD";
      ScreenRunner r(options, p);
      r.step(2);
      SCOPED_TRACE(std::string(c.name) + (room ? ", room" : ", menu"));
      const std::optional<eng::Entity> button = r.button(room ? ROOM_SUMMARY : MENU_SUMMARY);
      ASSERT_TRUE(button);
      const eng::Entity text = r.world().children_of(*button)->front();
      ASSERT_EQ(r.world().get<eng::Text>(text)->value, header);
      EXPECT_EQ(r.world().get<eng::TextLayout>(text)->justify, eng::Justify::Center);
      const eng::ComputedNode& node = *r.world().get<eng::ComputedNode>(text);
      // One line is LINE_HEIGHT times the font size high, so these two bounds keep the size chosen
      // by the fitting between the floor and the full size. The 0.01 absorbs rounding.
      EXPECT_GE(node.size.y, eng::LINE_HEIGHT * floor - 0.01f);
      EXPECT_LE(node.size.y, eng::LINE_HEIGHT * SUMMARY_HEADER_SIZE + 0.01f);
      const eng::ComputedNode& box = *r.world().get<eng::ComputedNode>(*button);
      const float drawn = r.world().get<eng::TextLayoutInfo>(text)->size.x;
      // The text is centred in its node, so its edges follow from the drawn width. A node at x
      // 100, 300 wide, with 200 of text, draws from 150 to 350, and those edges must lie within
      // the button.
      EXPECT_GE(node.position.x + (node.size.x - drawn) / 2.0f, box.position.x);
      EXPECT_LE(node.position.x + (node.size.x + drawn) / 2.0f, box.position.x + box.size.x);

      eng::FontStore& fonts = *r.world().resource_mut<eng::FontStore>();
      // Calls the fitting directly with the size, the floor and the width scaled alike, which
      // covers smaller windows without building a screen for each. Getting the same string back
      // means that nothing was cut.
      for (const float scale : {1.0f, 0.75f, 2.0f / 3.0f, 0.5f}) {
        const eng::FittedText fitted =
            eng::fit_text(fonts, eng::FontId{}, SUMMARY_HEADER_SIZE * scale, floor * scale, header,
                          inside * scale);
        EXPECT_EQ(fitted.text, header) << "scale " << scale;
      }
    }
  }
}

// A loadout name far longer than any box is cut with "…" where it is shown, on one line inside
// its button, while the profile and the label's text keep it whole.
TEST(LongLoadoutName, IsCutInsideEveryButtonThatShowsIt) {
  std::string name;
  while (name.size() < 500) name += "Midnight Harbour Raiders of the Eastern Stairs ";
  // The phrase is 47 characters long, so the loop stops at 11 copies, or 517, and this trims the
  // name to exactly 500.
  name.resize(500);
  profile::Profile p = profile::default_profile();
  p.loadouts[0].name = name;
  struct Case {
    const char* name;
    LaunchOptions options;
    std::uint8_t button;
    // The main menu's summary shows its loadout line as the third child, after other content. In
    // the other two buttons the label is the first child.
    std::size_t label;  // child of the button
  };
  LaunchOptions paused;
  // The overlay lies over a match, so it takes both flags to open it: practice starts the match
  // and paused shows the overlay.
  paused.practice = true;
  paused.paused = true;
  LaunchOptions armory;
  armory.armory = true;
  const Case cases[] = {
      {"main menu summary", {}, 11, 2},
      {"pause overlay loadout row", paused, 1, 0},
      {"Armory loadout row", armory, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRunner r(c.options, p);
    r.step(3);
    const std::optional<eng::Entity> button = r.button(c.button);
    ASSERT_TRUE(button);
    const eng::Entity text = r.world().children_of(*button)->at(c.label);
    // The text component still holds the full name. The cut shows only in the laid-out glyphs, so
    // the label can be fitted again from the whole string.
    EXPECT_NE(r.world().get<eng::Text>(text)->value.find(name), std::string::npos);
    EXPECT_EQ(r.resource<profile::Profile>().loadouts[0].name, name);
    const eng::ComputedNode& node = *r.world().get<eng::ComputedNode>(text);
    const eng::PixelRect box = r.rect(*button);
    const eng::TextLayoutInfo& info = *r.world().get<eng::TextLayoutInfo>(text);
    // Measured against the font size in use after any shrinking, so a wrapped second line would
    // exceed it.
    EXPECT_LE(info.size.y, eng::LINE_HEIGHT * r.world().get<eng::TextFont>(text)->size + 0.01f);
    // An empty layout would pass the loop below without checking anything.
    ASSERT_FALSE(info.glyphs.empty());
    for (const eng::PlacedGlyph& g : info.glyphs) {
      // Glyph positions are relative to their text node, so the node's position is added before
      // comparing with the button's window rect.
      EXPECT_GE(node.position.x + g.position.x, box.min.x);
      EXPECT_LE(node.position.x + g.position.x + g.size.x, box.max.x);
    }
  }
}

// Starts each test in a running practice match with the overlay closed.
class PauseToggle : public ::testing::Test {
 protected:
  PauseToggle() : r(practice()) { r.step(2); }
  static LaunchOptions practice() {
    LaunchOptions options;
    options.practice = true;
    return options;
  }
  bool paused() { return r.resource<Paused>().value; }
  ScreenRunner r;
};

TEST_F(PauseToggle, EscapeOpensOnResumeAndClosesAgain) {
  ASSERT_EQ(r.state(), AppState::Match);
  EXPECT_EQ(r.count<PauseMenu>(), 0u);
  // The second round shows that closing leaves nothing behind that would stop the overlay from
  // opening properly again.
  for (int round = 0; round < 2; ++round) {
    // Moves the focus away first, so finding it on 0 proves that opening the overlay reset it.
    r.resource<MenuFocus>().order = 4;
    r.tap({KeyCode::Escape});
    EXPECT_TRUE(paused());
    EXPECT_EQ(r.focus(), 0) << "Resume has the focus";
    // The flag flips during the tap, but the overlay's entities are checked a frame later, both
    // when it opens and when it closes.
    r.step();
    EXPECT_EQ(r.count<PauseMenu>(), 1u);
    EXPECT_EQ(r.texts<LoadoutLabel>(), (std::vector<std::string>{"Loadout: Vanguard   >"}));
    r.tap({KeyCode::Escape});
    EXPECT_FALSE(paused());
    r.step();
    EXPECT_EQ(r.count<PauseMenu>(), 0u);
  }
}

TEST_F(PauseToggle, EscapeWithStartTogglesOnceAndATouchRequestWaitsForTheNextFrame) {
  r.connect_pad();
  r.step();
  // Both keys go down in the same frame. Toggling once for each would cancel out and leave the
  // match running.
  r.key(KeyCode::Escape, true);
  r.pad_button(eng::GamepadButton::Start, true);
  r.step();
  EXPECT_TRUE(paused());
  // Letting go of the keys must not count as another toggle.
  r.key(KeyCode::Escape, false);
  r.pad_button(eng::GamepadButton::Start, false);
  r.step();
  EXPECT_TRUE(paused());
  // A touch request raised in a frame whose Escape toggles stays for the next frame.
  r.resource<TouchControls>().pause_tap = true;
  // Escape closes the pause here. Had the touch request been handled in the same frame, it would
  // have reopened it at once, and had it been dropped, the tap would be lost.
  r.tap({KeyCode::Escape});
  EXPECT_FALSE(paused());
  EXPECT_TRUE(r.resource<TouchControls>().pause_tap);
  r.step();
  EXPECT_TRUE(paused());
  EXPECT_FALSE(r.resource<TouchControls>().pause_tap);
}

// Steps once instead of the usual two, so an overlay that came a frame late would fail.
TEST(PauseOverlay, AMatchStartedPausedShowsItOnItsFirstFrame) {
  LaunchOptions options;
  options.practice = true;
  options.paused = true;
  ScreenRunner r(options);
  r.step();
  ASSERT_EQ(r.state(), AppState::Match);
  EXPECT_EQ(r.count<PauseMenu>(), 1u);
  EXPECT_EQ(r.count<MenuButton>(), 7u);
}

}  // namespace
}  // namespace quillmere::ui
