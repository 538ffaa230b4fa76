// The Armory screen as the game runs it: the trees each view builds on profile fixtures, the
// screen's own back and page inputs, the focus preview and clamp, the room refresh, and entry
// with a stored active index past the list.
#include "armory_screen/armory_screen.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "armory/armory_state.hpp"
#include "armory_screen/armory_look.hpp"
#include "armory_screen/reforge_view.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text_fit.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/progression.hpp"
#include "shared/lobby.hpp"
#include "support/screen_runner.hpp"

namespace quillmere::armory_screen {
namespace {

using armory::ArmoryAction;
using armory::ArmoryState;
using armory::ArmoryView;
using testing::ScreenRunner;

struct Shown {
  std::string text;
  eng::Color colour;
};

// Channels may differ by rounding, but the colour space must match exactly, so equal numbers in
// two spaces count as different colours.
bool same_colour(const eng::Color& a, const eng::Color& b) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a.value[i] - b.value[i]) > 1e-6f) return false;
  return a.space == b.space;
}

// Sets only the experience and the Reforge count. Tokens, loadouts and owned items stay as
// default_profile leaves them, so a test that needs others changes the result before it builds the
// screen.
profile::Profile at_level(std::uint32_t level, std::uint32_t reforges = 0) {
  profile::Profile p = profile::default_profile();
  p.xp = static_cast<std::uint32_t>(profile::xp_for_level(level));
  p.reforges = reforges;
  return p;
}

// Without a name the Armory opens on Loadouts; the tests pass "pick", "upgrades" or "reforge" to
// start on another view.
LaunchOptions armory_view(std::optional<std::string> view = {}) {
  LaunchOptions o;
  o.armory = true;
  o.armory_view = std::move(view);
  return o;
}

// The game from start-up straight into the Armory, with the tree built.
class Armory {
 public:
  // Runs three frames before returning, so a test can read the state, the focus and the tree at
  // once without stepping first.
  explicit Armory(profile::Profile profile, LaunchOptions options = armory_view())
      : runner(std::move(options), std::move(profile)) {
    runner.step(3);
  }

  ArmoryState& state() { return runner.resource<ArmoryState>(); }
  profile::Profile& profile() { return runner.resource<profile::Profile>(); }

  // Writes the action the way a pressed button would leave it and runs the one frame that handles
  // it. The focus is not moved. What value means depends on the kind: a loadout row for
  // PlayLoadout, a slot for OpenSlot, a page for PageUpgrades.
  void press(ArmoryAction kind, std::uint8_t value = 0) {
    state().pending_action = static_cast<std::uint8_t>(kind);
    state().pending_arg = value;
    runner.step();
  }

  // Empty when no Armory tree exists, as after leaving for the menu. With several roots the last
  // one found wins, so a test that cares about leftovers checks root_count as well.
  std::optional<eng::Entity> root() {
    eng::Query<eng::With<ArmoryRoot>> roots(runner.world(), {});
    std::optional<eng::Entity> found;
    for (auto [entity] : roots) found = entity;
    return found;
  }
  std::size_t root_count() { return eng::Query<eng::With<ArmoryRoot>>(runner.world(), {}).count(); }

  // Every text of the tree in spawn order.
  std::vector<Shown> shown() {
    // The walk is depth first from the root, so a heading comes before the texts spawned after it
    // and slice can compare neighbours. Without a root the list is empty.
    std::vector<Shown> out;
    if (const auto r = root()) collect(*r, out);
    return out;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Shown& s : shown()) out.push_back(s.text);
    return out;
  }
  bool shows(const std::string& text) {
    const std::vector<std::string> all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // Returns the colour of the first match in tree order, so a text that appears twice is judged by
  // its first node. A missing text fails the test but lets it run on with a default colour.
  eng::Color colour_of(const std::string& text) {
    for (const Shown& s : shown())
      if (s.text == text) return s.colour;
    ADD_FAILURE() << "no text " << text;
    return {};
  }
  // The Armory buttons by focus order: (kind, value).
  std::vector<std::pair<ArmoryAction, std::uint8_t>> buttons() {
    // The focus order is the first tuple member, so the plain sort below puts the buttons in focus
    // order, whatever order the query visits them in.
    std::vector<std::tuple<std::uint8_t, ArmoryAction, std::uint8_t>> by_order;
    eng::Query<const ui::MenuButton&> q(runner.world(), {});
    for (auto [entity, b] : q)
      by_order.emplace_back(b.order, static_cast<ArmoryAction>(b.argument.first),
                            b.argument.second);
    std::sort(by_order.begin(), by_order.end());
    std::vector<std::pair<ArmoryAction, std::uint8_t>> out;
    for (std::size_t i = 0; i < by_order.size(); ++i) {
      // Checked in the helper, so every test that asks for buttons also fails on a gap or a
      // duplicate in the focus orders.
      EXPECT_EQ(std::get<0>(by_order[i]), i) << "focus orders run 0, 1, 2 ...";
      out.emplace_back(std::get<1>(by_order[i]), std::get<2>(by_order[i]));
    }
    return out;
  }
  // Keeps the focus order of buttons() and runs its check on the whole view, not just on the
  // buttons of this kind.
  std::vector<std::pair<ArmoryAction, std::uint8_t>> buttons_of(ArmoryAction kind) {
    std::vector<std::pair<ArmoryAction, std::uint8_t>> out;
    for (const auto& b : buttons())
      if (b.first == kind) out.push_back(b);
    return out;
  }

  ScreenRunner runner;

 private:
  // Adds the node's own text before its children's, which gives the parent-first order the tests
  // rely on. A node with a Text must also have a TextColor, since that pointer is followed without
  // a check.
  void collect(eng::Entity e, std::vector<Shown>& out) {
    eng::World& w = runner.world();
    if (const eng::Text* t = w.get<eng::Text>(e))
      out.push_back(Shown{t->value, w.get<eng::TextColor>(e)->color});
    if (const std::vector<eng::Entity>* children = w.children_of(e))
      for (eng::Entity c : *children) collect(c, out);
  }
};

// Gives up to count texts starting at the first exact match of from. Near the end of the list the
// result is shorter, so a caller compares the whole vector or asserts the size before it indexes.
std::vector<std::string> slice(const std::vector<std::string>& all, const std::string& from,
                               std::size_t count) {
  const auto at = std::find(all.begin(), all.end(), from);
  EXPECT_NE(at, all.end()) << from;
  // Ends here after the failure above, so that a missing text gives an empty list and the caller's
  // own comparison reports the rest.
  if (at == all.end()) return {};
  return {at, at + static_cast<std::ptrdiff_t>(
                       std::min<std::size_t>(count, static_cast<std::size_t>(all.end() - at)))};
}

// Fixes the layout of a new profile: which texts stand next to each other, which colours mark the
// active row, and in which order the focus passes through the buttons.
TEST(ArmoryLoadouts, AtLevelOneListsFourRowsWithTheNextSlotAt25AndFocusesTheActiveRow) {
  Armory a(at_level(1));
  EXPECT_EQ(a.state().view, ArmoryView::Loadouts);
  EXPECT_EQ(a.runner.focus(), 0);
  const std::vector<std::string> texts = a.texts();
  EXPECT_EQ(slice(texts, "LOADOUTS", 3),
            (std::vector<std::string>{"LOADOUTS", "Level 1     -   0 / 800 XP", "2 points"}));
  // Each row gives two texts, the loadout's name and a weapon such as Spitfire, so four rows and
  // the two lines about further slots make ten.
  EXPECT_EQ(slice(texts, "Vanguard   (playing)", 10),
            (std::vector<std::string>{"Vanguard   (playing)", "Spitfire", "Skirmisher", "Wasp",
                                      "Longwatch", "Longshot", "Breaker", "Broadside",
                                      "Next loadout slot at level 25",
                                      "Reforging adds a slot, up to 10."}));
  EXPECT_TRUE(same_colour(a.colour_of("Vanguard   (playing)"), TEAL));
  EXPECT_TRUE(same_colour(a.colour_of("Skirmisher"), NEAR_WHITE));
  EXPECT_TRUE(a.shows("A ready-made loadout. You can change it at level 5."));
  EXPECT_TRUE(a.shows("Reforge at level 55"));
  EXPECT_TRUE(a.shows("Click a loadout to play it, or a slot to change it   Esc  Back"));
  // Four rows, six slots, the Reforge button, then "< Back".
  const auto buttons = a.buttons();
  // Four rows, six slots, Reforge and Back make 4 + 6 + 1 + 1 = 12. This is an ASSERT because the
  // checks below index up to 11.
  ASSERT_EQ(buttons.size(), 12u);
  for (std::uint8_t i = 0; i < 4; ++i)
    EXPECT_EQ(buttons[i], std::make_pair(ArmoryAction::PlayLoadout, i));
  // The slots follow the rows directly, so slot j has the focus order 4 + j while its value starts
  // again at 0.
  for (std::uint8_t j = 0; j < 6; ++j)
    EXPECT_EQ(buttons[4 + j], std::make_pair(ArmoryAction::OpenSlot, j));
  EXPECT_EQ(buttons[10].first, ArmoryAction::OpenReforge);
  EXPECT_EQ(buttons[11].first, ArmoryAction::Back);
}

// At level 12 the loadout in row 2 is still locked, since it opens at level 15. The second pass
// keeps the level and adds one Reforge, which lifts the lock, so the difference comes from the
// count alone.
TEST(ArmoryLoadouts, APreviewedReadyMadeLoadoutIsLockedBelowItsLevelUntilTheFirstReforge) {
  for (const std::uint32_t reforges : {0u, 1u}) {
    SCOPED_TRACE(reforges);
    Armory a(at_level(12, reforges));
    // Moving the focus onto row 2 shows it without playing it.
    a.runner.resource<ui::MenuFocus>().order = 2;
    // The screen compares the focus with its selection during a frame, so the preview shows only
    // after this step. The profile's active loadout must stay 0.
    a.runner.step();
    EXPECT_EQ(a.state().selected_loadout, 2u);
    EXPECT_EQ(a.profile().active, 0u);
    const std::string name = a.profile().loadouts[2].name;
    EXPECT_TRUE(same_colour(a.colour_of(name), GOLD));
    const std::string primary(
        catalogue::primary_def(profile::active_loadout_items(a.profile(), 2).primary).name);
    const std::vector<std::string> texts = a.texts();
    if (reforges == 0) {
      EXPECT_TRUE(
          same_colour(a.colour_of("A ready-made loadout. You can change it at level 15."), GOLD));
      const auto slot = slice(texts, "PRIMARY", 2);
      // Stops before slot[1] is read if the heading is the last text or is missing.
      ASSERT_EQ(slot.size(), 2u);
      EXPECT_TRUE(same_colour(a.colour_of(slot[1]), GREY));
    } else {
      EXPECT_TRUE(a.shows("Choose a slot to change it."));
      // The first Reforge adds a fifth row.
      EXPECT_EQ(a.buttons_of(ArmoryAction::PlayLoadout).size(), 5u);
    }
  }
}

// An empty perk position has no perk to describe, yet it must still have a working button, or the
// player could never fill it.
TEST(ArmoryLoadouts, AnEmptyPerkPositionReadsEmptyAndStillOpens) {
  profile::Profile p = at_level(30);
  p.loadouts[0].perks = {"", "", ""};
  Armory a(std::move(p));
  const std::vector<std::string> perk = slice(a.texts(), "PERK: Tier II", 3);
  EXPECT_EQ(perk, (std::vector<std::string>{"PERK: Tier II", "Empty", "Nothing fitted."}));
  // The three perk positions come after the three item slots, so slot 4 is the second of them,
  // Tier II.
  a.press(ArmoryAction::OpenSlot, 4);
  EXPECT_EQ(a.state().view, ArmoryView::Pick);
  EXPECT_TRUE(a.shows("PERK: Tier II"));
}

// This profile has ten loadouts, so a stored index of 15 must read as 9.
TEST(ArmoryEntry, AStoredActiveIndexPastTheListReadsAsTheLastLoadout) {
  profile::Profile p = at_level(55, 3);
  p.active = 15;
  Armory a(std::move(p));
  EXPECT_EQ(a.state().selected_loadout, 9u);
  // Opening a slot uses the selected loadout, so this also shows that the corrected index is the
  // one in use after entry.
  a.press(ArmoryAction::OpenSlot, 0);
  EXPECT_EQ(a.state().view, ArmoryView::Pick);
}

// The view asked for at launch is used up by the first entry. If it stayed set, each later visit
// to the Armory would open on Upgrades instead of Loadouts.
TEST(ArmoryEntry, TheRequestedViewOpensOnceWithFocusZero) {
  Armory a(at_level(1), armory_view("upgrades"));
  EXPECT_EQ(a.state().view, ArmoryView::Upgrades);
  EXPECT_EQ(a.runner.focus(), 0);
  EXPECT_TRUE(a.shows("UPGRADES"));
  EXPECT_EQ(a.state().requested_view, armory::NO_REQUESTED_VIEW);
  // Escape goes to Pick, Escape again to Loadouts, and a third leaves for the menu.
  a.runner.tap({eng::KeyCode::Escape});
  EXPECT_EQ(a.state().view, ArmoryView::Pick);
  a.runner.tap({eng::KeyCode::Escape});
  EXPECT_EQ(a.state().view, ArmoryView::Loadouts);
  a.runner.tap({eng::KeyCode::Escape});
  // Leaving changes the application state, so another frame runs before the state and the removed
  // tree are checked.
  a.runner.step();
  EXPECT_EQ(a.runner.state(), AppState::Menu);
  EXPECT_EQ(a.root_count(), 0u);
  a.state().return_state = AppState::Menu;
  a.runner.resource<eng::NextState<AppState>>().set(AppState::Armory);
  // This entry goes straight through NextState, with the state to return to set by hand above. One
  // root afterwards shows that the new tree was built once.
  a.runner.step(2);
  EXPECT_EQ(a.state().view, ArmoryView::Loadouts);
  EXPECT_EQ(a.root_count(), 1u);
}

// Two stages are kept apart here: moving the focus changes only selected_loadout, while Enter
// writes the profile's active index. The row's suffix and the footer's notice must both follow the
// second.
TEST(ArmoryInput, SteppingOntoARowPreviewsItAndEnterPlaysIt) {
  Armory a(at_level(30));
  a.runner.tap({eng::KeyCode::ArrowDown});
  // One more frame runs after the tap, so the focus, the selection and the tree have all caught up
  // when they are read.
  a.runner.step();
  EXPECT_EQ(a.runner.focus(), 1);
  EXPECT_EQ(a.state().selected_loadout, 1u);
  EXPECT_EQ(a.profile().active, 0u);
  EXPECT_TRUE(a.shows(a.profile().loadouts[1].name));
  a.runner.tap({eng::KeyCode::Enter});
  a.runner.step();
  EXPECT_EQ(a.profile().active, 1u);
  EXPECT_TRUE(a.shows(a.profile().loadouts[1].name + "   (playing)"));
  EXPECT_TRUE(a.shows("Playing as " + a.profile().loadouts[1].name));
}

// The focus is placed by hand and press does not move it, so 5 is the order that the screen has to
// remember when Pick opens and restore on Escape.
TEST(ArmoryInput, BackFromPickRestoresTheFocusOfTheSlotThatOpenedIt) {
  Armory a(at_level(30));
  a.runner.resource<ui::MenuFocus>().order = 5;  // the secondary slot, after four rows
  a.runner.step();
  a.press(ArmoryAction::OpenSlot, 1);
  EXPECT_EQ(a.state().view, ArmoryView::Pick);
  EXPECT_TRUE(a.shows("SECONDARY"));
  a.runner.tap({eng::KeyCode::Escape});
  EXPECT_EQ(a.state().view, ArmoryView::Loadouts);
  EXPECT_EQ(a.runner.focus(), 5);
}

// After the click the pointer rests where another button of the new view appears. Were hovering
// alone enough to take the focus, the view would open with that button focused instead of its own
// choice.
TEST(ArmoryInput, AClickThatOpensAViewKeepsItsFocusUntilThePointerMoves) {
  Armory a(at_level(30));
  // Taken before the click, because opening the view replaces the tree and this button with it.
  const glm::vec2 at = a.runner.centre(*a.runner.button(5));  // the secondary slot
  a.runner.pointer(at, true);
  a.runner.step();
  a.runner.pointer(at, false);
  // The release and the frames after it let the view open and its nodes get their layout, which
  // the search below reads from ComputedNode.
  a.runner.step(3);
  ASSERT_EQ(a.state().view, ArmoryView::Pick);
  const std::uint8_t opened = a.runner.focus();
  std::optional<std::uint8_t> under;
  eng::Query<const ui::MenuButton&, const eng::ComputedNode&> q(a.runner.world(), {});
  for (auto [entity, b, node] : q)
    if (node.rect().contains(at)) under = b.order;
  // The test proves nothing unless the pointer lies over a button other than the focused one, so a
  // layout that breaks this condition stops it here.
  ASSERT_TRUE(under && *under != opened) << "a button of the pick view lies under the pointer";
  EXPECT_EQ(a.runner.focus(), opened);
  // One pixel is enough to count as a move and still stays on the same button, so the focus must
  // now jump to the one found above.
  a.runner.send(eng::CursorMoved{at + glm::vec2{1.0f, 0.0f}});
  a.runner.step();
  EXPECT_EQ(a.runner.focus(), *under);
}

// The primaries fill two pages of the pick list, so one step right and another, which wraps round,
// cover both pages.
TEST(ArmoryInput, ShoulderPagingWinsOverPressesAndCancelsOutWhenBothArePressed) {
  Armory a(at_level(1), armory_view("pick"));
  a.runner.connect_pad();
  a.runner.step();
  // Presses the chosen buttons within one frame and releases them before the next, so each call
  // counts as a fresh press and both shoulders can arrive together.
  const auto shoulders = [&](bool left, bool right) {
    if (left) a.runner.pad_button(eng::GamepadButton::LeftShoulder, true);
    if (right) a.runner.pad_button(eng::GamepadButton::RightShoulder, true);
    a.runner.step();
    if (left) a.runner.pad_button(eng::GamepadButton::LeftShoulder, false);
    if (right) a.runner.pad_button(eng::GamepadButton::RightShoulder, false);
    a.runner.step();
  };
  // Left and right in the same frame add up to no step, so the page stays at 0.
  shoulders(true, true);
  EXPECT_EQ(a.state().item_page, 0u);
  // A press of "< Back" in the same frame as RB is dropped for the page step.
  a.state().pending_action = static_cast<std::uint8_t>(ArmoryAction::Back);
  shoulders(false, true);
  EXPECT_EQ(a.state().view, ArmoryView::Pick);
  EXPECT_EQ(a.state().item_page, 1u);
  // A page step also moves the selection to the first row of the new page, which is 1 * 20 = 20
  // here.
  EXPECT_EQ(a.state().selected_item, 20u);
  EXPECT_TRUE(a.shows("  2 / 2  "));
  // A step right from the last page wraps round to the first and selects row 0.
  shoulders(false, true);
  EXPECT_EQ(a.state().item_page, 0u);
  EXPECT_EQ(a.state().selected_item, 0u);
  // In Loadouts the shoulders do nothing.
  a.runner.tap({eng::KeyCode::Escape});
  shoulders(false, true);
  EXPECT_EQ(a.state().view, ArmoryView::Loadouts);
}

// The screen's resources a frame since `since` marked changed.
std::vector<std::string> marked_since(ScreenRunner& r, eng::Tick since) {
  eng::World& world = r.world();
  // The window runs from since to the current tick, so a change made at or before since is not
  // counted. The four resources must exist, as their tick pointers are followed without a check.
  const eng::ChangeWindow window{since, world.change_tick()};
  std::vector<std::string> out;
  if (window.is_new(world.resource_ticks<ArmoryState>()->changed)) out.push_back("state");
  if (window.is_new(world.resource_ticks<profile::Profile>()->changed)) out.push_back("profile");
  if (window.is_new(world.resource_ticks<ui::MenuFocus>()->changed)) out.push_back("focus");
  if (window.is_new(world.resource_ticks<net::Lobby>()->changed)) out.push_back("lobby");
  return out;
}

// The tree is rebuilt as a whole under a new root, so comparing root entities tells whether a
// rebuild took place. An idle frame must keep the entity, and a page step must replace it.
TEST(ArmoryInput, AnIdleFrameMarksNothingAndKeepsTheTreeAndAPageStepRebuildsIt) {
  Armory a(at_level(1), armory_view("pick"));
  a.runner.connect_pad();
  // Lets the changes caused by connecting the pad pass before the tick is taken, or the idle frame
  // could be blamed for them.
  a.runner.step(2);
  const std::optional<eng::Entity> built = a.root();
  ASSERT_TRUE(built);
  // Read right before the step, so that only what the next frame itself marks falls inside the
  // window.
  const eng::Tick idle = a.runner.world().change_tick();
  a.runner.step();
  EXPECT_EQ(marked_since(a.runner, idle), std::vector<std::string>{});
  EXPECT_EQ(a.root(), built);

  const eng::Tick paged = a.runner.world().change_tick();
  a.runner.pad_button(eng::GamepadButton::RightShoulder, true);
  a.runner.step();
  EXPECT_EQ(a.state().item_page, 1u);
  const std::vector<std::string> marked = marked_since(a.runner, paged);
  EXPECT_NE(std::find(marked.begin(), marked.end(), "state"), marked.end());
  EXPECT_NE(a.root(), built);
  // A different root alone would also be seen if the old tree were left standing beside the new
  // one, so the count has to be 1.
  EXPECT_EQ(a.root_count(), 1u);
}

// Playing a loadout with a name far wider than the window: the footer's notice is cut on one
// line within the window and the hint beside it keeps its one line.
TEST(ArmoryFooter, ANoticeWithALongLoadoutNameIsCutWithinTheWindow) {
  profile::Profile p = at_level(20);
  p.loadouts[1].name = std::string(400, 'N');
  // The profile is passed as a copy, which leaves p usable for building the expected notice below.
  Armory a(p);
  a.press(ArmoryAction::PlayLoadout, 1);
  eng::World& w = a.runner.world();
  const std::string notice = "Playing as " + p.loadouts[1].name;
  const std::string hint = "Click a loadout to play it, or a slot to change it   Esc  Back";
  eng::Query<const eng::Text&, const eng::ComputedNode&, const eng::TextLayoutInfo&,
             const eng::TextFont&>
      texts(w, {});
  int seen = 0;
  for (auto [entity, text, node, info, font] : texts) {
    // The node keeps the whole string even when it is drawn cut, so the full 400-letter name still
    // identifies it. Only the layout's size shows the cut.
    if (text.value != notice && text.value != hint) continue;
    ++seen;
    SCOPED_TRACE(text.value.substr(0, 12));
    // A text that wrapped would be at least two lines high, so a height within one line, with a
    // little room for rounding, proves that it did not.
    EXPECT_LE(info.size.y, eng::LINE_HEIGHT * font.size + 0.01f);
    // The node's left edge plus the width of the laid-out text must stay within the window's 1280
    // pixels.
    EXPECT_LE(node.position.x + info.size.x, 1280.0f);
  }
  // Without this count the loop would pass even if neither text were found.
  EXPECT_EQ(seen, 2);
}

// Being in a room means local_entry and sent_entry are set. Equipping must refresh the entry the
// room shows, while a new level or Reforge count must also clear sent_entry so that the entry goes
// out again.
TEST(ArmoryRoom, AnEquipInARoomUpdatesTheEntryAndALevelChangeAnnouncesAgain) {
  Armory a(at_level(30));
  net::Lobby& lobby = a.runner.resource<net::Lobby>();
  // The blank entry differs from the resolved items, so the comparison below can only hold if the
  // press wrote it. The level and Reforge count match the profile, so this first press has nothing
  // new to announce.
  lobby.local_entry = net::LobbyEntry{};
  lobby.sent_entry = net::LobbyEntry{};
  lobby.level = 30;
  lobby.reforges = 0;
  a.press(ArmoryAction::PlayLoadout, 1);
  const catalogue::LoadoutItems items = profile::active_loadout_items(a.profile(), 1);
  EXPECT_EQ(lobby.local_entry, (net::LobbyEntry{items.primary, items.secondary, items.special}));
  EXPECT_TRUE(lobby.sent_entry.has_value());
  // The experience is raised behind the screen's back, so the room still holds level 30 until the
  // next press compares the two.
  a.profile().xp = static_cast<std::uint32_t>(profile::xp_for_level(31));
  a.press(ArmoryAction::PlayLoadout, 0);
  EXPECT_EQ(lobby.level, 31u);
  EXPECT_FALSE(lobby.sent_entry.has_value());
}

// A small number of marks is drawn one by one, two of them as two diamonds, while five are written
// as a count. Level 55 is the top, so both experience figures are the same.
TEST(ArmoryHeader, TokensAndTheReforgeMarkShowAsTheProfileHoldsThem) {
  struct Case {
    std::uint32_t reforges;
    std::uint32_t tokens;
    std::string level_line;
    std::optional<std::string> token_line;
  };
  const std::vector<Case> cases{
      {0, 0, "Level 55     -   214920 / 214920 XP", std::nullopt},
      {2, 1, "Level 55  ◆◆   -   214920 / 214920 XP", "1 Reforge token"},
      {5, 3, "Level 55  ◆×5   -   214920 / 214920 XP", "3 Reforge tokens"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reforges);
    profile::Profile p = at_level(55, c.reforges);
    p.tokens = c.tokens;
    Armory a(std::move(p));
    // Title, level line and points come first. The fourth text is the token line if there are
    // tokens and otherwise the first loadout row, which is how a missing line is recognised.
    const std::vector<std::string> header = slice(a.texts(), "LOADOUTS", 4);
    ASSERT_EQ(header.size(), 4u);
    EXPECT_EQ(header[1], c.level_line);
    if (c.token_line) {
      EXPECT_EQ(header[3], *c.token_line);
    } else {
      EXPECT_EQ(header[3], "Vanguard   (playing)");
    }
  }
}

// The lines that stay the same for every Reforge count. The gained mark stands second on screen
// but depends on the count, so it is left out here and checked on its own.
const std::vector<std::string> REFORGE_EXPLANATION{
    "YOU GAIN",
    "1 Reforge token: unlock any item or perk for good, at any level, through every future Reforge",
    "1 more loadout slot, permanently",
    "Every loadout can be changed from level 1",
    "YOU LOSE",
    "Your level, XP and points",
    "Every bought item, perk and upgrade, and all item levels",
    "Your loadouts go back to the ready-made ones",
    "Stats, options, tokens already spent and earlier marks all stay.",
};

// The title names the next Reforge, so a count of 3 reads "Reforge 4 of 10", until 10 is reached
// and the title, the gained mark and the action area all stop advancing.
TEST(ArmoryReforge, TextsAndActionAreaFollowTheLevelTheCountAndTheArming) {
  struct Case {
    std::uint32_t level;
    std::uint32_t reforges;
    bool armed;
    std::vector<std::string> head;  // title, current mark, gained mark
    std::vector<std::string> action;
    std::vector<ArmoryAction> buttons;
  };
  const std::string mark_line = "Reach level 55 to start again, stronger. Your mark now: ";
  const auto gained = [&](const std::string& mark) {
    return "The mark " + mark + " beside your name, seen by every player";
  };
  // Three marks are drawn singly and four as a count, so the case with 3 Reforges covers both
  // forms at once. When armed, Cancel comes first in focus order, ahead of the button that resets
  // everything, and it uses the same Back action as the view's own button.
  const std::vector<Case> cases{
      {54,
       0,
       false,
       {"Reforge 1 of 10", mark_line + "none", gained("◆")},
       {"Available at level 55. You're level 54."},
       {ArmoryAction::Back}},
      {55,
       0,
       false,
       {"Reforge 1 of 10", mark_line + "none", gained("◆")},
       {"Reforge"},
       {ArmoryAction::Reforge, ArmoryAction::Back}},
      {55,
       3,
       false,
       {"Reforge 4 of 10", mark_line + "◆◆◆", gained("◆×4")},
       {"Reforge"},
       {ArmoryAction::Reforge, ArmoryAction::Back}},
      {55,
       0,
       true,
       {"Reforge 1 of 10", mark_line + "none", gained("◆")},
       {"This can't be undone.", "Cancel", "Yes, reset everything and Reforge"},
       {ArmoryAction::Back, ArmoryAction::Reforge, ArmoryAction::Back}},
      {55,
       10,
       false,
       {"Reforge limit reached: 10 of 10", mark_line + "◆×10", gained("◆×10")},
       {"No more Reforges: 10 is the limit."},
       {ArmoryAction::Back}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << " " << c.reforges << " " << c.armed);
    Armory a(at_level(c.level, c.reforges), armory_view("reforge"));
    // The first Reforge press only arms the button. The confirming button sends the same action,
    // so a second press here would carry the Reforge out.
    if (c.armed) a.press(ArmoryAction::Reforge);
    EXPECT_EQ(a.state().reforge_armed, c.armed);
    const std::vector<std::string> texts = a.texts();
    // Only the title and the current mark are neighbours; the gained mark comes after "YOU GAIN",
    // so it is looked up separately.
    const std::vector<std::string> head = slice(texts, c.head[0], 2);
    EXPECT_EQ(head, (std::vector<std::string>{c.head[0], c.head[1]}));
    EXPECT_EQ(slice(texts, c.head[2], 1), std::vector<std::string>{c.head[2]});
    EXPECT_EQ(slice(texts, "YOU GAIN", 1).size(), 1u);
    // Ten texts are the nine fixed lines plus the gained mark, which is erased before the
    // comparison.
    std::vector<std::string> explanation = slice(texts, "YOU GAIN", 10);
    explanation.erase(explanation.begin() + 1);  // the gained mark, checked above
    EXPECT_EQ(explanation, REFORGE_EXPLANATION);
    EXPECT_EQ(slice(texts, c.action[0], c.action.size()), c.action);
    std::vector<ArmoryAction> kinds;
    for (const auto& b : a.buttons()) kinds.push_back(b.first);
    EXPECT_EQ(kinds, c.buttons);
  }
}

// The primary with the fewest upgrade choices above one page, and that count.
std::pair<std::size_t, std::size_t> primary_with_two_pages() {
  // The start count of 1000 lets the first fitting row win. It also remains if no primary has more
  // than nine choices, and the caller's upper limit of 18 then stops the test. On a tie the
  // earlier row is kept.
  std::pair<std::size_t, std::size_t> best{0, 1000};
  for (std::size_t row = 0; row < catalogue::PRIMARIES.size(); ++row) {
    const std::size_t n = catalogue::upgrade_choices(catalogue::SlotKind::Primary, row).size();
    if (n > 9 && n < best.second) best = {row, n};
  }
  return best;
}

TEST(ArmoryUpgrades, APagerShowsAboveNineChoicesAndTheSecondPageHoldsTheRest) {
  // Specials offer the whole table of nine.
  {
    Armory a(at_level(1), armory_view("upgrades"));
    // Writes the view's state directly instead of clicking through the lists; dirty is what asks
    // the screen to rebuild the tree in the next frame.
    a.state().slot_kind = static_cast<std::uint8_t>(catalogue::SlotKind::Special);
    a.state().selected_item = 0;
    a.state().dirty = true;
    a.runner.step();
    EXPECT_EQ(a.buttons_of(ArmoryAction::PickUpgrade).size(), 9u);
    EXPECT_TRUE(a.buttons_of(ArmoryAction::PageUpgrades).empty());
  }
  const auto [row, count] = primary_with_two_pages();
  // Two pages hold at most 2 * 9 = 18 choices, and the texts and rows below assume exactly two
  // pages.
  ASSERT_LE(count, 18u);
  Armory a(at_level(1), armory_view("upgrades"));
  a.state().selected_item = row;
  a.state().dirty = true;
  a.runner.step();
  EXPECT_EQ(a.buttons_of(ArmoryAction::PickUpgrade).size(), 9u);
  EXPECT_TRUE(a.shows("  1 / 2  "));
  // Paging keeps the focus, which was on "< Back"; a shorter page clamps it to its own.
  a.runner.resource<ui::MenuFocus>().order = 11;
  a.press(ArmoryAction::PageUpgrades, 1);
  EXPECT_TRUE(a.shows("  2 / 2  "));
  // Values on the second page go on from 9, as they index the item's whole list of choices and not
  // the place on the page.
  std::vector<std::pair<ArmoryAction, std::uint8_t>> rest;
  for (std::size_t j = 9; j < count; ++j)
    rest.emplace_back(ArmoryAction::PickUpgrade, static_cast<std::uint8_t>(j));
  EXPECT_EQ(a.buttons_of(ArmoryAction::PickUpgrade), rest);
  // Back follows the tiles and two pager buttons. With 12 choices the second page has 3 tiles, so
  // Back has order 5 and the focus is clamped from 11 to 5; with 18 choices it stays at 11.
  EXPECT_EQ(a.runner.focus(), std::min<std::size_t>(11, rest.size() + 2));
}

TEST(ArmoryUpgrades, EachUpgradeShowsItsStatusInItsColour) {
  using catalogue::SlotKind;
  const std::vector<const catalogue::UpgradeDef*> choices =
      catalogue::upgrade_choices(SlotKind::Secondary, 0);
  // The first two choices are given to the profile, so at least two more must be left to show the
  // buy and level states.
  ASSERT_GE(choices.size(), 4u);
  const auto& fitted = *choices[0];
  const auto& owned = *choices[1];
  profile::Profile p = at_level(1);
  // Item level 2 exactly: the mastery step from 1 to 2 is 150 experience.
  profile::ItemProgress& progress =
      p.secondaries[std::string(catalogue::item_row(SlotKind::Secondary, 0).id)];
  progress.xp = 150;
  // A fitted upgrade has to be owned too, so the first id is in both lists while the second is
  // owned only.
  progress.owned = {std::string(fitted.id), std::string(owned.id)};
  progress.equipped = {std::string(fitted.id)};
  LaunchOptions o = armory_view("upgrades");
  Armory a(std::move(p), o);
  a.state().slot_kind = static_cast<std::uint8_t>(SlotKind::Secondary);
  a.state().selected_item = 0;
  a.state().dirty = true;
  a.runner.step();
  EXPECT_TRUE(same_colour(a.colour_of("Fitted  -  press to remove"), TEAL));
  EXPECT_TRUE(same_colour(a.colour_of("Owned  -  press to fit"), NEAR_WHITE));
  // The remaining choices are not owned. At item level 2 those that need more are dimmed and name
  // the level, and the others can be bought at their price.
  for (std::size_t j = 2; j < choices.size(); ++j) {
    const catalogue::UpgradeDef& u = *choices[j];
    const std::string status = u.item_level > 2
                                   ? "Needs item level " + std::to_string(u.item_level) + "  -  " +
                                         std::to_string(u.price) + " pts"
                                   : "Buy and fit  -  " + std::to_string(u.price) + " pts";
    SCOPED_TRACE(status);
    EXPECT_TRUE(same_colour(a.colour_of(status), u.item_level > 2 ? DIM_GREY : GOLD));
  }
  const std::string title =
      std::string(catalogue::item_row(SlotKind::Secondary, 0).name) + "   -   2 upgrade points";
  EXPECT_TRUE(a.shows(title));
}

// Every upgrade tile of every item, each page: its three texts keep one line each and stand
// inside the tile's focus ring, so a long description neither leaves a word on a line of its
// own nor pushes the status line onto the ring.
TEST(ArmoryUpgrades, EveryTileHoldsEachTextOnOneLineInsideItsRing) {
  using catalogue::SlotKind;
  // One screen serves all items, because changing the state and setting dirty rebuilds the view
  // without a new start-up.
  Armory a(at_level(1), armory_view("upgrades"));
  eng::World& w = a.runner.world();
  const std::pair<SlotKind, std::size_t> tables[] = {
      {SlotKind::Primary, catalogue::PRIMARIES.size()},
      {SlotKind::Secondary, catalogue::SECONDARIES.size()},
      {SlotKind::Special, catalogue::SPECIALS.size()}};
  std::size_t tiles = 0;
  for (const auto& [kind, items] : tables) {
    for (std::size_t item = 0; item < items; ++item) {
      const std::size_t choices = catalogue::upgrade_choices(kind, item).size();
      // Visits each page that has at least one choice: with nine to a page, 12 choices give pages
      // 0 and 1, as 9 < 12 but 18 is not.
      for (std::size_t page = 0; page * armory::UPGRADE_PAGE_ROWS < choices; ++page) {
        a.state().slot_kind = static_cast<std::uint8_t>(kind);
        a.state().selected_item = item;
        a.state().upgrade_page = page;
        a.state().dirty = true;
        a.runner.step();
        eng::Query<const ui::MenuButton&, const eng::ComputedNode&> q(w, {});
        for (auto [button, menu, tile] : q) {
          // Pager and Back buttons are menu buttons too, but they are not tiles and must not be
          // measured or counted.
          if (menu.argument.first != static_cast<std::uint8_t>(ArmoryAction::PickUpgrade)) continue;
          ++tiles;
          // The border's components run left, right, top, bottom, so x and z move the upper left
          // corner inwards and y and w the lower right one.
          const eng::PixelRect inside{
              tile.position + glm::vec2(tile.border.x, tile.border.z),
              tile.position + tile.size - glm::vec2(tile.border.y, tile.border.w)};
          for (eng::Entity child : *w.children_of(button)) {
            const std::string& text = w.get<eng::Text>(child)->value;
            const eng::ComputedNode& node = *w.get<eng::ComputedNode>(child);
            const eng::TextLayoutInfo& info = *w.get<eng::TextLayoutInfo>(child);
            SCOPED_TRACE(text);
            EXPECT_LE(info.size.y, eng::LINE_HEIGHT * w.get<eng::TextFont>(child)->size + 0.01f);
            EXPECT_GE(node.position.x, inside.min.x);
            EXPECT_GE(node.position.y, inside.min.y);
            // Measures the laid-out text instead of its node, since a text can run past the box it
            // was given. TEXT_SLACK is allowed at the far edges only.
            EXPECT_LE(node.position.x + info.size.x, inside.max.x + eng::TEXT_SLACK);
            EXPECT_LE(node.position.y + info.size.y, inside.max.y + eng::TEXT_SLACK);
          }
        }
      }
    }
  }
  // Guards against a pass in which no tile was found and so nothing was measured.
  EXPECT_GT(tiles, 0u);
}

// Perks have no item upgrades, so the view must cope with this state by showing its title, Back
// and the footer without tiles or a pager.
TEST(ArmoryUpgrades, APerkSlotShowsOnlyTheFrame) {
  Armory a(at_level(1), armory_view("upgrades"));
  a.state().slot_is_perk = true;
  a.state().selected_item = 0;
  a.state().dirty = true;
  a.runner.step();
  const std::vector<std::string> texts = a.texts();
  EXPECT_EQ(texts.front(), "UPGRADES");
  EXPECT_EQ(a.buttons().size(), 1u);
  // Back is third from the end because two more texts follow it, which leaves no room for anything
  // between it and the end of the tree.
  EXPECT_EQ(texts[texts.size() - 3], "< Back");
}

}  // namespace
}  // namespace quillmere::armory_screen
