// The bots' fire decision by handling kind, the held throw or special, and the dive rules.
#include "bots/bot_weapons.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "support/bot_fixtures.hpp"

namespace quillmere::bots {
namespace {

using catalogue::HandlingKind;
using testing::bot_champion;
using testing::tuning_at;

sim::Champion armed(HandlingKind kind) {
  sim::Champion champion = bot_champion(1, 0, glm::vec3(0.0f));
  champion.stats.handling = kind;
  champion.stats.primary.shot_speed = 20.0f;
  champion.stats.primary.reach = 30.0f;
  champion.stats.primary.ink_per_shot = 2.0f;
  champion.ink = 50.0f;
  return champion;
}

struct FireCase {
  std::string name;
  HandlingKind kind;
  float distance;
  // Multiples of the kind's tolerance at that distance.
  float error_in_tolerances;
  float charge;
  bool fire_held;
  bool fires;
};

TEST(FireDecision, FollowsEachHandlingKindsRule) {
  const std::array<FireCase, 11> cases{{
      {"charger full and aimed releases", HandlingKind::Charger, 20.0f, 0.5f, 1.0f, true, false},
      {"charger full, loosely aimed holds", HandlingKind::Charger, 20.0f, 2.0f, 1.0f, true, true},
      {"charger close at 0.65 releases", HandlingKind::Charger, 8.0f, 0.5f, 0.65f, true, false},
      {"charger charging holds", HandlingKind::Charger, 20.0f, 0.5f, 0.3f, true, true},
      {"blade at 7 m waits", HandlingKind::Blade, 7.0f, 0.5f, 0.0f, false, false},
      {"blade at 6.5 m strikes", HandlingKind::Blade, 6.5f, 2.0f, 0.0f, false, true},
      {"roller at 5 m fires held", HandlingKind::Roller, 5.0f, 9.0f, 0.0f, true, true},
      {"roller at 6 m needs a fresh press", HandlingKind::Roller, 6.0f, 0.5f, 0.0f, true, false},
      {"roller at 6 m presses again", HandlingKind::Roller, 6.0f, 0.5f, 0.0f, false, true},
      {"brush at 2 m swipes unaimed", HandlingKind::Brush, 2.0f, 9.0f, 0.0f, false, true},
      {"bow nearly drawn and aimed lets go", HandlingKind::Bow, 10.0f, 0.5f, 0.9f, true, false},
  }};
  for (const FireCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Champion champion = armed(c.kind);
    champion.charge = c.charge;
    champion.fire_held = c.fire_held;
    std::array<float, 2> fire_state{};
    GameRng rng;
    const float error = c.error_in_tolerances * aim_tolerance(champion, c.distance);
    EXPECT_EQ(fire_decision(champion, fire_state, error, c.distance, tuning_at(3), rng, 1 / 60.0f),
              c.fires);
  }
}

TEST(FireDecision, AutomaticsBurstAndPauseAtRangeWhenDisciplined) {
  sim::Champion champion = armed(HandlingKind::Automatic);
  // Reach 0.64 x 40 x 1.05 m: 15 m is in reach.
  champion.stats.primary.shot_speed = 40.0f;
  std::array<float, 2> fire_state{};
  GameRng rng;
  const float dt = 0.05f;
  int shots = 0;
  int pauses = 0;
  for (int tick = 0; tick < 60; ++tick) {
    if (fire_decision(champion, fire_state, 0.0f, 15.0f, tuning_at(3), rng, dt)) {
      ++shots;
    } else {
      ++pauses;
    }
  }
  EXPECT_GT(shots, 30);
  EXPECT_GT(pauses, 0);
  // Close in, or with little discipline, the trigger stays down.
  for (const auto& [distance, level] : {std::pair{10.0f, 3}, std::pair{15.0f, 0}}) {
    fire_state = {0.0f, 5.0f};
    EXPECT_TRUE(fire_decision(champion, fire_state, 0.0f, distance,
                              tuning_at(static_cast<std::uint8_t>(level)), rng, dt));
  }
}

TEST(SpecialDecision, NothingUnderEmpOrBeforeTheMeterIsFull) {
  sim::Champion champion = armed(HandlingKind::Automatic);
  champion.stats.special_kind = catalogue::SpecialKind::Recon;
  CombatView view;
  champion.meter = 1.0f;
  EXPECT_EQ(special_decision(champion, view, 1.0f).use, ButtonUse::Now);
  champion.emp = 0.5f;
  EXPECT_EQ(special_decision(champion, view, 1.0f).use, ButtonUse::NotNow);
  champion.emp = 0.0f;
  champion.meter = 0.99f;
  EXPECT_EQ(special_decision(champion, view, 1.0f).use, ButtonUse::NotNow);
}

TEST(SecondaryDecision, RunsWithoutASpecialAndLobsWithinRange) {
  sim::Champion champion = armed(HandlingKind::Automatic);
  champion.stats.secondary_kind = catalogue::SecondaryKind::Splash;
  champion.stats.secondary.throw_speed = 16.0f;
  champion.stats.secondary.ink_cost = 20.0f;
  CombatView view;
  view.has_target = true;
  view.target_point = {0.0f, 1.0f, -6.0f};
  view.target_distance = glm::length(view.target_point);
  GameRng rng;
  const ButtonChoice choice = secondary_decision(champion, view, 1.0f, rng);
  EXPECT_EQ(choice.use, ButtonUse::AtPoint);
  EXPECT_EQ(choice.point, view.target_point);
  champion.ink = 25.0f;  // 5 left after paying
  EXPECT_EQ(secondary_decision(champion, view, 1.0f, rng).use, ButtonUse::NotNow);
}

TEST(PullTriggers, HeldAimThatNeverLinesUpIsDroppedUnpressed) {
  for (const auto& [kind, seconds] : {std::pair{HeldAimKind::Throw, HELD_THROW_SECONDS},
                                      std::pair{HeldAimKind::Special, HELD_SPECIAL_SECONDS}}) {
    sim::Champion champion = armed(HandlingKind::Automatic);
    BotBrain brain;
    // Behind the champion, which faces -z.
    brain.task.held_aim = {glm::vec3(0.0f, 1.4f, 12.0f), seconds, kind};
    GameRng rng;
    sim::Intent intent;
    const float dt = 0.125f;
    int ticks = 0;
    while (brain.task.held_aim.kind != HeldAimKind::None && ticks < 100) {
      pull_triggers(champion, brain, {}, false, tuning_at(3), rng, dt, intent);
      EXPECT_FALSE(intent.secondary_pressed || intent.special_pressed);
      ++ticks;
    }
    EXPECT_EQ(ticks, static_cast<int>(std::ceil(seconds / dt)));
  }
}

TEST(PullTriggers, PressesTheHeldButtonOnceAimed) {
  sim::Champion champion = armed(HandlingKind::Automatic);
  BotBrain brain;
  brain.task.held_aim = {glm::vec3(0.0f, 1.4f, -12.0f), HELD_SPECIAL_SECONDS, HeldAimKind::Special};
  GameRng rng;
  sim::Intent intent;
  pull_triggers(champion, brain, {}, false, tuning_at(3), rng, 0.1f, intent);
  EXPECT_TRUE(intent.special_pressed);
  EXPECT_EQ(brain.task.held_aim.kind, HeldAimKind::None);
}

TEST(PressDiveAndFire, FiringNeverDives) {
  sim::Champion champion = armed(HandlingKind::Automatic);
  champion.footing = sim::Footing::OwnPaint;
  BotBrain brain;
  brain.task.mode = BotMode::Refill;
  sim::Intent intent;
  DiveScene scene;
  scene.fire = true;
  press_dive_and_fire(champion, brain, scene, 0.1f, intent);
  EXPECT_TRUE(intent.fire);
  EXPECT_FALSE(intent.dive);
  scene.fire = false;
  press_dive_and_fire(champion, brain, scene, 0.1f, intent);
  EXPECT_FALSE(intent.fire);
  EXPECT_TRUE(intent.dive);
}

TEST(PressDiveAndFire, DiveBurstEndsOutOfPaintThenCoolsDown) {
  sim::Champion champion = armed(HandlingKind::Automatic);
  champion.footing = sim::Footing::OwnPaint;
  BotBrain brain;
  sim::Intent intent;
  DiveScene scene{true, true, false, 1.0f, false, true, false};
  const float dt = 0.125f;
  press_dive_and_fire(champion, brain, scene, dt, intent);
  EXPECT_TRUE(intent.dive);
  champion.footing = sim::Footing::Neutral;
  int diving = 0;
  for (int tick = 0; tick < 10; ++tick) {
    press_dive_and_fire(champion, brain, scene, dt, intent);
    diving += intent.dive ? 1 : 0;
  }
  // Four ticks dry are within the 0.5 s allowance; the fifth ends the burst.
  EXPECT_EQ(diving, 4);
  EXPECT_FLOAT_EQ(brain.dive_cooldown, 2.5f - 5 * dt);
}

}  // namespace
}  // namespace quillmere::bots
