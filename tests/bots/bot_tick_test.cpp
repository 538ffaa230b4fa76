// The bot tick's team knowledge (knock-outs, enemy pings, team-mate markers), the shared ping
// cooldown, the first-tick temperament and the knock-out hold; and the system in a small world.
#include "bots/bot_tick.hpp"

#include <gtest/gtest.h>

#include "support/bot_fixtures.hpp"

namespace quillmere::bots {
namespace {

using testing::bot_champion;

TEST(MarkPings, AnEnemyPingWithin7MetresMarksTheNearestEnemyAtThePingPoint) {
  const sim::Champion enemy = bot_champion(2, 1, {10.0f, 0.0f, 0.0f});
  const sim::Champion mate = bot_champion(3, 0, {10.0f, 0.0f, 1.0f});
  const std::vector<const sim::Champion*> champions{&mate, &enemy};
  for (const auto& [distance, marks] : {std::pair{6.9f, true}, std::pair{7.0f, false}}) {
    Squads squads;
    const PingStimulus ping{callouts::PingKind::Enemy, 1, 0, {10.0f - distance, 0.0f, 0.0f}};
    mark_pings(squads, champions, std::vector<std::uint8_t>{1, 3}, {&ping, 1});
    const SquadTeam& team = squad_team(squads, 0);
    ASSERT_EQ(team.sightings.size(), marks ? 1u : 0u) << distance;
    if (marks) {
      EXPECT_EQ(team.sightings[0].enemy, 2);
      EXPECT_EQ(team.sightings[0].point, ping.point);
    }
    EXPECT_TRUE(team.markers.empty());
  }
}

TEST(MarkPings, OnlyAPersonsPingBecomesItsOneMarker) {
  Squads squads;
  const std::vector<PingStimulus> pings{{callouts::PingKind::Push, 0, 0, {1.0f, 0.0f, 0.0f}},
                                        {callouts::PingKind::Hold, 0, 0, {2.0f, 0.0f, 0.0f}},
                                        {callouts::PingKind::Hold, 3, 0, {3.0f, 0.0f, 0.0f}}};
  mark_pings(squads, {}, std::vector<std::uint8_t>{3}, pings);
  const SquadTeam& team = squad_team(squads, 0);
  ASSERT_EQ(team.markers.size(), 1u);
  EXPECT_EQ(team.markers[0].slot, 0);
  EXPECT_EQ(team.markers[0].kind, callouts::PingKind::Hold);
  EXPECT_FLOAT_EQ(team.markers[0].seconds_left, MATE_MARKER_SECONDS);
}

TEST(MarkKnockouts, MarksTheVictimsTeamAndSkipsUnknownSlots) {
  const sim::Champion victim = bot_champion(2, 1, {4.0f, 0.0f, 5.0f});
  const std::vector<const sim::Champion*> champions{&victim};
  const std::vector<SlotPair> knockouts{{2, 1}, {6, 1}};
  Squads squads;
  mark_knockouts(squads, champions, knockouts);
  ASSERT_EQ(squad_team(squads, 1).ko_markers.size(), 1u);
  EXPECT_EQ(squad_team(squads, 1).ko_markers[0].point, victim.position);
  EXPECT_FLOAT_EQ(squad_team(squads, 0).momentum, 1.0f);
  EXPECT_TRUE(squad_team(squads, 0).ko_markers.empty());
}

TEST(PushBotPing, TheTeamsCooldownLetsOnlyTheFirstPingOutUntilItRunsDown) {
  Squads squads;
  net::EventBus bus;
  EXPECT_TRUE(push_bot_ping(squads, bus, 1, 0, callouts::PingKind::Enemy, {1.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(push_bot_ping(squads, bus, 3, 0, callouts::PingKind::Enemy, {2.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(push_bot_ping(squads, bus, 2, 1, callouts::PingKind::Enemy, {3.0f, 0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(squad_team(squads, 0).ping_cooldown, BOT_PING_COOLDOWN);
  ASSERT_EQ(bus.local.size(), 2u);
  ASSERT_EQ(bus.outgoing.size(), 2u);
  const auto& first = std::get<net::Ping>(bus.local[0]);
  EXPECT_EQ(first.sender, 1);
  EXPECT_EQ(first.team, 0);
  EXPECT_EQ(first.position, glm::vec3(1.0f, 0.0f, 0.0f));

  count_down_ping_cooldowns(squads, BOT_PING_COOLDOWN - 0.5f);
  EXPECT_FALSE(push_bot_ping(squads, bus, 3, 0, callouts::PingKind::Enemy, {}));
  count_down_ping_cooldowns(squads, 1.0f);
  EXPECT_EQ(squad_team(squads, 0).ping_cooldown, 0.0f) << "never below 0";
  EXPECT_TRUE(push_bot_ping(squads, bus, 3, 0, callouts::PingKind::Enemy, {}));
}

TEST(DrawTemperament, DrawsFiveValuesInRange) {
  const sim::Champion champion = bot_champion(1, 0, {0.0f, 0.0f, 0.0f});
  BotBrain brain;
  GameRng rng;
  const GameRng before = rng;
  draw_temperament(brain, champion, rng);
  EXPECT_EQ(testing::draws_between(before, rng), 5);
  EXPECT_TRUE(brain.initialised);
  EXPECT_GE(brain.aggression, -1.0f);
  EXPECT_LT(brain.aggression, 1.0f);
  EXPECT_GE(brain.skill_scale, 0.92f);
  EXPECT_LT(brain.skill_scale, 1.08f);
  EXPECT_LT(brain.perception_timer, 1.0f / 15.0f);
  EXPECT_FLOAT_EQ(brain.strafe_sign, 1.0f);
  EXPECT_EQ(brain.look_point, glm::vec3(0.0f, 0.0f, -10.0f));
}

TEST(HoldKnockedOut, DropsThePlansAndHoldsTheIntent) {
  sim::Champion champion = bot_champion(1, 0, {3.0f, 0.0f, 4.0f}, 0.5f);
  champion.knocked_out = true;
  BotBrain brain;
  brain.task.path = {Waypoint{}};
  brain.task.move_target = glm::vec3(1.0f);
  brain.task.mode = BotMode::Fight;
  brain.aim.has_target = true;
  brain.aim.offset_yaw = 0.2f;
  SquadTeam team;
  team.member_sectors[1] = {4, 5};
  sim::Intent intent;
  intent.fire = true;
  intent.move = {1.0f, 0.0f};
  hold_knocked_out(champion, intent, brain, team);
  EXPECT_EQ(intent.move, glm::vec2(0.0f));
  EXPECT_FALSE(intent.fire);
  EXPECT_FLOAT_EQ(intent.yaw, 0.5f);
  EXPECT_EQ(intent.aim, champion.position);
  EXPECT_TRUE(brain.task.path.empty());
  EXPECT_FALSE(brain.task.move_target);
  EXPECT_EQ(brain.task.mode, BotMode::Work);
  EXPECT_FALSE(brain.aim.has_target);
  EXPECT_FLOAT_EQ(brain.aim.offset_yaw, 0.0f);
  EXPECT_TRUE(team.member_sectors[1].empty());
}

}  // namespace
}  // namespace quillmere::bots
