// A knock-out in a running headless match: the fatal hit, then the next frame's consequences on
// the champions that match start made.
#include <gtest/gtest.h>

#include "modes/mode_state.hpp"
#include "shared/event_bus.hpp"
#include "sim/match_xp.hpp"
#include "spawns/spawn_memory.hpp"
#include "stadium/crowd_mood.hpp"
#include "support/event_match_runner.hpp"
#include "ui/kill_feed.hpp"

namespace quillmere::testing {
namespace {

TEST(EventMatch, AFatalHitInAKnockoutMatchScoresOnTheNextFrame) {
  MatchRunner runner(practice_setup(modes::GameMode::Knockout, 120.0f));
  add_event_consumer(runner);
  ASSERT_TRUE(play_until_playing(runner));

  // As if the local player's shot landed: slot 0 (team 0) hits the bot of slot 1 (team 1).
  net::push_sim_event(runner.resource<net::EventBus>(),
                      net::Hit{1, 0, 500.0f, catalogue::SlotKind::Primary, false});
  runner.step();
  sim::Champion victim;
  for (const sim::Champion& c : runner.champions()) {
    if (c.slot == 1) victim = c;
  }
  EXPECT_TRUE(victim.knocked_out);
  EXPECT_EQ(victim.downs, 0);
  EXPECT_EQ(runner.resource<modes::ModeState>().scores[0], 0.0f);

  runner.step();
  for (const sim::Champion& c : runner.champions()) {
    if (c.slot == 1) {
      EXPECT_EQ(c.downs, 1);
    }
    if (c.slot == 0) {
      EXPECT_EQ(c.knockouts, 1);
    }
  }
  EXPECT_EQ(runner.resource<modes::ModeState>().scores[0], 1.0f);
  EXPECT_EQ(runner.resource<ui::KillFeed>().entries.size(), 1u);
  EXPECT_EQ(runner.resource<sim::MatchXp>().knockouts[0], 1u);
  EXPECT_EQ(runner.resource<stadium::CrowdMood>().value, 0.75f);
  EXPECT_EQ(runner.resource<spawns::SpawnMemory>().knockout_spots[1].size(), 1u);
  EXPECT_TRUE(runner.resource<net::EventBus>().local.empty());
}

}  // namespace
}  // namespace quillmere::testing
