// The results screen as the game builds it on entering Results: the headline and score rules
// over a table of match outcomes, the player rows and experience lines, the fit of a full
// screen in the window, the practice buttons, and the vote's labels and status over room states.
#include "ui/results_screen.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "eng/ecs/hierarchy.hpp"
#include "eng/ui/node.hpp"
#include "profile/match_reward.hpp"
#include "profile/progression.hpp"
#include "shared/match_result.hpp"
#include "shared/match_setup.hpp"
#include "shared/room_setup.hpp"
#include "support/screen_runner.hpp"
#include "ui/main_menu.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

using eng::KeyCode;
using modes::GameMode;
using testing::ScreenRunner;

// These are the team colours 255, 92, 8 and 0, 196, 212 written as fractions of 255: 92 / 255
// gives 0.36078432. Team 0 is orange and team 1 is teal.
const eng::Color ORANGE = eng::Color::srgb(1.0f, 0.36078432f, 0.03137255f);
const eng::Color TEAL = eng::Color::srgb(0.0f, 0.76862746f, 0.83137256f);
const eng::Color LIGHT = eng::Color::srgb(0.95f, 0.96f, 0.98f);

// Compares all four components, alpha included, within 1e-6, so a fraction rounded in its last
// digit still matches. The colour spaces must be equal too, because nothing is converted: one
// colour expressed in two spaces counts as different.
bool same_colour(const eng::Color& a, const eng::Color& b) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a.value[i] - b.value[i]) > 1e-6f) return false;
  return a.space == b.space;
}

// Only the last byte is set, so two ids differ exactly when their arguments do.
PeerId peer(std::uint8_t last) {
  PeerId id;
  id.bytes[15] = last;
  return id;
}

// Eight rows, slot = team + 2 x index as practice deals them, the local player in slot 0.
std::vector<ResultRow> eight_rows() {
  std::vector<ResultRow> rows;
  for (std::uint8_t team = 0; team < 2; ++team)
    for (std::uint8_t i = 0; i < 4; ++i) {
      // Team 0 gets slots 0, 2, 4, 6 and team 1 gets 1, 3, 5, 7, while the rows themselves stay
      // grouped by team.
      const auto slot = static_cast<std::uint8_t>(team + 2 * i);
      // The knockouts are slot + 1 and the downs are the index within the team, so each row has
      // its own knockout count and a swapped row or column shows up in the text. Slot 3, for
      // example, is team 1, index 1: 4 KO / 1 down.
      rows.push_back(ResultRow{team, slot, static_cast<std::uint16_t>(slot + 1),
                               static_cast<std::uint16_t>(i), slot == 0});
    }
  return rows;
}

// The base result for most tests here: the local player is on team 0 and team 1 wins. Tests copy
// it and change only the fields they are about, so a new value here reaches many expected strings.
MatchResult knockout_lost_15_to_9() {
  MatchResult r;
  r.mode = GameMode::Knockout;
  r.scores = {9, 15};
  r.coverage = {0.4125f, 0.3875f};
  r.winner = 1;
  r.local_team = 0;
  r.rows = eight_rows();
  return r;
}

// A text of the screen: its content and colour, in tree order.
struct Shown {
  std::string text;
  eng::Color colour;
};

// Walks depth first, the parent before its children, so the output follows the order in which the
// tree was built. Every entity with a Text must also carry a TextColor, since that pointer is used
// without a check.
void collect(eng::World& world, eng::Entity e, std::vector<Shown>& out) {
  if (const eng::Text* t = world.get<eng::Text>(e))
    out.push_back(Shown{t->value, world.get<eng::TextColor>(e)->color});
  if (const std::vector<eng::Entity>* children = world.children_of(e))
    for (eng::Entity c : *children) collect(world, c, out);
}

class ResultsScreen : public ::testing::Test {
 protected:
  // Enters Results from the main menu with this result, as the match end leaves it.
  void show(const MatchResult& result, bool online = false) {
    // The first step lets the game run a frame, and any pending state change, before the result
    // and setup are written. They must be in place before Results is entered, because the screen
    // is built from them.
    r.step();
    r.resource<MatchResult>() = result;
    r.resource<MatchSetup>().online = online;
    r.resource<eng::NextState<AppState>>().set(AppState::Results);
    r.step(2);
    // A failed ASSERT here returns from show() alone; the calling test carries on with its next
    // line.
    ASSERT_EQ(r.state(), AppState::Results);
  }
  // The panel is the first child of the menu root. It relies on exactly one MenuRoot existing, so
  // call it only while a menu screen is up.
  eng::Entity panel() {
    eng::Query<eng::With<MenuRoot>> roots(r.world(), {});
    const auto root = roots.single();
    EXPECT_TRUE(root);
    return r.world().children_of(std::get<0>(*root))->front();
  }
  std::vector<Shown> shown() {
    std::vector<Shown> out;
    collect(r.world(), panel(), out);
    return out;
  }
  // Looks for the exact text and returns the first match in tree order, or null. The pointer goes
  // into texts_, which the next call replaces, so finish with one result before asking for
  // another.
  const Shown* find(const std::string& text) {
    texts_ = shown();
    for (const Shown& s : texts_)
      if (s.text == text) return &s;
    return nullptr;
  }
  ScreenRunner r;
  std::vector<Shown> texts_;
};

TEST_F(ResultsScreen, HeadlineAndScoresFollowTheOutcome) {
  struct Case {
    const char* name;
    MatchResult result;
    std::string headline;
    eng::Color headline_colour;
    std::string score0, score1;
    bool coverage_line;
  };
  // Paint Control is scored by coverage, so its shares stand where the other modes show points, to
  // one decimal: 0.5234 becomes 52.3%. A separate coverage line would repeat them, hence the false
  // in its case.
  MatchResult paint;
  paint.mode = GameMode::PaintControl;
  paint.coverage = {0.5234f, 0.4766f};
  paint.winner = 0;
  paint.local_team = 0;
  // Without a local team there is no victory or defeat to speak of, so the headline names the
  // winner, counted from 1: winner 1 reads TEAM 2 WINS.
  MatchResult team2 = knockout_lost_15_to_9();
  team2.local_team.reset();
  MatchResult team1 = team2;
  team1.scores = {15, 9};
  team1.winner = 0;
  // The local team stays set here, so the missing winner alone must be enough to give DRAW.
  MatchResult draw = knockout_lost_15_to_9();
  draw.scores = {12, 12};
  draw.coverage = {0.3f, 0.3f};
  draw.winner.reset();
  const Case cases[] = {
      {"a Knockout lost 9 to 15 on team 0", knockout_lost_15_to_9(), "DEFEAT", TEAL, "9", "15",
       true},
      {"Paint Control won 52.34 to 47.66", paint, "VICTORY", ORANGE, "52.3%", "47.7%", false},
      {"team 1 won without a local team", team2, "TEAM 2 WINS", TEAL, "9", "15", true},
      {"team 0 won without a local team", team1, "TEAM 1 WINS", ORANGE, "15", "9", true},
      {"a draw", draw, "DRAW", LIGHT, "12", "12", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Queues a return to the menu, which the first step inside show() carries out. Without it the
    // second case would start while still in Results, and the screen would not be left and built
    // anew for its result.
    r.resource<eng::NextState<AppState>>().set(AppState::Menu);
    show(c.result);
    const std::vector<Shown> texts = shown();
    // Guards the fixed indices below: headline, mode name, first score, separator, second score,
    // then the coverage line if there is one.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0].text, c.headline);
    EXPECT_TRUE(same_colour(texts[0].colour, c.headline_colour));
    EXPECT_EQ(texts[1].text, modes::mode_info(c.result.mode).display_name);
    EXPECT_EQ(texts[2].text, c.score0);
    EXPECT_TRUE(same_colour(texts[2].colour, ORANGE));
    EXPECT_EQ(texts[3].text, "   vs   ");
    EXPECT_EQ(texts[4].text, c.score1);
    EXPECT_TRUE(same_colour(texts[4].colour, TEAL));
    // A match at position 0 means the text starts with the prefix. Paint Control must have some
    // other text in this place.
    EXPECT_EQ(texts[5].text.rfind("Floor painted: ", 0) == 0, c.coverage_line) << texts[5].text;
  }
  // Both shares lie on a half at one decimal: 41.25 shows as 41.2 and 38.75 as 38.8. Rounding
  // 41.25 up to 41.3 would not match.
  EXPECT_EQ(coverage_line(knockout_lost_15_to_9()), "Floor painted: 41.2% vs 38.8%");
}

TEST_F(ResultsScreen, RowsNameEveryPlayerAndMarkTheLocalOne) {
  MatchResult result = knockout_lost_15_to_9();
  r.step();
  // The reforges are indexed by slot, so entry 3 puts two diamonds after Champion 4 and leaves the
  // other names plain.
  r.resource<ChampionNames>().reforges[3] = 2;
  show(result);
  std::vector<std::string> rows;
  for (const Shown& s : shown())
    if (s.text.find(" KO / ") != std::string::npos) rows.push_back(s.text);
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Champion 1  -  1 KO / 0 down  (you)",
                      "Champion 3  -  3 KO / 1 down",
                      "Champion 5  -  5 KO / 2 down",
                      "Champion 7  -  7 KO / 3 down",
                      "Champion 2  -  2 KO / 0 down",
                      "Champion 4 \u25C6\u25C6  -  4 KO / 1 down",
                      "Champion 6  -  6 KO / 2 down",
                      "Champion 8  -  8 KO / 3 down",
                  }));
  const Shown* teal_row = find("Champion 2  -  2 KO / 0 down");
  ASSERT_TRUE(teal_row);
  EXPECT_TRUE(same_colour(teal_row->colour, TEAL));
}

TEST_F(ResultsScreen, ALevelRiseShowsTheNewLevelItsLinesAndTheNotice) {
  profile::Profile p = profile::default_profile();
  // Starts 100 XP short of level 25, so the award of 600 crosses the threshold and ends 500 past
  // it.
  p.xp = static_cast<std::uint32_t>(profile::xp_for_level(25)) - 100;
  MatchResult result = knockout_lost_15_to_9();
  result.award.xp = 600;
  result.award.primary_xp = 250;
  result.award.secondary_xp = 36;
  result.award.special_xp = 60;
  result.award.primary = 0;
  result.award.secondary = 0;
  result.award.special = 0;
  // The old level has to be read before apply_match_result changes the profile; afterwards both
  // levels would be equal and there would be no rise to announce.
  const std::uint32_t before = profile::player_level(p);
  result.item_level_ups = profile::apply_match_result(p, result.award);
  result.notices = profile::level_up_notice(p, before, profile::player_level(p));
  r.step();
  // The screen shows the level from the profile resource, so the profile with the award already
  // applied goes in before Results is entered.
  r.resource<profile::Profile>() = p;
  show(result);

  const Shown* xp = find("+600 XP   -   Level 25");
  ASSERT_TRUE(xp);
  EXPECT_TRUE(same_colour(xp->colour, eng::Color::srgb(1.0f, 0.42f, 0.07f)));
  EXPECT_TRUE(find("Spitfire +250   |   Splash Grenade +36   |   Aegis Shell +60"));
  const Shown* rise = find("Champion reached level 25!");
  ASSERT_TRUE(rise);
  EXPECT_TRUE(same_colour(rise->colour, eng::Color::srgb(1.0f, 0.86f, 0.3f)));
  const Shown* notice = find("New loadout slot unlocked!");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(same_colour(notice->colour, eng::Color::srgb(0.0f, 0.77f, 0.8f)));
}

// The tallest result a match gives: every row, a coverage line, three level rises and a notice.
TEST_F(ResultsScreen, AFullScreenFitsTheWindowAfterPracticeAndOnline) {
  MatchResult full = knockout_lost_15_to_9();
  full.item_level_ups = {{"Champion", 25}, {"Spitfire", 4}, {"Aegis Shell", 3}};
  full.notices = {"New loadout slot unlocked!"};
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "practice");
    r.resource<eng::NextState<AppState>>().set(AppState::Menu);
    show(full, online);
    const eng::PixelRect p = r.rect(panel());
    std::cout << (online ? "online" : "practice") << " results panel: " << p.min.y << " to "
              << p.max.y << "\n";
    EXPECT_GE(p.min.y, 0.0f);
    EXPECT_LE(p.max.y, 720.0f);
    // Checking the panel alone is not enough, since a child can stick out of its parent. Every
    // descendant must stay within the panel's top and bottom; widths are not checked here.
    for (eng::Entity e : r.world().descendants_breadth_first(panel())) {
      const eng::PixelRect n = r.rect(e);
      EXPECT_GE(n.min.y, p.min.y);
      EXPECT_LE(n.max.y, p.max.y);
    }
  }
}

TEST_F(ResultsScreen, AfterPracticeThePlayerPlaysAgainOrGoesBackToTheMenu) {
  show(knockout_lost_15_to_9());
  EXPECT_EQ(r.focus(), 0);
  // The position in this list is the focus order used below: 0 plays again, 1 picks the mode, 2
  // opens the armory, 3 goes back.
  EXPECT_EQ(r.actions(), (std::vector<MenuAction>{MenuAction::Practice, MenuAction::NextMode,
                                                  MenuAction::OpenArmory, MenuAction::GoBack}));
  EXPECT_EQ(r.count<VoteStatus>(), 0u);
  // Two buttons a row: the arrows go round the square.
  for (const auto& [key, order] : {std::pair{KeyCode::ArrowRight, 1},
                                   {KeyCode::ArrowDown, 3},
                                   {KeyCode::ArrowLeft, 2},
                                   {KeyCode::ArrowUp, 0}}) {
    // Each key starts from where the previous one left the focus, 0 to 1 to 3 to 2 and back to 0,
    // so the order of the pairs matters.
    r.tap({key});
    EXPECT_EQ(r.focus(), order);
  }
  r.resource<RoomSetup>().mode = 2;
  r.step();
  EXPECT_EQ(r.texts<ModeLabel>(), (std::vector<std::string>{"Mode: Outposts   >"}));

  // Back does nothing here; "Main Menu" returns to the menu.
  r.tap({KeyCode::Escape});
  r.step();
  EXPECT_EQ(r.state(), AppState::Results);
  r.resource<MenuFocus>().order = 3;
  r.tap({KeyCode::Enter});
  r.step();
  EXPECT_EQ(r.state(), AppState::Menu);
  EXPECT_EQ(r.count<VoteLabel>(), 0u) << "the results screen went with its state";

  // The second visit starts with focus on button 0 again, so Enter plays. The mode picked before,
  // 2, is still in RoomSetup and must reach the MatchSetup.
  show(knockout_lost_15_to_9());
  r.tap({KeyCode::Enter});
  r.step();
  EXPECT_EQ(r.state(), AppState::Match);
  EXPECT_EQ(r.resource<MatchSetup>().mode, 2) << "the next practice match in the picked mode";
}

// The mode blurb under the picker is as long as the mode's rules (Harvest's and Hotspot's run
// past the button), yet the two rows of buttons keep their columns, the blurb within its own.
TEST_F(ResultsScreen, AfterPracticeTheButtonsKeepTheirColumnsWhateverTheModeBlurb) {
  show(knockout_lost_15_to_9());
  for (std::uint8_t mode = 0; mode < 5; ++mode) {
    SCOPED_TRACE(static_cast<int>(mode));
    r.resource<RoomSetup>().mode = mode;
    r.step(2);
    // Buttons 0 and 1 form the upper row, 2 and 3 the lower, so 0 shares its column with 2 and 1
    // with 3. Equal left and right edges mean equal widths as well.
    const eng::PixelRect play = r.rect(*r.button(0)), picker = r.rect(*r.button(1));
    const eng::PixelRect armory = r.rect(*r.button(2)), menu = r.rect(*r.button(3));
    EXPECT_FLOAT_EQ(play.min.x, armory.min.x);
    EXPECT_FLOAT_EQ(play.max.x, armory.max.x);
    EXPECT_FLOAT_EQ(picker.min.x, menu.min.x);
    EXPECT_FLOAT_EQ(picker.max.x, menu.max.x);
    eng::Query<eng::With<ModeBlurb>> blurbs(r.world(), {});
    const eng::PixelRect blurb = r.rect(std::get<0>(*blurbs.single()));
    EXPECT_GE(blurb.min.x, picker.min.x);
    EXPECT_LE(blurb.max.x, picker.max.x);
  }
}

TEST_F(ResultsScreen, OnlineTheVoteButtonsCountTheRoomsVotes) {
  r.step();
  net::Lobby& lobby = r.resource<net::Lobby>();
  lobby.own_id = peer(5);
  lobby.members = {net::LobbyMember{peer(7)}, net::LobbyMember{peer(9)}};
  // Hotspot has two entries here but must show one vote, because peer 11 is not among the members.
  lobby.votes = {{peer(7), 3}, {peer(9), 0}, {peer(11), 3}};  // peer 11 has left
  lobby.voting = true;
  lobby.vote_timer = 3.2f;
  show(knockout_lost_15_to_9(), true);
  EXPECT_EQ(r.focus(), 0) << "Paint Control's vote button";
  // One vote button per mode comes first, so a button's focus order equals its mode index, and the
  // two navigation buttons follow.
  std::vector<MenuAction> actions(5, MenuAction::CastVote);
  actions.insert(actions.end(), {MenuAction::OpenArmory, MenuAction::GoBack});
  EXPECT_EQ(r.actions(), actions);
  for (std::uint8_t mode = 0; mode < 5; ++mode)
    EXPECT_EQ(r.world().get<MenuButton>(*r.button(mode))->argument.first, mode);
  EXPECT_EQ(r.texts<VoteLabel>(), (std::vector<std::string>{
                                      "Paint Control\n1 vote",
                                      "Knockout\n0 votes",
                                      "Outposts\n0 votes",
                                      "Hotspot\n1 vote",
                                      "Harvest\n0 votes",
                                  }));
  EXPECT_EQ(r.texts<VoteStatus>(),
            (std::vector<std::string>{"Next match in 4  -  vote for a mode"}));

  // Hotspot's button, then Knockout's: the marker and the count move with the vote.
  r.resource<MenuFocus>().order = 3;
  r.tap({KeyCode::Enter});
  EXPECT_EQ(r.resource<net::Lobby>().my_vote, 3);
  // The own vote is added to the one from peer 7, which makes two.
  EXPECT_EQ(r.texts<VoteLabel>()[3], "> Hotspot\n2 votes");
  r.resource<MenuFocus>().order = 1;
  r.tap({KeyCode::Enter});
  // A new choice replaces the old one: Hotspot falls back from 2 to 1 and loses its marker, while
  // Knockout rises from 0 to 1.
  EXPECT_EQ(r.texts<VoteLabel>(), (std::vector<std::string>{
                                      "Paint Control\n1 vote",
                                      "> Knockout\n1 vote",
                                      "Outposts\n0 votes",
                                      "Hotspot\n1 vote",
                                      "Harvest\n0 votes",
                                  }));
}

TEST(VoteStatusText, FollowsTheRoom) {
  struct Case {
    const char* name;
    float timer;
    std::size_t members;
    bool own_id;
    bool error;
    std::string status;
  };
  // The cases pin down two rules. Members plus the own id, if known, must come to at least two, or
  // everyone else has left: one member with an own id is enough, one without is not. An error
  // outranks that, as the last case has no members either.
  const Case cases[] = {
      {"3.2 s left rounds up", 3.2f, 1, true, false, "Next match in 4  -  vote for a mode"},
      {"whole seconds stay", 20.0f, 1, true, false, "Next match in 20  -  vote for a mode"},
      {"time up waits for the host", 0.0f, 1, true, false, "Next match in 0  -  vote for a mode"},
      {"a negative timer shows 0", -0.5f, 1, true, false, "Next match in 0  -  vote for a mode"},
      {"two members before the own id", 5.0f, 2, false, false,
       "Next match in 5  -  vote for a mode"},
      {"the last other player left", 5.0f, 0, true, false, "Everyone else has left."},
      {"one member and no own id", 5.0f, 1, false, false, "Everyone else has left."},
      {"signalling lost", 5.0f, 0, true, true, "The connection was lost."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::Lobby lobby;
    lobby.vote_timer = c.timer;
    // Member ids count up from 10, so they never equal the own id, 1.
    for (std::size_t i = 0; i < c.members; ++i)
      lobby.members.push_back(net::LobbyMember{peer(static_cast<std::uint8_t>(10 + i))});
    if (c.own_id) lobby.own_id = peer(1);
    if (c.error) lobby.error = "Lost connection to the signaling service";
    EXPECT_EQ(vote_status_text(lobby), c.status);
  }
}

TEST(ValidVotes, OnlyMembersVotesThenTheOwn) {
  net::Lobby lobby;
  lobby.members = {net::LobbyMember{peer(7)}};
  lobby.votes = {{peer(9), 2}, {peer(7), 4}};
  // Peer 9 is not a member, so its vote for mode 2 is dropped although it comes first in the list.
  EXPECT_EQ(net::valid_votes(lobby), (std::vector<std::uint8_t>{4}));
  lobby.my_vote = 1;
  EXPECT_EQ(net::valid_votes(lobby), (std::vector<std::uint8_t>{4, 1}));
  // The labels count the same filtered votes: mode 1 has only the own vote, and mode 2 shows none
  // despite peer 9's entry.
  EXPECT_EQ(vote_label_text(lobby, 1), "> Knockout\n1 vote");
  EXPECT_EQ(vote_label_text(lobby, 2), "Outposts\n0 votes");
}

}  // namespace
}  // namespace quillmere::ui
