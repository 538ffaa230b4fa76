// Team skill levels from the options and profile, and the tuning derived from them.
#include "bots/bot_skill.hpp"

#include <gtest/gtest.h>

namespace quillmere::bots::skill {
namespace {

TEST(SkillLevels, OptionsOverrideTheProfileTeamByTeam) {
  struct Case {
    const char* name;
    std::uint8_t bot_skill;
    std::uint8_t bot_skill_enemy;
    profile::BotDifficulty difficulty;
    BotSettings levels;
  };
  const Case cases[] = {
      {"no options", NOT_GIVEN, NOT_GIVEN, profile::BotDifficulty::Veteran, {{2, 2}}},
      {"elite for both", 3, NOT_GIVEN, profile::BotDifficulty::Recruit, {{3, 3}}},
      {"recruit enemies", NOT_GIVEN, 0, profile::BotDifficulty::Veteran, {{2, 0}}},
      {"both given", 1, 3, profile::BotDifficulty::Elite, {{1, 3}}},
  };
  for (const Case& c : cases) {
    LaunchOptions options;
    options.bot_skill = c.bot_skill;
    options.bot_skill_enemy = c.bot_skill_enemy;
    profile::Profile profile;
    profile.controls.bot_difficulty = c.difficulty;
    EXPECT_EQ(skill_levels(options, profile), c.levels) << c.name;
  }
  EXPECT_EQ(BotSettings{}, (BotSettings{{1, 1}}));
}

TEST(BotTuningValues, TeamColumnScaledByTheBotsTemperament) {
  const BotSettings settings{{0, 2}};
  const BotTuning veteran = bot_tuning(settings, 1, 1.0f);
  EXPECT_EQ(veteran.reaction, 0.32f);
  EXPECT_EQ(veteran.turn_limit, 7.5f);
  EXPECT_EQ(veteran.aim_error, 0.08f);
  EXPECT_EQ(veteran.sight_range, 38.0f);
  EXPECT_EQ(veteran.memory_time, 10.0f);
  EXPECT_EQ(veteran.discipline, 0.8f);
  EXPECT_EQ(veteran.squad_discipline, 0.8f);

  const BotTuning recruit = bot_tuning(settings, 0, 0.92f);
  EXPECT_EQ(recruit.reaction, 0.62f / 0.92f);
  EXPECT_EQ(recruit.turn_limit, 3.2f * 0.92f);
  EXPECT_FLOAT_EQ(recruit.turn_limit, 2.944f);
  EXPECT_EQ(recruit.aim_error, 0.115f / 0.92f);
  // The other rows are the column's own.
  EXPECT_EQ(recruit.tracking_gain, 5.0f);
  EXPECT_EQ(recruit.aim_decay, 0.9f);
  EXPECT_EQ(recruit.view_half_angle, 0.95f);
  EXPECT_EQ(recruit.hearing, 0.6f);

  // A team with higher bits set is its low bit.
  EXPECT_EQ(bot_tuning(settings, 3, 1.0f), veteran);
  EXPECT_EQ(team_level(settings, 2), 0);
}

TEST(BotSkillLevels, EachLevelOutplaysTheOneBelowInEveryRow) {
  for (std::size_t level = 1; level < SKILL_LEVELS; ++level) {
    const SkillLevel& below = BOT_SKILL_LEVELS[level - 1];
    const SkillLevel& row = BOT_SKILL_LEVELS[level];
    EXPECT_LT(row.reaction, below.reaction) << level;
    EXPECT_LT(row.aim_error, below.aim_error) << level;
    for (const auto field :
         {&SkillLevel::turn_limit, &SkillLevel::tracking_gain, &SkillLevel::aim_decay,
          &SkillLevel::view_half_angle, &SkillLevel::sight_range, &SkillLevel::hearing,
          &SkillLevel::memory_time, &SkillLevel::discipline}) {
      EXPECT_GT(row.*field, below.*field) << level;
    }
  }
  EXPECT_EQ(BOT_SKILL_LEVELS.back().discipline, 1.0f);
  EXPECT_EQ(team_skill(BotSettings{{3, 1}}, 1).discipline, 0.55f);
  EXPECT_DEATH(skill_level(4), "bot skill level out of range");
}

}  // namespace
}  // namespace quillmere::bots::skill
