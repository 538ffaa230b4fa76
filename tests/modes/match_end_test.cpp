// The match end's rules: result rows, winner, award, paint hash, log lines, the room's return to
// voting and when an unattended run ends.
#include "modes/match_end.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "eng/app/minimal_plugins.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/progression.hpp"

namespace quillmere::modes {
namespace {

// Checks how a finished match becomes a MatchResult, first through the pure helpers on hand-built
// values, then through close_match, and last through the three systems in a small app. close_match
// combines coverage, whole scores, winner, rows and award, and also writes the award into the
// profile it is given. The systems have to run in the order close, log, leave, because the later
// ones depend on the result of the first. The champion helper derives a different primary,
// secondary and special row from each slot, so an assertion on item rows also shows whose loadout
// was used.
sim::Champion champion(std::uint8_t slot, std::uint8_t team,
                       Controller controller = Controller::bot()) {
  sim::Champion c;
  c.slot = slot;
  c.team = team;
  c.controller = controller;
  c.primary = static_cast<std::uint8_t>(slot + 10);
  c.secondary = static_cast<std::uint8_t>(slot + 1);
  c.special = static_cast<std::uint8_t>(slot + 2);
  return c;
}

TEST(CollectResultRows, TeamZeroBySlotThenTeamOne) {
  // The input order is slots 3, 0, 1, 2 with the teams mixed, so neither input order nor slot
  // order alone gives the expected rows. Row fields are team, slot, knock-outs, downs and whether
  // the champion is local: champions[0] is slot 3 of team 1, so its 4 knock-outs appear in the
  // last row.
  std::vector<sim::Champion> champions{champion(3, 1), champion(0, 0, Controller::local()),
                                       champion(1, 1), champion(2, 0)};
  champions[0].knockouts = 4;
  champions[3].downs = 2;
  const std::vector<ResultRow> rows = collect_result_rows(champions);
  const std::vector<ResultRow> expected{
      {0, 0, 0, 0, true}, {0, 2, 0, 2, false}, {1, 1, 0, 0, false}, {1, 3, 4, 0, false}};
  EXPECT_EQ(rows, expected);
  const std::vector<PodiumLoadout> loadouts = collect_podium_loadouts(champions);
  ASSERT_EQ(loadouts.size(), 4u);
  // Slot 3 of team 1 carries primary 3 + 10 = 13, secondary 3 + 1 = 4 and special 3 + 2 = 5.
  EXPECT_EQ(loadouts[0], (PodiumLoadout{1, 13, 4, 5}));  // query order, unsorted
}

TEST(MatchWinner, ByScoreWhereThereIsATargetElseByPaintElseADraw) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::uint32_t target;
    std::array<std::uint32_t, 2> scores;
    std::array<float, 2> coverage;
    std::optional<std::uint8_t> winner;
  } cases[] = {
      {"knockout 20-17 loses on paint", 40, {20, 17}, {0.1f, 0.6f}, 0},
      {"knockout 12-12 by paint", 40, {12, 12}, {0.2f, 0.3f}, 1},
      {"knockout level both ways", 40, {12, 12}, {0.3f, 0.3f}, std::nullopt},
      {"paint control ignores scores", 0, {0, 9}, {0.41f, 0.38f}, 0},
      {"idle paint control", 0, {0, 0}, {0.0f, 0.0f}, std::nullopt},
      {"nan coverage is a difference", 0, {0, 0}, {nan, 0.2f}, 0},
      {"nan on team one", 0, {0, 0}, {0.2f, nan}, 0},
      {"harvest 3-5", 32, {3, 5}, {0.5f, 0.1f}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(match_winner(c.target, c.scores, c.coverage), c.winner) << c.name;
}

TEST(MatchAward, FollowsTheCategoryFormulas) {
  const catalogue::LoadoutItems items{7, 8, 9};
  // Each case starts from a default MatchXp and sets just the counters it is about, so a changed
  // total points to one term of the formula.
  const auto with = [](auto fill) {
    sim::MatchXp xp;
    fill(xp);
    return xp;
  };
  const struct {
    const char* name;
    sim::MatchXp xp;
    bool won;
    std::array<std::uint32_t, 5> expected;  // xp, primary, secondary, special, kos
  } cases[] = {
      {"won, no counters", {}, true, {500, 250, 0, 0, 0}},
      {"lost, no counters", {}, false, {200, 100, 0, 0, 0}},
      {"2880 cells", with([](sim::MatchXp& x) { x.cells = 2880; }), false, {230, 130, 0, 0, 0}},
      {"95 cells", with([](sim::MatchXp& x) { x.cells = 95; }), false, {200, 100, 0, 0, 0}},
      {"50 secondary uses count as 40",
       with([](sim::MatchXp& x) { x.secondary_uses = 50; }),
       false,
       {200, 100, 480, 0, 0}},
      {"3 objectives, 2 assists",
       with([](sim::MatchXp& x) {
         // Three objectives at 60 and two assists at 40 add 260 to the character, 200 + 260 = 460.
         // The primary gets half of that, 100 + 130 = 230.
         x.objectives = 3;
         x.assists = 2;
       }),
       false,
       {460, 230, 0, 0, 0}},
      {"knock-outs by source and specials",
       with([](sim::MatchXp& x) {
         // The three counters are knock-outs by primary, secondary and special. All six count 100
         // for the character, while each item is credited from its own counter, so swapping two
         // entries would change the item totals but not the character's.
         x.knockouts = {2, 1, 3};
         x.special_uses = 4;
       }),
       true,
       {500 + 600 + 120, 200 + 250, 120, 300 + 240, 6}},
  };
  for (const auto& c : cases) {
    const profile::MatchAward award = match_award(c.xp, items, c.won);
    EXPECT_EQ((std::array<std::uint32_t, 5>{award.xp, award.primary_xp, award.secondary_xp,
                                            award.special_xp, award.kos}),
              c.expected)
        << c.name;
    EXPECT_EQ(award.won, c.won);
    EXPECT_EQ(award.primary, 7);
    EXPECT_EQ(award.secondary, 8);
    EXPECT_EQ(award.special, 9);
  }
}

TEST(PaintHash, IsFnv1aOverTheCellBytes) {
  // With no bytes to fold in, the hash is the FNV-1a 64-bit offset basis itself.
  EXPECT_EQ(paint_hash({}), 0xcbf29ce484222325ull);
  const std::uint8_t a[] = {'a'};
  EXPECT_EQ(paint_hash(a), 0xaf63dc4c8601ec8cull);  // the published FNV-1a 64 value of "a"
  const std::uint8_t cells[] = {0, 1, 2, 0};
  const std::uint8_t swapped[] = {0, 2, 1, 0};
  // The same bytes in another order must hash differently, otherwise two teams trading cells would
  // go unnoticed.
  EXPECT_NE(paint_hash(cells), paint_hash(swapped));
}

TEST(ResultLine, PadsTheHashAndShowsPerCentWithTwoDecimals) {
  EXPECT_EQ(result_line(0xabcull, {0.41f, 0.38f}, modes::GameMode::PaintControl, {0, 0}),
            "RESULT hash=0000000000000abc team0=41.00% team1=38.00% mode=paint score=0-0");
  // The largest 32-bit score must print as unsigned; through a signed type it would come out as
  // -1.
  EXPECT_EQ(
      result_line(0xcbf29ce484222325ull, {0.0f, 1.0f}, modes::GameMode::Harvest, {4294967295u, 12}),
      "RESULT hash=cbf29ce484222325 team0=0.00% team1=100.00% mode=harvest score=4294967295-12");
}

TEST(XpLine, ListsTheAwardAndTheUses) {
  profile::MatchAward award;
  award.xp = 730;
  award.primary_xp = 365;
  award.secondary_xp = 24;
  award.special_xp = 60;
  award.kos = 1;
  sim::MatchXp xp;
  // The uses at the end of the line come from the match counters, secondary before special, while
  // the other numbers come from the award.
  xp.secondary_uses = 2;
  xp.special_uses = 1;
  EXPECT_EQ(xp_line(award, xp),
            "XP character=730 primary=365 secondary=24 special=60 kos=1 uses=2/1");
}

paint::PaintGrid grid_with(std::uint32_t floor, std::uint32_t team0, std::uint32_t team1) {
  paint::PaintGrid grid;
  // The cells feed the hash, while coverage is floor_counts divided by floor_total, so 41 of 100
  // gives 0.41. The two need not agree in these tests.
  grid.cells = {0, 1, 2};
  grid.floor_total = floor;
  grid.floor_counts = {team0, team1};
  return grid;
}

TEST(CloseMatch, FillsTheResultAndAppliesTheAwardOnce) {
  const paint::PaintGrid grid = grid_with(100, 41, 38);
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Knockout, 4, nullptr);
  state.scores = {12.0f, 12.0f};
  sim::MatchXp xp;
  xp.knockouts = {1, 0, 0};
  // The local champion stands second in the list, so it has to be found by its controller and not
  // by its position.
  const std::vector<sim::Champion> champions{champion(1, 1), champion(0, 0, Controller::local())};
  profile::Profile profile;
  profile.xp = 3900;  // level 4; the award takes it to level 5
  const MatchResult result = close_match(grid, state, xp, champions, profile);

  EXPECT_FLOAT_EQ(result.coverage[0], 0.41f);
  EXPECT_FLOAT_EQ(result.coverage[1], 0.38f);
  EXPECT_EQ(result.scores, (std::array<std::uint32_t, 2>{12, 12}));
  EXPECT_EQ(result.winner, 0);  // level on points, more paint
  EXPECT_EQ(result.local_team, 0);
  EXPECT_EQ(result.mode, modes::GameMode::Knockout);
  EXPECT_EQ(result.rows.size(), 2u);
  EXPECT_TRUE(result.award.won);
  // 500 for the win plus 100 for one knock-out. Added to 3900 this gives the 4500 checked below.
  EXPECT_EQ(result.award.xp, 600u);
  EXPECT_EQ(result.award.primary, 10);  // the local champion's carried rows
  EXPECT_EQ(result.award.secondary, 1);
  EXPECT_EQ(result.award.special, 2);
  EXPECT_EQ(profile.xp, 4500u);
  EXPECT_EQ(result.notices,
            std::vector<std::string>{"You can now change " + profile.loadouts[0].name + "!"});
  ASSERT_FALSE(result.item_level_ups.empty());
  EXPECT_EQ(result.item_level_ups[0].level, 5u);
}

TEST(CloseMatch, WithoutALocalChampionTheProfilesLoadoutTakesTheItemExperience) {
  // Dividing by a floor total of 0 would give NaN, which match_winner treats as a difference, so
  // coverage has to be set to 0 for this match to be a draw.
  const paint::PaintGrid grid = grid_with(0, 0, 0);  // no paintable floor: both 0
  const modes::ModeState state = modes::new_mode_state(modes::GameMode::PaintControl, 4, nullptr);
  const std::vector<sim::Champion> champions{champion(0, 0), champion(1, 1)};
  profile::Profile profile;
  const MatchResult result = close_match(grid, state, sim::MatchXp{}, champions, profile);
  EXPECT_EQ(result.coverage, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_FALSE(result.winner);
  EXPECT_FALSE(result.local_team);
  EXPECT_FALSE(result.award.won);
  // Without a local team there is no win to credit, yet the profile still receives the base amount
  // of a lost match.
  EXPECT_EQ(result.award.xp, 200u);
  const catalogue::LoadoutItems items = profile::active_loadout_items(profile, profile.active);
  EXPECT_EQ(result.award.primary, items.primary);
  EXPECT_EQ(result.award.secondary, items.secondary);
  EXPECT_EQ(result.award.special, items.special);
  EXPECT_EQ(profile.xp, 200u);
}

TEST(CloseMatch, ScoresSaturateToThirtyTwoBits) {
  const paint::PaintGrid grid = grid_with(10, 0, 0);
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Outposts, 4, nullptr);
  // Converting a float outside the target's range to an unsigned integer is undefined in C++, so
  // the limits must be applied before the cast. Coverage is 0 on both sides here, so the winner
  // can come from the scores alone.
  state.scores = {1e10f, -3.0f};
  profile::Profile profile;
  const MatchResult result = close_match(grid, state, sim::MatchXp{}, {}, profile);
  EXPECT_EQ(result.scores, (std::array<std::uint32_t, 2>{4294967295u, 0}));
  EXPECT_EQ(result.winner, 0);
}

TEST(ReturnRoomToVoting, OpensTheVoteCountsTheMatchAndResendsAChangedEntry) {
  profile::Profile profile;
  profile.xp = 800;  // level 2
  net::Lobby lobby;
  lobby.level = 1;
  // An empty sent_entry stands for an entry that has to be sent again. The lobby's level 1 differs
  // from the profile's level 2, so the call must clear this one.
  lobby.sent_entry = net::LobbyEntry{1, 2, 3};
  return_room_to_voting(lobby, profile);
  EXPECT_TRUE(lobby.voting);
  EXPECT_FLOAT_EQ(lobby.vote_timer, 20.0f);
  EXPECT_EQ(lobby.match_count, 1u);
  EXPECT_EQ(lobby.level, 2u);
  EXPECT_FALSE(lobby.sent_entry);

  // Filled in again by hand, so that the second call shows whether an unchanged level and reforge
  // count leave it alone.
  lobby.sent_entry = net::LobbyEntry{1, 2, 3};
  return_room_to_voting(lobby, profile);
  EXPECT_EQ(lobby.match_count, 2u);
  EXPECT_TRUE(lobby.sent_entry);  // nothing changed: no resend

  profile.reforges = 1;
  return_room_to_voting(lobby, profile);
  EXPECT_EQ(lobby.reforges, 1u);
  EXPECT_FALSE(lobby.sent_entry);
}

TEST(EndsRun, OfflineAfterOneMatchOnlineAfterTheRematches) {
  LaunchOptions unattended;
  unattended.auto_exit = true;
  LaunchOptions two_rematches = unattended;
  two_rematches.rematches = 2;
  const struct {
    const LaunchOptions* options;
    bool online;
    std::uint32_t played;
    bool ends;
  } cases[] = {
      {&unattended, false, 0, true},    {&two_rematches, false, 0, true},
      {&two_rematches, true, 1, false}, {&two_rematches, true, 2, false},
      {&two_rematches, true, 3, true},  {&unattended, true, 1, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ends_run(*c.options, c.online, c.played), c.ends) << c.played;
  EXPECT_FALSE(ends_run(LaunchOptions{}, false, 5));
}

// The close, its log lines and the leaving, registered in their order with the match state's
// resources: the pause overlay is open when the match ends.
struct MatchEndWorld {
  eng::App app;
  explicit MatchEndWorld(LaunchOptions options) {
    app.add_plugins(eng::MinimalPlugins{});
    app.insert_resource(grid_with(100, 41, 38));
    app.insert_resource(modes::new_mode_state(modes::GameMode::Knockout, 4, nullptr));
    sim::MatchXp xp;
    xp.knockouts = {1, 0, 0};
    app.insert_resource(xp);
    app.insert_resource(sim::MatchClock{});
    app.insert_resource(MatchSetup{});
    app.insert_resource(std::move(options));
    app.insert_resource(bots::BotStats{});
    app.insert_resource(MatchResult{});
    app.insert_resource(profile::Profile{});
    app.insert_resource(net::Lobby{});
    app.insert_resource(ui::Paused{true});
    app.insert_resource(eng::NextState<AppState>{});
    app.world().spawn(champion(0, 0, Controller::local()));
    // The close must come first: the log reads the result it fills, and leaving before the close
    // would show the results of a match not yet awarded.
    app.add_systems(eng::Update, {eng::system<close_finished_match>(),
                                  eng::system<log_match_close>(), eng::system<finish_match>()});
  }
  // The id of the next exit message to count. Messages can outlive the frame that wrote them, so
  // counting from the start could report the same exit twice.
  std::uint64_t seen_exits = 0;
  // Runs a frame in the given phase; the exit requests written in it.
  std::size_t frame(sim::MatchPhase phase) {
    app.world().resource_mut<sim::MatchClock>()->phase = phase;
    // Cleared before the update, so leaves_for_results tells about this frame and not about a
    // request left from an earlier one.
    app.world().resource_mut<eng::NextState<AppState>>()->pending.reset();
    app.update();
    std::size_t exits = 0;
    const auto& messages = *app.world().resource<eng::Messages<eng::AppExit>>();
    messages.for_each_from(seen_exits, [&](const eng::AppExit&) { ++exits; });
    seen_exits = messages.next_id();
    return exits;
  }
  std::uint32_t profile_xp() { return app.world().resource<profile::Profile>()->xp; }
  bool leaves_for_results() {
    return app.world().resource<eng::NextState<AppState>>()->pending == AppState::Results;
  }
};

TEST(MatchEndSystems, CloseOnceInTheFirstOverFrameThenLeaveForTheResultsOrEndTheRun) {
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "unattended" : "attended");
    LaunchOptions options;
    options.auto_exit = unattended;
    MatchEndWorld w(options);
    EXPECT_EQ(w.frame(sim::MatchPhase::Playing), 0u);
    EXPECT_EQ(w.profile_xp(), 0u);
    EXPECT_EQ(w.frame(sim::MatchPhase::Over), unattended ? 1u : 0u);
    // Team 0 leads 41 to 38 on paint at level scores, so this is 500 for the win plus 100 for the
    // knock-out.
    const std::uint32_t awarded = w.profile_xp();
    EXPECT_GT(awarded, 0u);
    EXPECT_EQ(w.leaves_for_results(), !unattended);
    EXPECT_FALSE(w.app.world().resource<ui::Paused>()->value);
    EXPECT_EQ(w.app.world().resource<MatchResult>()->award.xp, awarded);

    // Later frames of the same end change nothing; the next match's end closes again.
    w.app.world().resource_mut<ui::Paused>()->value = true;
    EXPECT_EQ(w.frame(sim::MatchPhase::Over), 0u);
    EXPECT_EQ(w.profile_xp(), awarded);
    EXPECT_FALSE(w.leaves_for_results());
    EXPECT_TRUE(w.app.world().resource<ui::Paused>()->value);
    // One frame outside Over is enough to arm the close again. The counters in the world are
    // unchanged, so the second end awards the same amount and the total doubles.
    EXPECT_EQ(w.frame(sim::MatchPhase::Playing), 0u);
    EXPECT_EQ(w.frame(sim::MatchPhase::Over), unattended ? 1u : 0u);
    EXPECT_EQ(w.profile_xp(), 2 * awarded);
    EXPECT_EQ(w.leaves_for_results(), !unattended);
  }
}

}  // namespace
}  // namespace quillmere::modes
