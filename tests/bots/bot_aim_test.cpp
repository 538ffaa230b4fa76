// The angle wrap, the turning controller's limits, the aim target and its errors, the look
// target order and idle look, the aim point, the shot lead, the lob solver and the throw range.
#include "bots/bot_aim.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "support/bot_fixtures.hpp"

namespace quillmere::bots {
namespace {

using catalogue::HandlingKind;
using testing::bot_champion;
using testing::boxes_only;
using testing::draws_between;
using testing::tuning_at;
using testing::wall_box;

// One tick at 60 Hz. Tests that want round numbers pass 0.1 instead.
constexpr float FRAME = 1.0f / 60.0f;

TEST(WrapAngle, IntoMinusPiExclusiveToPiInclusive) {
  struct Case {
    float angle;
    float wrapped;
  };
  // Both ends of the range map to +PI, so a half turn has one representation. The last case is the
  // difference of two headings beside the seam: 2 PI - 0.2 must come out as -0.2. A wrong sign at
  // PI would miss by a whole turn, far over the tolerance.
  const Case cases[] = {
      {0.5f, 0.5f},
      {-0.5f, -0.5f},
      {PI, PI},
      {-PI, PI},
      {3.0f * PI, PI},
      {TWO_PI - 0.1f, -0.1f},
      {-TWO_PI + 0.1f, 0.1f},
      {(PI - 0.1f) - (-PI + 0.1f), -0.2f},
  };
  for (const Case& c : cases) EXPECT_NEAR(wrap_angle(c.angle), c.wrapped, 1e-5f) << c.angle;
}

TEST(AimBot, TurnsTheShortWayAcrossTheSeam) {
  AimState aim;
  GameRng rng;
  const skill::BotTuning elite = tuning_at(3);  // gain 14, turn limit 10
  // The raw difference is 2 PI - 0.2, wrapped to -0.2, so the bot should turn through the seam.
  // The wanted rate of -2.8 rad/s is out of reach in one tick: 90 rad/s per second over 1/60 s
  // allows -1.5.
  const YawPitch turned =
      aim_bot(aim, {-PI + 0.1f, 0.0f}, {PI - 0.1f, 0.0f}, 1.0f, 0.0f, elite, rng, FRAME);
  // Wanted rate -0.2 x 14, reached from rest by at most 9 x 10 rad/s per second.
  EXPECT_FLOAT_EQ(aim.yaw_rate, -9.0f * 10.0f * FRAME);
  // The limited rate of 1.5 rad/s moves the yaw by 1.5 / 60 = 0.025, which does not cross the seam
  // yet.
  EXPECT_NEAR(turned.yaw, -PI + 0.1f - 0.025f, 1e-5f);
}

TEST(AimBot, TurnRateNeverExceedsTheScaledLimit) {
  AimState aim;
  GameRng rng;
  const skill::BotTuning regular = tuning_at(1);  // turn limit 5
  YawPitch facing{0.0f, 0.0f};
  float fastest = 0.0f;
  for (int tick = 0; tick < 240; ++tick) {
    // The target keeps running away: the error stays large.
    const YawPitch wanted{wrap_angle(facing.yaw + 2.5f), 0.0f};
    const YawPitch before = facing;
    // The turn scale of 0.6 lowers the limit from 5 to 3 rad/s, the figure both checks below use.
    facing = aim_bot(aim, facing, wanted, 0.6f, 0.0f, regular, rng, FRAME);
    fastest = std::max(fastest, std::abs(aim.yaw_rate));
    // The difference is wrapped because the bot spins through the seam several times; unwrapped,
    // such a tick would look like almost a full turn.
    EXPECT_LE(std::abs(wrap_angle(facing.yaw - before.yaw)), 3.0f * FRAME + 1e-6f);
  }
  // The limit must also be reached: a controller that turned too slowly would pass the check
  // inside the loop.
  EXPECT_FLOAT_EQ(fastest, 3.0f);
}

TEST(AimBot, PitchStopsAtTheCapLookingStraightUp) {
  // Straight up asks for a pitch beyond BOT_MAX_PITCH, so the controller keeps pushing and the
  // clamp has to hold it.
  const YawPitch up = facing_towards({0.0f, 5.0f, 0.0f});
  EXPECT_FLOAT_EQ(up.pitch, PI / 2.0f);
  AimState aim;
  GameRng rng;
  YawPitch facing{0.0f, 0.0f};
  for (int tick = 0; tick < 120; ++tick) {
    facing = aim_bot(aim, facing, up, 1.0f, 0.0f, tuning_at(3), rng, FRAME);
    EXPECT_LE(facing.pitch, BOT_MAX_PITCH);
  }
  // Exact equality is right here, as the clamp assigns the constant itself.
  EXPECT_EQ(facing.pitch, BOT_MAX_PITCH);
}

TEST(AimBot, ErrorsDecayAndWanderOnlyWithATarget) {
  AimState aim;
  aim.offset_yaw = 0.1f;
  aim.offset_pitch = -0.05f;
  aim.wander_yaw = 0.02f;
  aim.wander_timer = 0.5f;
  GameRng rng;
  const GameRng start = rng;
  const skill::BotTuning elite = tuning_at(3);  // aim decay 2.4

  // A copy with has_target still false, so both halves of the test start from the same errors.
  AimState untouched = aim;
  aim_bot(untouched, {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, 0.0f, elite, rng, 0.1f);
  EXPECT_EQ(untouched.offset_yaw, 0.1f) << "no target: the errors stay";
  EXPECT_EQ(untouched.wander_yaw, 0.02f);
  EXPECT_EQ(rng.state, start.state);

  aim.has_target = true;
  aim_bot(aim, {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, 0.0f, elite, rng, 0.1f);
  // Each error shrinks by decay times step, 2.4 * 0.1 = 0.24, leaving 0.076 of the 0.1.
  EXPECT_FLOAT_EQ(aim.offset_yaw, 0.1f * (1.0f - 0.24f));
  EXPECT_FLOAT_EQ(aim.offset_pitch, -0.05f * (1.0f - 0.24f));
  // The wander closes 0.35 of the gap to its goal in 0.1 s. With the goal at zero, 0.02 becomes
  // 0.013.
  EXPECT_FLOAT_EQ(aim.wander_yaw, 0.02f * (1.0f - 0.35f)) << "drifts towards the zero goal";
  EXPECT_EQ(rng.state, start.state) << "the wander goal is not due yet";

  // Moving at 7 m/s or more the wander grows by half.
  aim.wander_timer = 0.05f;
  // The 0.05 s left on the timer run out within this 0.1 s step, so a new goal and a new timer are
  // drawn. The speed of 9 is above the 7 m/s at which the growth is complete.
  aim_bot(aim, {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, 9.0f, elite, rng, 0.1f);
  EXPECT_EQ(draws_between(start, rng), 3);
  EXPECT_GE(aim.wander_timer, 0.3f);
  EXPECT_LT(aim.wander_timer, 0.8f);
  // Pitch errors are scaled to 0.7 of yaw errors. Dividing that out gives back the radius, which
  // can be compared with one bound.
  const float size = std::hypot(aim.wander_goal_yaw, aim.wander_goal_pitch / 0.7f);
  EXPECT_LE(size, elite.aim_error * 0.95f * 1.5f + 1e-6f);
}

EnemyMemory seen_entry(std::uint8_t enemy, glm::vec3 position, bool visible, float since_seen) {
  EnemyMemory entry =
      testing::remembered(enemy, MemorySource::Seen, since_seen, visible ? 1.0f : 0.8f);
  entry.position = position;
  entry.visible = visible;
  // Sight is full for a visible enemy and empty otherwise, while since_seen stays as passed, so an
  // entry can be visible and still carry an age of 0.1 s.
  entry.sight_buildup = visible ? 1.0f : 0.0f;
  return entry;
}

TEST(PlanAim, TargetHoldsForSevenTenthsOfASecondUnlessProtected) {
  struct Case {
    const char* name;
    EnemyMemory entry;
    bool locked_on;
    bool target;
  };
  // Visible, fresh and locked at once, so protection is the one thing that can reject it.
  EnemyMemory protected_entry = seen_entry(4, {0.0f, 0.0f, -10.0f}, true, 0.0f);
  protected_entry.is_protected = true;
  // A lock holds a hidden enemy while since_seen is under 0.7 s; at exactly 0.7 the target is
  // gone.
  const Case cases[] = {
      {"visible", seen_entry(4, {0.0f, 0.0f, -10.0f}, true, 0.0f), false, true},
      {"locked, seen 0.69 s ago", seen_entry(4, {0.0f, 0.0f, -10.0f}, false, 0.69f), true, true},
      {"locked, seen 0.7 s ago", seen_entry(4, {0.0f, 0.0f, -10.0f}, false, 0.7f), true, false},
      {"unseen without a lock", seen_entry(4, {0.0f, 0.0f, -10.0f}, false, 0.1f), false, false},
      {"protected", protected_entry, true, false},
  };
  const sim::Champion champion = bot_champion(0, 0, glm::vec3(0.0f));
  for (const Case& c : cases) {
    BotBrain brain;
    brain.memory = {c.entry};
    brain.task.locked_on = c.locked_on;
    // Set in every case, also without a lock: locked_on decides whether this slot means anything,
    // as the fourth case shows.
    brain.locked_target = 4;
    GameRng rng;
    const AimPlan plan = plan_aim(brain, champion, tuning_at(2), rng);
    EXPECT_EQ(plan.target.has_value(), c.target) << c.name;
    // The flag in the brain must agree with the returned plan, because aim_bot reads it to decide
    // whether the errors decay and wander.
    EXPECT_EQ(brain.aim.has_target, c.target) << c.name;
  }

  // The lock wins over a nearer visible enemy; a lock on an enemy with no memory aims at nothing.
  BotBrain brain;
  // Enemy 5 is visible at 3 m, enemy 4 hidden at 20 m but within the hold time, so distance and
  // sight both speak against the lock.
  brain.memory = {seen_entry(5, {0.0f, 0.0f, -3.0f}, true, 0.0f),
                  seen_entry(4, {0.0f, 0.0f, -20.0f}, false, 0.3f)};
  brain.task.locked_on = true;
  brain.locked_target = 4;
  GameRng rng;
  EXPECT_EQ(plan_aim(brain, champion, tuning_at(2), rng).target->enemy, 4);
  // Enemy 5 is still visible, yet it must not be taken in place of the locked enemy.
  brain.locked_target = 6;
  EXPECT_FALSE(plan_aim(brain, champion, tuning_at(2), rng).target);
}

TEST(PlanAim, AcquisitionErrorDrawnPerTargetAndClearedWhenLost) {
  const sim::Champion champion = bot_champion(0, 0, glm::vec3(0.0f));
  const skill::BotTuning veteran = tuning_at(2);  // aim error 0.08
  BotBrain brain;
  brain.memory = {seen_entry(4, {0.0f, 0.0f, -10.0f}, true, 0.0f)};
  GameRng rng;
  GameRng start = rng;
  plan_aim(brain, champion, veteran, rng);
  EXPECT_EQ(draws_between(start, rng), 2);
  EXPECT_EQ(brain.aim.target_slot, 4);
  // With the pitch scale undone, the error lies on a ring from 1.2 to 2.4 times the aim error,
  // here 0.096 to 0.192. It does not start near zero, so a new target is not hit perfectly at
  // once.
  const float size = std::hypot(brain.aim.offset_yaw, brain.aim.offset_pitch / 0.7f);
  EXPECT_GE(size, 1.2f * 0.08f - 1e-6f);
  EXPECT_LT(size, 2.4f * 0.08f);

  // The same target keeps its decaying error.
  const AimState kept = brain.aim;
  start = rng;
  plan_aim(brain, champion, veteran, rng);
  // Compares the whole state, so a repeated call may not change a timer or a rate either.
  EXPECT_EQ(brain.aim, kept);
  EXPECT_EQ(rng.state, start.state);

  // Another enemy draws a new one.
  brain.memory = {seen_entry(5, {0.0f, 0.0f, -10.0f}, true, 0.0f)};
  plan_aim(brain, champion, veteran, rng);
  EXPECT_EQ(brain.aim.target_slot, 5);
  // start was taken before the repeated call for enemy 4, so this also counts that call: none
  // there, two for the new enemy.
  EXPECT_EQ(draws_between(start, rng), 2);

  // Losing it zeroes the errors at once and keeps the turn rates.
  brain.aim.wander_yaw = 0.03f;
  brain.aim.wander_pitch = 0.02f;
  brain.aim.yaw_rate = 1.5f;
  // There is no lock in this brain, so losing sight is enough to drop the target.
  brain.memory[0].visible = false;
  brain.memory[0].since_seen = 2.0f;
  plan_aim(brain, champion, veteran, rng);
  EXPECT_FALSE(brain.aim.has_target);
  EXPECT_EQ(brain.aim.offset_yaw, 0.0f);
  EXPECT_EQ(brain.aim.offset_pitch, 0.0f);
  EXPECT_EQ(brain.aim.wander_yaw, 0.0f);
  EXPECT_EQ(brain.aim.wander_pitch, 0.0f);
  // aim_bot ramps from the current rate. Clearing it with the errors would stop the turn dead.
  EXPECT_EQ(brain.aim.yaw_rate, 1.5f);
}

TEST(PlanAim, LooksAtTheStrongestUnseenEnemyAboveAQuarterConfidence) {
  const sim::Champion champion = bot_champion(0, 0, glm::vec3(0.0f));
  BotBrain brain;
  EnemyMemory lead = seen_entry(4, {2.0f, 0.0f, -10.0f}, false, 2.0f);
  lead.velocity = {1.0f, 0.0f, -1.0f};
  lead.confidence = 0.3f;
  EnemyMemory weaker = lead;
  weaker.enemy = 5;
  weaker.confidence = 0.1f;
  // The weaker entry comes first, so taking the first hidden enemy would fail.
  brain.memory = {weaker, lead};
  GameRng rng;
  const AimPlan plan = plan_aim(brain, champion, tuning_at(2), rng);
  ASSERT_TRUE(plan.lead_point);
  // The remembered position moves on by one second of velocity, although the sighting is 2 s old,
  // and is raised by 1 m: (2, 0, -10) becomes (3, 1, -11).
  EXPECT_EQ(*plan.lead_point, glm::vec3(3.0f, 1.0f, -11.0f));
  // Index 1 is the stronger entry. Exactly 0.25 is not enough, and the other one has 0.1, so
  // nothing is left to look at.
  brain.memory[1].confidence = 0.25f;
  EXPECT_FALSE(plan_aim(brain, champion, tuning_at(2), rng).lead_point);
}

// Owns what a scene is built from, so it must outlive the scenes it hands out.
struct AimWorld {
  arena::Arena arena;
  NavGraph nav;
  std::vector<float> danger;
  std::vector<sim::Champion> champions;
  std::vector<const sim::Champion*> list;

  // The list points into champions and is rebuilt on each call, since assigning or growing that
  // vector would leave old pointers dangling. Take a new scene after such a change.
  AimScene scene() {
    list.clear();
    for (const sim::Champion& c : champions) list.push_back(&c);
    return AimScene{arena, nav, danger, list};
  }
};

TEST(LookTarget, FirstThatApplies) {
  AimWorld world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f)), bot_champion(4, 1, {0.0f, 0.0f, -10.0f})};
  sim::Champion& bot = world.champions[0];
  bot.stats.handling = HandlingKind::Charger;  // aims at the base point itself
  EnemyMemory entry = seen_entry(4, {0.0f, 0.0f, -10.0f}, true, 0.1f);
  // The lead is velocity times the entry's age, 4 * 0.1 = 0.4 m along x. The upward 2 m/s must not
  // show: the expected height is the plain 1 m chest point.
  entry.velocity = {4.0f, 2.0f, 0.0f};
  // Plans are written by hand so that each source of a look point can be switched on alone,
  // without plan_aim choosing.
  const AimPlan with_target{entry, std::nullopt};
  const AimPlan with_lead{std::nullopt, glm::vec3(5.0f, 1.0f, 5.0f)};
  const glm::vec3 mode_point{1.0f, 0.0f, -3.0f};
  const skill::BotTuning tuning = tuning_at(2);
  GameRng rng;

  BotBrain brain;
  LookTarget look =
      choose_look_target(bot, brain, with_target, mode_point, world.scene(), tuning, rng, FRAME);
  EXPECT_EQ(look.point, glm::vec3(0.4f, 1.0f, -10.0f)) << "target: led by 0.1 s, chest high";
  EXPECT_EQ(look.turn_scale, 1.0f);
  EXPECT_EQ(look.shot_point, look.point);

  // Changes the champion in the world and not the memory entry, so the lower aim height must come
  // from the live state.
  world.champions[1].submerged = true;
  look = choose_look_target(bot, brain, with_target, mode_point, world.scene(), tuning, rng, FRAME);
  EXPECT_FLOAT_EQ(look.point.y, 0.3f) << "a diving target is aimed low";

  brain.task.held_aim = {{7.0f, 1.0f, 7.0f}, 1.0f, HeldAimKind::Throw};
  look = choose_look_target(bot, brain, with_target, mode_point, world.scene(), tuning, rng, FRAME);
  EXPECT_EQ(look.point, glm::vec3(7.0f, 1.0f, 7.0f)) << "a held throw overrides the target";
  // The throw takes over the view, but the shot point of the target is still reported. With an
  // empty plan below there is none.
  EXPECT_TRUE(look.shot_point);
  look = choose_look_target(bot, brain, AimPlan{}, mode_point, world.scene(), tuning, rng, FRAME);
  EXPECT_EQ(look.point, glm::vec3(7.0f, 1.0f, 7.0f));
  EXPECT_EQ(look.turn_scale, 1.0f);
  EXPECT_FALSE(look.shot_point);

  // The kind alone ends the hold; the old point stays in the struct and must be ignored.
  brain.task.held_aim.kind = HeldAimKind::None;
  // The mode's point comes before the remembered enemy and is turned to more slowly, 0.6 against
  // 0.8.
  look = choose_look_target(bot, brain, with_lead, mode_point, world.scene(), tuning, rng, FRAME);
  EXPECT_EQ(look.point, mode_point);
  EXPECT_EQ(look.turn_scale, 0.6f);
  look = choose_look_target(bot, brain, with_lead, std::nullopt, world.scene(), tuning, rng, FRAME);
  EXPECT_EQ(look.point, glm::vec3(5.0f, 1.0f, 5.0f));
  EXPECT_EQ(look.turn_scale, 0.8f);
}

TEST(LookTarget, IdleLookPastTheNextWaypointOrAtTheLookPoint) {
  AimWorld world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f))};
  const skill::BotTuning tuning = tuning_at(2);
  GameRng rng;
  const GameRng start = rng;
  BotBrain brain;
  brain.look_point = {3.0f, 2.0f, 1.0f};
  brain.look_timer = 1.0f;
  LookTarget look = choose_look_target(world.champions[0], brain, AimPlan{}, std::nullopt,
                                       world.scene(), tuning, rng, 0.1f);
  EXPECT_EQ(look.point, brain.look_point);
  EXPECT_EQ(look.turn_scale, 0.6f);
  // The timer runs down by the step even when the stored point is kept. No draw is due until it
  // ends.
  EXPECT_FLOAT_EQ(brain.look_timer, 0.9f);
  EXPECT_EQ(rng.state, start.state);

  brain.task.path = {Waypoint{0, {0.0f, 0.5f, -5.0f}, NO_INDEX, NavEdgeKind::Walk}};
  look = choose_look_target(world.champions[0], brain, AimPlan{}, std::nullopt, world.scene(),
                            tuning, rng, 0.1f);
  // The view goes 8 m beyond the waypoint along the way from the bot, and 1.2 m above it: -5
  // becomes -13 and 0.5 becomes 1.7.
  EXPECT_EQ(look.point, glm::vec3(0.0f, 1.7f, -13.0f));

  brain.task.path[0].position = {0.0f, 0.5f, -1.0f};  // within 1.5 m
  look = choose_look_target(world.champions[0], brain, AimPlan{}, std::nullopt, world.scene(),
                            tuning, rng, 0.1f);
  EXPECT_EQ(look.point, brain.look_point);

  brain.task.path[0].position = {0.0f, 0.5f, -5.0f};
  // The waypoint is back at 5 m, where it was followed with 0.8 s left. The timer is the
  // difference: near its end the stored look point wins.
  brain.look_timer = 0.55f;  // 0.45 after this frame
  look = choose_look_target(world.champions[0], brain, AimPlan{}, std::nullopt, world.scene(),
                            tuning, rng, 0.1f);
  EXPECT_EQ(look.point, brain.look_point);
  EXPECT_EQ(rng.state, start.state);
}

TEST(IdleLookPoint, DangerWaypointOrEnemySideByTheSecondDraw) {
  AimWorld world;
  world.nav.sector_centroids = {
      {5.0f, 0.0f, 5.0f}, {10.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}};
  // The third is the most dangerous but beyond 26 m; the fourth ties the second and is later.
  world.danger = {0.5f, 0.9f, 2.0f, 0.9f};
  // From here the second sector is about 10.8 m away and the fourth 16 m, so the tie in danger
  // goes to the later index and not to the nearer one.
  world.champions = {bot_champion(0, 0, {0.0f, 0.0f, 4.0f})};
  const glm::vec3 waypoint{-2.0f, 0.0f, 3.0f};
  int by_branch[3] = {0, 0, 0};
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    // The same seed runs with and without a path. A second draw of 0.7, for instance, picks the
    // waypoint in one run and the enemy side in the other.
    for (const bool has_path : {false, true}) {
      BotBrain brain;
      if (has_path) brain.task.path = {Waypoint{0, waypoint, NO_INDEX, NavEdgeKind::Walk}};
      GameRng rng{seed};
      GameRng copy = rng;
      choose_idle_look_point(world.champions[0], brain, world.scene(), rng);
      // Four draws whichever branch is taken, so the choice does not shift the random stream for
      // what follows.
      EXPECT_EQ(draws_between(copy, rng), 4);
      // Replays the draws in the order the code must use them: timer, branch, x offset, z offset.
      // Swapping two in the code changes the expected point.
      const float u1 = copy.uniform();
      const float u2 = copy.uniform();
      const float u3 = copy.uniform();
      const float u4 = copy.uniform();
      // The enemy side for team 0: x = 30 and three tenths of the bot's own z, 0.3 * 4 = 1.2. The
      // offset below adds another metre of height.
      glm::vec3 base{30.0f, 1.0f, 0.3f * 4.0f};
      int branch = 2;
      if (u2 < 0.55f) {
        base = world.nav.sector_centroids[3];
        branch = 0;
      } else if (has_path && u2 < 0.8f) {
        base = waypoint;
        branch = 1;
      }
      ++by_branch[branch];
      EXPECT_FLOAT_EQ(brain.look_timer, 1.4f + 2.0f * u1);
      const glm::vec3 expected =
          base + glm::vec3((2.0f * u3 - 1.0f) * 5.0f, 1.0f, (2.0f * u4 - 1.0f) * 5.0f);
      EXPECT_EQ(brain.look_point, expected) << seed;
    }
  }
  // The 120 runs prove something about a branch only if it came up, so each must have been taken
  // at least once.
  EXPECT_GT(by_branch[0], 0);
  EXPECT_GT(by_branch[1], 0);
  EXPECT_GT(by_branch[2], 0);

  // Team 1 looks towards the west end; no danger map, no path.
  world.danger.clear();
  // With no danger values and no path the first two choices are out, so whatever the draw, the far
  // end remains: -30 within the 5 m offset.
  world.champions[0].team = 1;
  BotBrain brain;
  GameRng rng;
  choose_idle_look_point(world.champions[0], brain, world.scene(), rng);
  EXPECT_NEAR(brain.look_point.x, -30.0f, 5.0f);
  EXPECT_FLOAT_EQ(brain.look_point.y, 2.0f);
}

TEST(ViewAimPoint, NearestBoxLookDistanceOrNinetyMetres) {
  const glm::vec3 eye{0.0f, 1.4f, 0.0f};
  const glm::vec3 forward{0.0f, 0.0f, -1.0f};
  const arena::Arena open;
  // Box corners are in hundredths of a metre: the near face at -500 is the plane z = -5 that the
  // last check expects.
  const arena::Arena walled = boxes_only({wall_box({-500, 0, -520}, {500, 300, -500})});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(view_aim_point(open, eye, forward, 200.0f), eye + 90.0f * forward);
  EXPECT_EQ(view_aim_point(open, eye, forward, 20.0f), eye + 20.0f * forward);
  // Not-a-number must fall back to the 90 m limit and not spread into the aim point.
  EXPECT_EQ(view_aim_point(open, eye, forward, nan), eye + 90.0f * forward);
  // The wall at 5 m is nearer than the look distance of 20 m, so it sets the point.
  EXPECT_NEAR(view_aim_point(walled, eye, forward, 20.0f).z, -5.0f, 1e-5f);
}

TEST(AimStep, WritesFacingAndAimPointAndReportsTheTarget) {
  AimWorld world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f)), bot_champion(4, 1, {0.0f, 0.4f, -20.0f})};
  BotBrain brain;
  GameRng rng;
  sim::Intent intent;
  // The mode point lies level with the 1.4 m eye and straight ahead, so no turn is needed: yaw and
  // pitch stay zero and the look distance is a plain 20 m.
  AimResult result = aim_step(world.champions[0], brain, AimPlan{}, glm::vec3(0.0f, 1.4f, -20.0f),
                              world.scene(), tuning_at(2), rng, FRAME, intent);
  EXPECT_EQ(intent.yaw, 0.0f);
  EXPECT_EQ(intent.pitch, 0.0f);
  EXPECT_EQ(intent.aim, glm::vec3(0.0f, 1.4f, -20.0f));
  EXPECT_FLOAT_EQ(result.look_distance, 20.0f);
  EXPECT_FALSE(result.target);

  brain.memory = {seen_entry(4, {0.0f, 0.4f, -20.0f}, true, 0.0f)};
  // plan_aim has to run before aim_step: it picks the target and also sets the flag and the errors
  // in the brain that the turning then uses.
  const AimPlan plan = plan_aim(brain, world.champions[0], tuning_at(2), rng);
  result = aim_step(world.champions[0], brain, plan, std::nullopt, world.scene(), tuning_at(2), rng,
                    FRAME, intent);
  EXPECT_EQ(result.target, 4);
  EXPECT_TRUE(result.target_visible);
  EXPECT_TRUE(result.shot_point);
  EXPECT_EQ(result.look_point, *result.shot_point);
}

TEST(MuzzlePoint, RightAndAheadOfTheBodyTurnedByYaw) {
  sim::Champion champion = bot_champion(0, 0, {1.0f, 0.0f, 2.0f});
  // The offsets are 0.35 m to the right, 1.3 m up and 0.5 m ahead, where ahead is -z at zero yaw:
  // (1, 0, 2) becomes (1.35, 1.3, 1.5).
  EXPECT_EQ(muzzle_point(champion), glm::vec3(1.35f, 1.3f, 1.5f));
  champion.yaw = PI / 2.0f;  // facing -x
  const glm::vec3 turned = muzzle_point(champion);
  // After a quarter turn, ahead is -x and right is -z, so 1 - 0.5 = 0.5 and 2 - 0.35 = 1.65. A
  // rotation with the wrong sign would swap the sides.
  EXPECT_NEAR(turned.x, 0.5f, 1e-6f);
  EXPECT_NEAR(turned.z, 1.65f, 1e-6f);
}

sim::Champion shooter(HandlingKind kind, float shot_speed) {
  sim::Champion champion;
  champion.stats.handling = kind;
  champion.stats.primary.shot_speed = shot_speed;
  return champion;
}

TEST(PredictShotPoint, LeadAndDropByHandlingKind) {
  const glm::vec3 muzzle{0.0f, 1.3f, 0.0f};
  const glm::vec3 target{0.0f, 1.3f, -20.0f};
  const glm::vec3 running{5.0f, 3.0f, 0.0f};
  struct Case {
    const char* name;
    HandlingKind kind;
    float speed;
    glm::vec3 velocity;
    glm::vec3 expected;
  };
  // Flight time over the 20 m to the target at 30 m/s, about 0.667 s.
  const float t = 20.0f / 30.0f;
  // The first four cases keep the target although it runs; with no shot speed a flight time would
  // mean dividing by zero. The rifle's shot flies flat for 0.22 s and then falls, so the aim rises
  // by 14.4 * 0.447^2, about 2.87 m. The slosher aims 6.4 m higher at this range.
  const Case cases[] = {
      {"blade", HandlingKind::Blade, 30.0f, running, target},
      {"charger", HandlingKind::Charger, 30.0f, running, target},
      {"marksman", HandlingKind::Marksman, 30.0f, running, target},
      {"no shot speed", HandlingKind::Automatic, 0.0f, running, target},
      {"rifle, still target", HandlingKind::Automatic, 30.0f, glm::vec3(0.0f),
       target + glm::vec3(0.0f, 14.4f * (t - 0.22f) * (t - 0.22f), 0.0f)},
      {"launcher, still target", HandlingKind::Launcher, 30.0f, glm::vec3(0.0f), target},
      {"slosher arc", HandlingKind::Slosher, 20.0f, glm::vec3(0.0f),
       target + glm::vec3(0.0f, 12.0f - 0.28f * 20.0f, 0.0f)},
      {"bow straight flight", HandlingKind::Bow, 40.0f, glm::vec3(0.0f), target},
  };
  for (const Case& c : cases) {
    const glm::vec3 p =
        predict_shot_point(shooter(c.kind, c.speed), muzzle, target, c.velocity, 1.0f);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.name;
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.name;
  }

  // Three corrections land on x = 5 k t with t = sqrt(20^2 + x^2) / 30 for lead factor k, to a
  // millimetre; the vertical velocity is ignored.
  const auto fixed_point = [](float lead) {
    float x = 0.0f;
    // Fifty rounds serve as the settled answer for the three the code makes: about 3.38 m for a
    // full lead and 1.67 m for half.
    for (int i = 0; i < 50; ++i) x = 5.0f * lead * std::sqrt(400.0f + x * x) / 30.0f;
    return x;
  };
  for (const float lead : {1.0f, 0.5f}) {
    const glm::vec3 led =
        predict_shot_point(shooter(HandlingKind::Launcher, 30.0f), muzzle, target, running, lead);
    EXPECT_NEAR(led.x, fixed_point(lead), 1e-3f) << lead;
    EXPECT_EQ(led.y, target.y) << lead;
    EXPECT_EQ(led.z, target.z) << lead;
  }
}

// Height of a throw at horizontal distance x, launched along direction angle `angle`.
float throw_height(float speed, float angle, float x) {
  const float c = std::cos(angle);
  // The usual parabola with a gravity of 28.8. It breaks down for a vertical throw, where the
  // cosine is zero.
  return x * std::tan(angle) - 28.8f * x * x / (2.0f * speed * speed * c * c);
}

// A throw leaves with 0.22 of extra lift on top of the view direction, so a level view already
// launches at about 0.22 rad. lob_pitch returns the view pitch, and throw_height needs this angle.
float launch_angle(float pitch) { return std::atan2(std::sin(pitch) + 0.22f, std::cos(pitch)); }

TEST(LobPitch, FoundNearOrBestWithinOneAndAHalfMetres) {
  // Flat ground 5 m away at 15 m/s: the low solution, landing within 0.5 m.
  const LobSolution flat = lob_pitch(15.0f, 5.0f, 0.0f);
  ASSERT_TRUE(flat.found);
  EXPECT_LT(std::abs(throw_height(15.0f, launch_angle(flat.pitch), 5.0f)), 0.5f);
  // The two exact angles for this throw are about 0.35 and 1.22 rad, so the bound of 0.5 tells the
  // flat one from the high one.
  EXPECT_LT(launch_angle(flat.pitch), 0.5f) << "the first pitch from below is the flat one";

  // At 10 m/s and 5 m no throw rises above the envelope v^2/2g - g x^2/2v^2, reached at
  // tan a = v^2 / (g x): 1.2 m above it is found with that pitch, 1.6 m above it is not.
  const float top = 100.0f / 57.6f - 28.8f * 25.0f / 200.0f;
  // 1.2 m above the highest reachable point is too far for the 0.5 m match but inside the 1.5 m
  // allowed to the best miss.
  const LobSolution near = lob_pitch(10.0f, 5.0f, top + 1.2f);
  EXPECT_TRUE(near.found);
  EXPECT_NEAR(launch_angle(near.pitch), std::atan(100.0f / 144.0f), 0.03f);
  EXPECT_FALSE(lob_pitch(10.0f, 5.0f, top + 1.6f).found);

  EXPECT_FALSE(lob_pitch(0.0f, 5.0f, 0.0f).found) << "no speed";
  EXPECT_FALSE(lob_pitch(-4.0f, 5.0f, 0.0f).found);
  // Even at zero distance, where no throw would be needed, a missing speed counts as not found.
  EXPECT_FALSE(lob_pitch(0.0f, 0.0f, 0.0f).found);
}

TEST(ThrowRange, SpeedSquaredOverTwiceGravityWithAMargin) {
  // 144 / 28.8 is 5 m, the flat range of a 45 degree throw; the margin brings it down to 4.75 m.
  EXPECT_FLOAT_EQ(throw_range(12.0f), 144.0f / 28.8f * 0.95f);
  EXPECT_EQ(throw_range(0.0f), 0.0f);
  // Squaring hides the sign, so a negative speed needs its own check or it would give the same
  // 4.75 m.
  EXPECT_EQ(throw_range(-12.0f), 0.0f);
  EXPECT_EQ(throw_range(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

}  // namespace
}  // namespace quillmere::bots
