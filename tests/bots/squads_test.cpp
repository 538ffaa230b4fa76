// The squads' start value, team and member lookup, and their reset on entering a match.
#include "bots/squads.hpp"

#include <gtest/gtest.h>

#include "support/match_runner.hpp"

namespace quillmere::bots {
namespace {

// Checks the default squads, their lookups and the reset on entering a match. The lookups keep the
// low bits of the number given, so team 2 (binary 10) lands on entry 0 and member 17 (binary
// 10001) on entry 1; comparing addresses shows that they return the entry itself, not a copy. The
// second test changes squads, stimuli and statistics, enters the match state and expects start
// values again.
TEST(Squads, StartWithEveryMemberUnassignedAndAreIndexedByLowBits) {
  Squads squads = default_squads();
  for (const SquadTeam& team : squads.teams) {
    for (const SquadMember& member : team.members)
      EXPECT_EQ(member.state, SquadMemberState::Unassigned);
    EXPECT_EQ(team.replan_timer, 0.0f);
    EXPECT_EQ(team.momentum, 0.0f);
  }
  EXPECT_EQ(&squad_team(squads, 2), &squads.teams[0]);
  EXPECT_EQ(&squad_team(squads, 1), &squads.teams[1]);
  EXPECT_EQ(&squad_member(squads.teams[0], 17), &squads.teams[0].members[1]);
}

TEST(Squads, EnteringAMatchResetsSquadsInboxesAndStatistics) {
  testing::MatchRunner runner(testing::practice_setup(modes::GameMode::PaintControl, 30.0f));
  Squads& squads = runner.resource<Squads>();
  EXPECT_EQ(squads, default_squads());
  // These writes make the squads differ from their defaults; otherwise the comparison after the
  // step would pass without any reset.
  squads.node_owners = {1, 2, 3};
  squads.node_owner_timer = 0.2f;
  squad_team(squads, 1).momentum = 2.0f;
  squad_team(squads, 0).sightings.push_back({});
  squad_member(squad_team(squads, 0), 3).state = SquadMemberState::Active;
  squad_member(squad_team(squads, 0), 3).duty = HuntDuty{{1.0f, 0.0f, 2.0f}};
  Stimuli& stimuli = runner.resource<Stimuli>();
  stimuli.hits.push_back({1, 2});
  stimuli.knockouts.push_back({3, 4});
  stimuli.pings.push_back({});
  BotStats& stats = runner.resource<BotStats>();
  stats.mode_time[2] = 12.0f;
  stats.routes = 9;

  runner.request(AppState::Match);
  // The requested state is entered within this step, and nothing later in it may write to the
  // squads, or the comparison fails.
  runner.step();
  ASSERT_EQ(runner.state(), AppState::Match);
  EXPECT_EQ(runner.resource<Squads>(), default_squads());
  const Stimuli& emptied = runner.resource<Stimuli>();
  EXPECT_TRUE(emptied.hits.empty() && emptied.knockouts.empty() && emptied.pings.empty());
  EXPECT_EQ(runner.resource<BotStats>(), BotStats{});
}

}  // namespace
}  // namespace quillmere::bots
