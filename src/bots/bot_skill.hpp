// Each team's bot skill level, the table of tuning values per level, and one bot's tuning
// derived from its team's level and its own temperament.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "eng/app/system_param.hpp"
#include "profile/profile.hpp"
#include "shared/launch_options.hpp"

namespace quillmere::bots::skill {

// Recruit 0, Regular 1, Veteran 2, Elite 3: the order of profile::BotDifficulty.
inline constexpr std::size_t SKILL_LEVELS = 4;

// The tuning values of one skill level.
struct SkillLevel {
  float reaction = 0.0f;         // s
  float turn_limit = 0.0f;       // rad/s
  float tracking_gain = 0.0f;    // 1/s
  float aim_error = 0.0f;        // rad
  float aim_decay = 0.0f;        // 1/s
  float view_half_angle = 0.0f;  // rad
  float sight_range = 0.0f;      // m
  float hearing = 0.0f;          // factor
  float memory_time = 0.0f;      // s
  float discipline = 0.0f;       // 0..1
};

// One row per level, Recruit first.
inline constexpr std::array<SkillLevel, SKILL_LEVELS> BOT_SKILL_LEVELS{{
    {0.62f, 3.2f, 5.0f, 0.115f, 0.9f, 0.95f, 24.0f, 0.6f, 4.0f, 0.25f},
    {0.43f, 5.0f, 8.0f, 0.09f, 1.3f, 1.13f, 30.0f, 0.8f, 7.0f, 0.55f},
    {0.32f, 7.5f, 11.0f, 0.08f, 1.8f, 1.3f, 38.0f, 1.0f, 10.0f, 0.8f},
    {0.25f, 10.0f, 14.0f, 0.056f, 2.4f, 1.48f, 46.0f, 1.1f, 14.0f, 1.0f},
}};

// The row of a level; a level past the table stops the program.
const SkillLevel& skill_level(std::uint8_t level);

struct BotSettings {
  // By team & 1.
  std::array<std::uint8_t, 2> levels{1, 1};

  bool operator==(const BotSettings&) const = default;
};

std::uint8_t team_level(const BotSettings& settings, std::uint8_t team);

// The row of the team's level.
const SkillLevel& team_skill(const BotSettings& settings, std::uint8_t team);

// One bot's tuning for a tick: its team's row, with reaction and aim error divided and the
// turn limit multiplied by the bot's skill scale.
struct BotTuning {
  float reaction = 0.0f;
  float turn_limit = 0.0f;
  float tracking_gain = 0.0f;
  float aim_error = 0.0f;
  float aim_decay = 0.0f;
  float view_half_angle = 0.0f;
  float sight_range = 0.0f;
  float hearing = 0.0f;
  float memory_time = 0.0f;
  float discipline = 0.0f;
  float squad_discipline = 0.0f;

  bool operator==(const BotTuning&) const = default;
};

BotTuning bot_tuning(const BotSettings& settings, std::uint8_t team, float skill_scale);

// Team 0 plays at "--bot-skill", else at the profile's bot difficulty; team 1 at
// "--bot-skill-enemy", else at team 0's level.
BotSettings skill_levels(const LaunchOptions& options, const profile::Profile& profile);

// Every match frame, so a changed difficulty takes effect at once.
void sync_bot_skill(eng::Res<LaunchOptions> options, eng::Res<profile::Profile> profile,
                    eng::ResMut<BotSettings> settings);

}  // namespace quillmere::bots::skill
