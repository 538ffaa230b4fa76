// Line of sight, the sight score, the perception step (sight build-up, hearing, reveals,
// forgetting, look checks, ageing), the target choice, and memories from hits and team reports.
#include "bots/bot_senses.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "catalogue/perk_catalogue.hpp"
#include "support/bot_fixtures.hpp"

namespace quillmere::bots {
namespace {

using catalogue::perk_flag;
using catalogue::PerkFlag;
using testing::bot_champion;
using testing::boxes_only;
using testing::draws_between;
using testing::remembered;
using testing::tuning_at;
using testing::wall_box;

// One perception step, four frames at 60 frames a second.
constexpr float STEP = 1.0f / 15.0f;
// Yaw 0 faces -z, so half a turn faces +z. Tests of hearing and reveals use it to put enemies on
// the -z side behind the bot, where sight cannot add to the memory.
constexpr float FACING_PLUS_Z = std::numbers::pi_v<float>;

// Full-width walls across the view at z = -5 m, up to the given height.
arena::Arena wall_at_five(int top_cm) {
  // Box corners are in centimetres: the wall is 40 m wide and 0.2 m thick, with its near face at z
  // = -5 m.
  return boxes_only({wall_box({-2000, 0, -520}, {2000, top_cm, -500})});
}

// Memory that neither fades nor ages at a step: isolates the rule under test.
skill::BotTuning without_fading(std::uint8_t level) {
  skill::BotTuning tuning = tuning_at(level);
  // Confidence decays by exp(-time / memory_time), so 1e9 s leaves it unchanged at float
  // precision. Ageing is held off separately, by passing 0 as the second PerceptionTime value.
  tuning.memory_time = 1e9f;
  return tuning;
}

struct Perception {
  arena::Arena arena;
  std::vector<sim::Champion> champions;
  std::vector<SightBlocker> blockers;
  abilities::Intel intel;

  // Hands the world to one memory update without changing it. The pointer list is built anew for
  // the call, so tests may alter or replace champions between steps. It can contain the bot
  // itself, as when a test puts it at index 0, and the update must not remember it.
  void step(std::vector<EnemyMemory>& memory, const sim::Champion& bot,
            const skill::BotTuning& tuning, GameRng& rng, PerceptionTime time) const {
    std::vector<const sim::Champion*> list;
    for (const sim::Champion& c : champions) list.push_back(&c);
    update_bot_memory(memory, bot, PerceptionScene{arena, blockers, intel, list}, tuning, rng,
                      time);
  }
};

TEST(LineOfSight, SegmentsBoxesAndSightBlockers) {
  struct Case {
    const char* name;
    glm::vec3 to;
    int wall_top_cm;  // 0: no wall
    std::vector<SightBlocker> blockers;
    bool clear;
  };
  const glm::vec3 from{0.0f, 1.4f, 0.0f};
  // The first pair brackets the shortest distance that counts: 0.05 m is still too close, 0.06 m
  // is clear. The low wall is 0.8 m high and the line runs level at 1.4 m. The smoke cases give a
  // centre and a radius; smoke 3 m beside the line with radius 1 and smoke centred 2 m past the
  // target with radius 1.5 both leave it free.
  const Case cases[] = {
      {"0.05 m apart", {0.0f, 1.4f, -0.05f}, 0, {}, false},
      {"0.06 m apart", {0.0f, 1.4f, -0.06f}, 0, {}, true},
      {"open ground", {0.0f, 1.0f, -20.0f}, 0, {}, true},
      {"a wall between", {0.0f, 1.0f, -10.0f}, 300, {}, false},
      {"over a low wall", {0.0f, 1.4f, -10.0f}, 80, {}, true},
      {"the wall behind the target", {0.0f, 1.0f, -4.0f}, 300, {}, true},
      {"smoke on the line", {0.0f, 1.2f, -10.0f}, 0, {{{0.0f, 1.2f, -5.0f}, 1.0f}}, false},
      {"smoke beside the line", {0.0f, 1.2f, -10.0f}, 0, {{{3.0f, 1.2f, -5.0f}, 1.0f}}, true},
      {"smoke beyond the target", {0.0f, 1.2f, -10.0f}, 0, {{{0.0f, 1.2f, -12.0f}, 1.5f}}, true},
  };
  for (const Case& c : cases) {
    const arena::Arena arena = c.wall_top_cm > 0 ? wall_at_five(c.wall_top_cm) : arena::Arena{};
    EXPECT_EQ(line_of_sight(from, c.to, arena, c.blockers), c.clear) << c.name;
  }
}

TEST(SightScore, SwimmersDiversRangeConeWallsAndFloor) {
  struct Case {
    const char* name;
    std::uint8_t level;
    // Where the target's body point stands: its bearing off the view and distance from the eye.
    float bearing;
    float distance;
    float speed;
    bool swimming;
    bool diving;
    bool phantom;
    bool firing;
    int wall_top_cm;
    std::optional<float> score;
  };
  // At level 3 the score falls by 0.35 over the sight range of 46 m: at 10 m it is 1 - 0.076 =
  // 0.924. Running adds 0.15, so 30 m gives 0.772 + 0.15 = 0.922. Diving multiplies by 0.7. A fast
  // swimmer is judged over 16 m and scaled by 0.45: (1 - 0.219 + 0.15) x 0.45 = 0.419 at 10 m.
  const Case cases[] = {
      {"standing, 10 m ahead", 3, 0.0f, 10.0f, 0.0f, false, false, false, false, 0,
       1.0f - 0.35f * 10.0f / 46.0f},
      {"running, 30 m", 3, 0.0f, 30.0f, 3.0f, false, false, false, false, 0,
       1.0f - 0.35f * 30.0f / 46.0f + 0.15f},
      {"firing, 30 m: capped at 1", 3, 0.0f, 30.0f, 0.0f, false, false, false, true, 0, 1.0f},
      {"diving, 10 m", 3, 0.0f, 10.0f, 0.0f, false, true, false, false, 0,
       (1.0f - 0.35f * 10.0f / 46.0f) * 0.7f},
      {"swimmer at 3 m/s", 3, 0.0f, 10.0f, 3.0f, true, true, false, false, 0, std::nullopt},
      {"swimmer at 5 m/s, 10 m", 3, 0.0f, 10.0f, 5.0f, true, true, false, false, 0,
       (1.0f - 0.35f * 10.0f / 16.0f + 0.15f) * 0.45f},
      {"swimmer at 5 m/s, 17 m: past 16 m", 3, 0.0f, 17.0f, 5.0f, true, true, false, false, 0,
       std::nullopt},
      {"phantom swimmer", 3, 0.0f, 10.0f, 5.0f, true, true, true, false, 0, std::nullopt},
      {"beyond the sight range", 3, 0.0f, 46.5f, 0.0f, false, false, false, false, 0, std::nullopt},
      {"outside the view cone", 3, 1.5f, 10.0f, 0.0f, false, false, false, false, 0, std::nullopt},
      {"head over a low wall", 3, 0.0f, 10.0f, 0.0f, false, false, false, false, 150,
       1.0f - 0.35f * 10.0f / 46.0f},
      {"behind a tall wall", 3, 0.0f, 10.0f, 0.0f, false, false, false, false, 300, std::nullopt},
      {"diver at the cone's edge: the floor", 0, 0.94f, 23.9f, 0.0f, false, true, false, false, 0,
       0.08f},
  };
  const sim::Champion bot = bot_champion(0, 0, glm::vec3(0.0f));
  for (const Case& c : cases) {
    const glm::vec3 eye{0.0f, 1.4f, 0.0f};
    // Bearing 0 points along -z, the bot's view, and the body point stays at eye height 1.4 m, so
    // the distance is the true one from the eye.
    const glm::vec3 body =
        eye + c.distance * glm::vec3(std::sin(c.bearing), 0.0f, -std::cos(c.bearing));
    // The score looks at a point above the feet, 1 m when standing and 0.25 m when diving, so the
    // feet go that much below the wanted body point: y = 0.4 or 1.15.
    sim::Champion target =
        bot_champion(4, 1, body - glm::vec3(0.0f, c.diving ? 0.25f : 1.0f, 0.0f));
    target.velocity = {c.speed, 0.0f, 0.0f};
    target.swimming = c.swimming;
    target.submerged = c.diving;
    target.firing = c.firing;
    if (c.phantom) target.stats.perks.flags = perk_flag(PerkFlag::NoSwimRipple);
    const arena::Arena arena = c.wall_top_cm > 0 ? wall_at_five(c.wall_top_cm) : arena::Arena{};
    const std::optional<float> score = bot_sight_score(bot, target, arena, {}, tuning_at(c.level));
    ASSERT_EQ(score.has_value(), c.score.has_value()) << c.name;
    if (score) {
      EXPECT_NEAR(*score, *c.score, 1e-5f) << c.name;
    }
  }

  // This target stands as in the first case, 10 m ahead and in clear view, so blindness or the
  // knock-out alone explains the missing score.
  sim::Champion target = bot_champion(4, 1, {0.0f, 0.4f, -10.0f});
  sim::Champion blind = bot;
  blind.blinded = 0.5f;
  EXPECT_FALSE(bot_sight_score(blind, target, {}, {}, tuning_at(3))) << "blind bot";
  target.knocked_out = true;
  EXPECT_FALSE(bot_sight_score(bot, target, {}, {}, tuning_at(3))) << "knocked out";
}

TEST(SightBuildup, StepsToFullSightByReactionAndRecentSighting) {
  struct Case {
    const char* name;
    std::optional<EnemyMemory> before;
    int steps;
  };
  // A step adds STEP / reaction: 0.0667 / 0.25 = 0.2667, and four steps pass 1. A recent own
  // sighting makes it 3.5 times as fast, 0.9333, so two are enough. The last two cases show that
  // the sighting must be recent and must come from sight, not hearing.
  const Case cases[] = {
      {"first sight: four steps of 0.2667", std::nullopt, 4},
      {"seen 0.5 s ago: two steps of 0.9333", remembered(4, MemorySource::Seen, 0.5f, 0.5f), 2},
      {"seen 1.3 s ago", remembered(4, MemorySource::Seen, 1.3f, 0.5f), 4},
      {"heard 0.5 s ago", remembered(4, MemorySource::Heard, 0.5f, 0.5f), 4},
  };
  Perception world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f)), bot_champion(4, 1, {0.0f, 0.4f, -5.0f})};
  world.champions[1].firing = true;  // score 1
  world.champions[1].velocity = {3.0f, 0.0f, 0.0f};
  world.champions[1].spawn_shield = true;
  const skill::BotTuning elite = tuning_at(3);  // reaction 0.25
  for (const Case& c : cases) {
    std::vector<EnemyMemory> memory;
    if (c.before) memory.push_back(*c.before);
    GameRng rng;
    int steps = 0;
    // Ten steps cap the loop, so an entry that never becomes visible shows as a wrong step count
    // and not as an endless test.
    while (steps < 10 && !(memory.size() == 1 && memory[0].visible)) {
      world.step(memory, world.champions[0], elite, rng, {STEP, STEP});
      ++steps;
    }
    EXPECT_EQ(steps, c.steps) << c.name;
    ASSERT_EQ(memory.size(), 1u) << c.name;
    const EnemyMemory& entry = memory[0];
    // Exact comparison: four steps add up to 1.0667, so the value has to be capped at 1.
    EXPECT_EQ(entry.sight_buildup, 1.0f) << c.name;
    EXPECT_EQ(entry.position, world.champions[1].position) << c.name;
    EXPECT_EQ(entry.since_seen, 0.0f) << c.name;
    EXPECT_EQ(entry.confidence, 1.0f) << c.name;
    EXPECT_EQ(entry.source, MemorySource::Seen) << c.name;
    EXPECT_TRUE(entry.is_protected) << c.name;
    // The velocity is learnt only from the second visible step on.
    EXPECT_EQ(entry.velocity, glm::vec3(0.0f)) << c.name;
    // One more step blends the learnt velocity from 0 towards the real 3 m/s by 8 x STEP = 0.533,
    // which gives 1.6.
    world.step(memory, world.champions[0], elite, rng, {STEP, STEP});
    EXPECT_FLOAT_EQ(memory[0].velocity.x, 3.0f * 8.0f * STEP) << c.name;
  }
}

TEST(Hearing, RadiusBySoundPerksAndHearingFactor) {
  struct Case {
    const char* name;
    std::uint8_t level;  // 2: hearing 1.0, 0: hearing 0.6
    float distance;
    float speed;
    bool firing;
    bool noise;
    bool grounded;
    bool diving;
    bool hushed;
    bool heard;
  };
  // The distances lie on both sides of each radius: runners carry 12 m, and with hearing 0.6 that
  // shrinks to 7.2 m, so 7.1 m is heard and 7.3 m is not. Silent steps hide running but not
  // firing. Diving or leaving the ground silences a runner.
  const Case cases[] = {
      {"firing, 30 m", 2, 30.0f, 0.0f, true, false, true, false, false, true},
      {"firing, 36 m", 2, 36.0f, 0.0f, true, false, true, false, false, false},
      {"weapon noise, 19 m", 2, 19.0f, 0.0f, false, true, true, false, false, true},
      {"weapon noise, 21 m", 2, 21.0f, 0.0f, false, true, true, false, false, false},
      {"runner, 11.9 m", 2, 11.9f, 3.0f, false, false, true, false, false, true},
      {"runner, 12.1 m", 2, 12.1f, 3.0f, false, false, true, false, false, false},
      {"runner, 7.1 m, hearing 0.6", 0, 7.1f, 3.0f, false, false, true, false, false, true},
      {"runner, 7.3 m, hearing 0.6", 0, 7.3f, 3.0f, false, false, true, false, false, false},
      {"walker at 2.5 m/s", 2, 5.0f, 2.5f, false, false, true, false, false, false},
      {"hushed runner", 2, 5.0f, 3.0f, false, false, true, false, true, false},
      {"hushed runner firing", 2, 30.0f, 3.0f, true, false, true, false, true, true},
      {"diving runner", 2, 5.0f, 3.0f, false, false, true, true, false, false},
      {"runner in the air", 2, 5.0f, 3.0f, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Perception world;
    // The bot faces away; the enemy stands at eye height behind it.
    world.champions = {bot_champion(0, 0, glm::vec3(0.0f), FACING_PLUS_Z),
                       bot_champion(5, 1, {0.0f, 1.4f, -c.distance})};
    sim::Champion& enemy = world.champions[1];
    enemy.velocity = {c.speed, 0.0f, 0.0f};
    enemy.firing = c.firing;
    enemy.rolling = c.noise;
    enemy.grounded = c.grounded;
    enemy.submerged = c.diving;
    if (c.hushed) enemy.stats.perks.flags = perk_flag(PerkFlag::SilentSteps);
    std::vector<EnemyMemory> memory;
    GameRng rng;
    // The copy lets the test count draws: two for a heard enemy, none otherwise. An extra draw
    // would shift the later random results of the generator.
    const GameRng before = rng;
    world.step(memory, world.champions[0], tuning_at(c.level), rng, {STEP, STEP});
    ASSERT_EQ(memory.size(), c.heard ? 1u : 0u) << c.name;
    EXPECT_EQ(draws_between(before, rng), c.heard ? 2 : 0) << c.name;
    if (!c.heard) continue;
    const EnemyMemory& entry = memory[0];
    EXPECT_EQ(entry.source, MemorySource::Heard) << c.name;
    EXPECT_FALSE(entry.visible) << c.name;
    EXPECT_EQ(entry.since_seen, 0.0f) << c.name;
    // The enemy may be running, but a sound gives no velocity.
    EXPECT_EQ(entry.velocity, glm::vec3(0.0f)) << c.name;
    // The height is exact; x and z are blurred by up to 12% of the distance, 3.6 m for a shot at
    // 30 m.
    EXPECT_EQ(entry.position.y, enemy.position.y) << c.name;
    EXPECT_LE(std::abs(entry.position.x - enemy.position.x), 0.12f * c.distance) << c.name;
    EXPECT_LE(std::abs(entry.position.z - enemy.position.z), 0.12f * c.distance) << c.name;
  }
}

TEST(Hearing, FiringAtThirtyMetresGivesThreeEighthsConfidence) {
  Perception world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f), FACING_PLUS_Z),
                     bot_champion(5, 1, {0.0f, 1.4f, -30.0f})};
  world.champions[1].firing = true;
  std::vector<EnemyMemory> memory;
  GameRng rng;
  world.step(memory, world.champions[0], tuning_at(2), rng, {STEP, STEP});
  ASSERT_EQ(memory.size(), 1u);
  EXPECT_FLOAT_EQ(memory[0].confidence, 0.375f);
}

TEST(Hearing, FreshOrConfidentMemoriesAreNotOverwritten) {
  struct Case {
    const char* name;
    float since_seen;
    float confidence;
    bool updated;
  };
  // The heard confidence is 0.375, so memories above 0.375 / 0.9 = 0.4167 stay.
  const Case cases[] = {
      {"0.4 s old", 0.4f, 0.1f, false},
      {"0.41 s old", 0.41f, 0.1f, true},
      {"confidence 0.42", 5.0f, 0.42f, false},
      {"confidence 0.41", 5.0f, 0.41f, true},
  };
  Perception world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f), FACING_PLUS_Z),
                     bot_champion(5, 1, {0.0f, 1.4f, -30.0f})};
  world.champions[1].firing = true;
  for (const Case& c : cases) {
    EnemyMemory before = remembered(5, MemorySource::Seen, c.since_seen, c.confidence);
    // A place far from the enemy, so an update shows as a changed position.
    before.position = {7.0f, 0.0f, 7.0f};
    std::vector<EnemyMemory> memory{before};
    GameRng rng;
    const GameRng start = rng;
    // Zero ageing and no fading keep the age and confidence on the case's exact values, which sit
    // right at the limits: 0.4 s still blocks the update, 0.41 s does not.
    world.step(memory, world.champions[0], without_fading(2), rng, {STEP, 0.0f});
    ASSERT_EQ(memory.size(), 1u) << c.name;
    EXPECT_EQ(memory[0].source == MemorySource::Heard, c.updated) << c.name;
    EXPECT_EQ(memory[0].position != before.position, c.updated) << c.name;
    EXPECT_EQ(draws_between(start, rng), c.updated ? 2 : 0) << c.name;
  }
}

TEST(Reveals, MarksReconAndKeenSensesUnlessCoolHeadOrTheBotsEmp) {
  struct Case {
    const char* name;
    bool marked;
    bool own_recon;
    bool enemy_recon;
    bool keen_senses;
    float distance;
    float speed;
    bool swimming;
    bool cool_head;
    bool revealed;
  };
  // Keen senses reach a walker at 10 m but not at 15 m, and neither a standing nor a swimming
  // enemy. Recon helps the team that owns it. Cool head cancels marks and recon alike.
  const Case cases[] = {
      {"marked", true, false, false, false, 10.0f, 0.0f, false, false, true},
      {"own team's recon", false, true, false, false, 10.0f, 0.0f, false, false, true},
      {"the other team's recon", false, false, true, false, 10.0f, 0.0f, false, false, false},
      {"keen senses, walker at 10 m", false, false, false, true, 10.0f, 2.0f, false, false, true},
      {"keen senses, walker at 15 m", false, false, false, true, 15.0f, 2.0f, false, false, false},
      {"keen senses, standing", false, false, false, true, 10.0f, 0.0f, false, false, false},
      {"keen senses, swimmer", false, false, false, true, 10.0f, 2.0f, true, false, false},
      {"cool head, marked", true, false, false, false, 10.0f, 0.0f, false, true, false},
      {"cool head, recon", false, true, false, false, 10.0f, 0.0f, false, true, false},
      {"nothing", false, false, false, false, 10.0f, 0.0f, false, false, false},
  };
  for (const Case& c : cases) {
    // Every case runs a second time with the bot under EMP, which must cancel each kind of reveal.
    for (const bool emp : {false, true}) {
      Perception world;
      // The enemy is behind the bot and moves at 2 m/s at most, too slow to be heard, so an entry
      // can come only from a reveal.
      world.champions = {bot_champion(0, 0, glm::vec3(0.0f), FACING_PLUS_Z),
                         bot_champion(6, 1, {0.0f, 1.4f, -c.distance})};
      sim::Champion& bot = world.champions[0];
      sim::Champion& enemy = world.champions[1];
      bot.emp = emp ? 2.0f : 0.0f;
      if (c.keen_senses) bot.stats.perks.flags = perk_flag(PerkFlag::SenseNearby);
      enemy.marked = c.marked ? 3.0f : 0.0f;
      enemy.velocity = {c.speed, 0.0f, 0.0f};
      enemy.swimming = c.swimming;
      enemy.submerged = c.swimming;
      if (c.cool_head) enemy.stats.perks.flags = perk_flag(PerkFlag::Unrevealable);
      // Indexed by team: entry 0 serves the bot's team, entry 1 the enemy's.
      world.intel.reveal = {c.own_recon ? 5.0f : 0.0f, c.enemy_recon ? 5.0f : 0.0f};
      std::vector<EnemyMemory> memory;
      GameRng rng;
      world.step(memory, bot, tuning_at(3), rng, {STEP, STEP});
      const bool revealed = c.revealed && !emp;
      ASSERT_EQ(memory.size(), revealed ? 1u : 0u) << c.name << (emp ? ", EMP" : "");
      if (!revealed) continue;
      EXPECT_EQ(memory[0].source, MemorySource::Revealed) << c.name;
      EXPECT_EQ(memory[0].confidence, 0.9f) << c.name;
      // Unlike hearing, a reveal gives the exact position and velocity.
      EXPECT_EQ(memory[0].position, enemy.position) << c.name;
      EXPECT_EQ(memory[0].velocity, enemy.velocity) << c.name;
      EXPECT_FALSE(memory[0].visible) << c.name;
      // A revealed enemy is known but not visible, so it cannot be chosen as a target.
      EXPECT_FALSE(scan_stimuli(memory, bot, false, 0)) << c.name;
    }
  }
}

TEST(Reveals, EmpLeavesSightAndHearing) {
  Perception world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f)), bot_champion(6, 1, {0.0f, 0.4f, -8.0f}),
                     bot_champion(7, 1, {0.0f, 1.4f, 20.0f})};
  world.champions[0].emp = 2.0f;
  world.champions[2].firing = true;  // behind the bot
  std::vector<EnemyMemory> memory;
  GameRng rng;
  // One step is enough for both senses to leave an entry; the seen enemy has some build-up but
  // need not be visible yet.
  world.step(memory, world.champions[0], tuning_at(3), rng, {STEP, STEP});
  ASSERT_EQ(memory.size(), 2u);
  EXPECT_EQ(memory[0].enemy, 6);
  EXPECT_GT(memory[0].sight_buildup, 0.0f);
  EXPECT_EQ(memory[1].enemy, 7);
  EXPECT_EQ(memory[1].source, MemorySource::Heard);
}

TEST(Forgetting, ConfidenceAndBuildupThresholdsAndKnockouts) {
  struct Case {
    const char* name;
    float confidence;
    float buildup;
    bool kept;
  };
  // Confidence 0.08 is enough to keep an entry by itself and 0.07 is not. Below the limit, sight
  // build-up still holds the entry, so an enemy being spotted is not dropped midway.
  const Case cases[] = {
      {"confidence 0.07, build-up 0.1", 0.07f, 0.1f, true},
      {"confidence 0.07, no build-up", 0.07f, 0.0f, false},
      {"confidence 0.08, no build-up", 0.08f, 0.0f, true},
  };
  for (const Case& c : cases) {
    EnemyMemory entry = remembered(3, MemorySource::Heard, 2.0f, c.confidence);
    entry.sight_buildup = c.buildup;
    std::vector<EnemyMemory> memory{entry};
    GameRng rng;
    // There are no champions in this world, so the forgetting rule acts alone.
    Perception{}.step(memory, bot_champion(0, 0, glm::vec3(0.0f)), without_fading(3), rng,
                      {STEP, 0.0f});
    EXPECT_EQ(memory.size(), c.kept ? 1u : 0u) << c.name;
  }

  // A knocked-out enemy's entries go at the next step; the others keep their order.
  Perception world;
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f), FACING_PLUS_Z),
                     bot_champion(5, 1, {0.0f, 0.0f, -20.0f})};
  world.champions[1].knocked_out = true;
  // Enemies 6 and 7 are not among the champions; a missing champion does not cost the memory, a
  // knocked-out one does.
  std::vector<EnemyMemory> memory{remembered(5, MemorySource::Heard, 1.0f, 0.9f),
                                  remembered(6, MemorySource::Heard, 1.0f, 0.9f),
                                  remembered(7, MemorySource::Heard, 1.0f, 0.9f)};
  GameRng rng;
  world.step(memory, world.champions[0], tuning_at(3), rng, {STEP, STEP});
  ASSERT_EQ(memory.size(), 2u);
  EXPECT_EQ(memory[0].enemy, 6);
  EXPECT_EQ(memory[1].enemy, 7);
}

TEST(Fading, UnseenConfidenceDecaysByTheMemoryTime) {
  EnemyMemory unseen = remembered(3, MemorySource::Heard, 1.0f, 0.5f);
  EnemyMemory seen = remembered(4, MemorySource::Seen, 0.0f, 0.7f);
  seen.visible = true;
  std::vector<EnemyMemory> memory{unseen, seen};
  GameRng rng;
  Perception{}.step(memory, bot_champion(0, 0, glm::vec3(0.0f)), tuning_at(1), rng, {STEP, STEP});
  ASSERT_EQ(memory.size(), 2u);
  // Level 1 has a memory time of 7 s: one step takes 0.5 to about 0.495.
  EXPECT_FLOAT_EQ(memory[0].confidence, 0.5f * std::exp(-STEP / 7.0f));
  // This entry was marked visible when the step began, and no enemy is there now. The step must
  // leave its confidence at 1, up from 0.7, with no decay yet.
  EXPECT_EQ(memory[1].confidence, 1.0f);
}

// Frames of 1/60 s with a perception step every fourth frame, the frames between ageing the
// unseen entries: after one second every memory is one second old.
TEST(MemoryAge, CountsRealTimeOnceWhetherUnseenOrJustLost) {
  constexpr float FRAME = 1.0f / 60.0f;
  Perception world;
  world.arena = wall_at_five(300);
  world.champions = {bot_champion(0, 0, glm::vec3(0.0f)), bot_champion(5, 1, {0.0f, 0.0f, -10.0f})};
  EnemyMemory heard = remembered(4, MemorySource::Heard, 0.0f, 0.9f);
  // Confirmed at the step just before the first frame, then lost behind the wall.
  EnemyMemory seen = remembered(5, MemorySource::Seen, 0.0f, 1.0f);
  seen.visible = true;
  seen.sight_buildup = 1.0f;
  std::vector<EnemyMemory> memory{heard, seen};
  GameRng rng;
  for (int frame = 1; frame <= 60; ++frame) {
    // The heard entry gains one frame on each of the 45 plain frames and 15 perception frames. The
    // seen entry is still marked visible for frames 1 to 3, so ageing passes it by; the step at
    // frame 4 makes up the four frames at once, and the other 56 follow one by one. Both reach 60
    // frames, 1 s.
    if (frame % 4 == 0) {
      world.step(memory, world.champions[0], without_fading(3), rng, {4.0f * FRAME, FRAME});
    } else {
      age_unseen_memory(memory, FRAME);
    }
  }
  ASSERT_EQ(memory.size(), 2u);
  EXPECT_FALSE(memory[1].visible);
  EXPECT_NEAR(memory[0].since_seen, 1.0f, 1e-4f);
  EXPECT_NEAR(memory[1].since_seen, 1.0f, 1e-4f);

  // Never-confirmed entries stay never.
  std::vector<EnemyMemory> never{remembered(2, MemorySource::Seen, NEVER_SEEN, 0.5f)};
  // NEVER_SEEN is a marker, so adding time to it would break the exact comparison.
  age_unseen_memory(never, FRAME);
  world.step(never, world.champions[0], without_fading(3), rng, {STEP, FRAME});
  EXPECT_EQ(never[0].since_seen, NEVER_SEEN);
}

TEST(LookChecks, AnEmptyExpectedSpotInViewHalvesConfidence) {
  struct Case {
    const char* name;
    MemorySource source;
    glm::vec3 position;
    glm::vec3 velocity;
    float since_seen;
    bool already_checked;
    int wall_top_cm;
    bool checked;
  };
  // An age of 0.5 s is too young, 0.6 s old enough. The range limit is 0.75 x 46 = 34.5 m, so 35 m
  // is out. In the last case the entry is projected by its velocity over 1 s: x = 10 - 10 = 0 and
  // z = -10, straight ahead.
  const Case cases[] = {
      {"in plain view", MemorySource::Heard, {0.0f, 0.4f, -10.0f}, {}, 0.6f, false, 0, true},
      {"only 0.5 s old", MemorySource::Heard, {0.0f, 0.4f, -10.0f}, {}, 0.5f, false, 0, false},
      {"revealed", MemorySource::Revealed, {0.0f, 0.4f, -10.0f}, {}, 0.6f, false, 0, false},
      {"behind a wall", MemorySource::Heard, {0.0f, 0.4f, -10.0f}, {}, 0.6f, false, 300, false},
      {"past 0.75 of the sight range",
       MemorySource::Heard,
       {0.0f, 0.4f, -35.0f},
       {},
       0.6f,
       false,
       0,
       false},
      {"beside the bot", MemorySource::Heard, {10.0f, 0.4f, 0.0f}, {}, 0.6f, false, 0, false},
      {"moved into view",
       MemorySource::Heard,
       {10.0f, 0.4f, 0.0f},
       {-10.0f, 0.0f, -10.0f},
       1.0f,
       false,
       0,
       true},
  };
  for (const Case& c : cases) {
    EnemyMemory entry = remembered(3, c.source, c.since_seen, 0.6f);
    entry.position = c.position;
    entry.velocity = c.velocity;
    std::vector<EnemyMemory> memory{entry};
    Perception world;
    if (c.wall_top_cm > 0) world.arena = wall_at_five(c.wall_top_cm);
    GameRng rng;
    // No champions are passed, so each expected spot is empty. Zero ageing keeps since_seen at the
    // case's value.
    world.step(memory, bot_champion(0, 0, glm::vec3(0.0f)), without_fading(3), rng, {STEP, 0.0f});
    ASSERT_EQ(memory.size(), 1u) << c.name;
    EXPECT_EQ(memory[0].checked, c.checked) << c.name;
    EXPECT_FLOAT_EQ(memory[0].confidence, c.checked ? 0.3f : 0.6f) << c.name;
  }
}

TEST(ScanStimuli, NearestAndMostInFrontWithLockOnAndTies) {
  const auto visible_at = [](std::uint8_t enemy, glm::vec3 position, bool is_protected = false) {
    EnemyMemory entry = remembered(enemy, MemorySource::Seen, 0.0f, 1.0f);
    entry.visible = true;
    entry.position = position;
    entry.is_protected = is_protected;
    return entry;
  };
  // Feet at 0.4 m put the aim point at eye height, straight ahead along -z.
  const auto ahead = [](float d) { return glm::vec3(0.0f, 0.4f, -d); };
  struct Case {
    const char* name;
    std::vector<EnemyMemory> memory;
    bool locked_on;
    std::uint8_t locked;
    std::optional<std::uint8_t> chosen;
  };
  EnemyMemory unseen = visible_at(4, ahead(5.0f));
  unseen.visible = false;
  // The choice weighs distance against the angle off the view: 10 m ahead beats 5 m behind.
  // Lock-on favours the locked enemy by an amount between 8 and 9.5 m: 18 m against 10 m still
  // holds the lock, 18.5 m against 9 m loses it. Equal costs keep the earlier entry.
  const Case cases[] = {
      {"nothing visible", {unseen}, false, 0, std::nullopt},
      {"the nearer", {visible_at(4, ahead(10.0f)), visible_at(5, ahead(5.0f))}, false, 0, 5},
      {"in front over nearer behind",
       {visible_at(4, ahead(10.0f)), visible_at(5, {0.0f, 0.4f, 5.0f})},
       false,
       0,
       4},
      {"protected enemies are skipped",
       {visible_at(4, ahead(10.0f)), visible_at(5, ahead(5.0f), true)},
       false,
       0,
       4},
      {"locked enemy 8 m farther",
       {visible_at(4, ahead(18.0f)), visible_at(5, ahead(10.0f))},
       true,
       4,
       4},
      {"locked enemy 9.5 m farther",
       {visible_at(4, ahead(18.5f)), visible_at(5, ahead(9.0f))},
       true,
       4,
       5},
      {"lock target without lock-on",
       {visible_at(4, ahead(18.0f)), visible_at(5, ahead(10.0f))},
       false,
       4,
       5},
      {"equal costs: the first",
       {visible_at(4, ahead(10.0f)), visible_at(5, ahead(10.0f))},
       false,
       0,
       4},
  };
  const sim::Champion bot = bot_champion(0, 0, glm::vec3(0.0f));
  for (const Case& c : cases) {
    const std::optional<EnemyMemory> chosen = scan_stimuli(c.memory, bot, c.locked_on, c.locked);
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value()) << c.name;
    if (chosen) {
      EXPECT_EQ(chosen->enemy, *c.chosen) << c.name;
    }
  }
}

TEST(RememberStimulus, HitsPlaceTheAttackerRoughlyUnlessVisible) {
  const glm::vec3 attacker{0.0f, 2.0f, -20.0f};
  std::vector<EnemyMemory> memory;
  GameRng rng;
  GameRng start = rng;
  remember_stimulus(memory, 6, attacker, glm::vec3(0.0f, 2.0f, 0.0f), rng);
  ASSERT_EQ(memory.size(), 1u);
  // Two draws, as for hearing: x and z are blurred and the height is kept.
  EXPECT_EQ(draws_between(start, rng), 2);
  EXPECT_EQ(memory[0].source, MemorySource::HitBy);
  EXPECT_EQ(memory[0].confidence, 0.85f);
  EXPECT_EQ(memory[0].since_seen, 0.0f);
  EXPECT_EQ(memory[0].position.y, attacker.y);
  // The blur is 0.6 of the hearing blur: 20 x 0.12 x 0.6 = 1.44 m at this distance of 20 m.
  EXPECT_LE(std::abs(memory[0].position.x - attacker.x), 20.0f * 0.12f * 0.6f);
  EXPECT_LE(std::abs(memory[0].position.z - attacker.z), 20.0f * 0.12f * 0.6f);

  memory[0].confidence = 0.95f;
  remember_stimulus(memory, 6, attacker, glm::vec3(0.0f), rng);
  EXPECT_EQ(memory[0].confidence, 0.95f) << "a surer memory keeps its confidence";

  memory[0].visible = true;
  // A visible entry takes nothing from a hit. A stimulus from another place must leave the whole
  // entry equal to this copy and draw no random numbers.
  const EnemyMemory visible = memory[0];
  start = rng;
  remember_stimulus(memory, 6, {9.0f, 0.0f, 9.0f}, glm::vec3(0.0f), rng);
  EXPECT_EQ(memory[0], visible);
  EXPECT_EQ(draws_between(start, rng), 0);
}

TEST(RememberTeamSighting, FresherReportsReplaceTheMemory) {
  const SquadSighting sighting{{3.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f}, 0.5f, 7};
  struct Case {
    const char* name;
    std::optional<EnemyMemory> before;
    bool updated;
    float confidence;
  };
  EnemyMemory visible = remembered(7, MemorySource::Seen, 0.0f, 1.0f);
  visible.visible = true;
  // A report wins only over a strictly older memory: 0.6 s gives way, 0.5 s does not. The updated
  // confidence is the larger of the report's 0.6 and the memory's own, so 0.8 stays 0.8.
  const Case cases[] = {
      {"unknown enemy", std::nullopt, true, 0.6f},
      {"older memory", remembered(7, MemorySource::Heard, 0.6f, 0.3f), true, 0.6f},
      {"older but surer memory", remembered(7, MemorySource::Heard, 0.6f, 0.8f), true, 0.8f},
      {"as old", remembered(7, MemorySource::Heard, 0.5f, 0.3f), false, 0.3f},
      {"visible", visible, false, 1.0f},
  };
  for (const Case& c : cases) {
    std::vector<EnemyMemory> memory;
    if (c.before) memory.push_back(*c.before);
    remember_team_sighting(memory, sighting);
    ASSERT_EQ(memory.size(), 1u) << c.name;
    EXPECT_EQ(memory[0].source == MemorySource::TeamReport, c.updated) << c.name;
    EXPECT_EQ(memory[0].confidence, c.confidence) << c.name;
    if (!c.updated) continue;
    EXPECT_EQ(memory[0].position, sighting.point) << c.name;
    EXPECT_EQ(memory[0].velocity, sighting.velocity) << c.name;
    EXPECT_EQ(memory[0].since_seen, sighting.age) << c.name;
  }
}

}  // namespace
}  // namespace quillmere::bots
