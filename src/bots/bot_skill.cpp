// Skill levels, the tuning table and the per-bot tuning.
#include "bots/bot_skill.hpp"

#include "eng/core/check.hpp"

namespace quillmere::bots::skill {

namespace {

enum Row : std::size_t {
  REACTION = 0,
  TURN_LIMIT = 1,
  TRACKING_GAIN = 2,
  AIM_ERROR = 3,
  AIM_DECAY = 4,
  VIEW_HALF_ANGLE = 5,
  SIGHT_RANGE = 6,
  HEARING = 7,
  MEMORY_TIME = 8,
  DISCIPLINE = 9,
};

}  // namespace

float skill_value(std::size_t row, std::uint8_t level) {
  CHECK(row < SKILL_ROWS && level < SKILL_LEVELS, "bot skill row or level out of range");
  return BOT_SKILL_TABLE[row * SKILL_LEVELS + level];
}

std::uint8_t team_level(const BotSettings& settings, std::uint8_t team) {
  return settings.levels[team & 1u];
}

BotTuning bot_tuning(const BotSettings& settings, std::uint8_t team, float skill_scale) {
  const std::uint8_t level = team_level(settings, team);
  const auto value = [&](Row row) { return skill_value(row, level); };
  return BotTuning{
      value(REACTION) / skill_scale,
      value(TURN_LIMIT) * skill_scale,
      value(TRACKING_GAIN),
      value(AIM_ERROR) / skill_scale,
      value(AIM_DECAY),
      value(VIEW_HALF_ANGLE),
      value(SIGHT_RANGE),
      value(HEARING),
      value(MEMORY_TIME),
      value(DISCIPLINE),
      value(DISCIPLINE),
  };
}

std::array<float, SKILL_ROWS + 1> squad_skill_values(const BotSettings& settings,
                                                     std::uint8_t team) {
  const std::uint8_t level = team_level(settings, team);
  std::array<float, SKILL_ROWS + 1> values{};
  for (std::size_t row = 0; row < SKILL_ROWS; ++row) values[row] = skill_value(row, level);
  values[SKILL_ROWS] = skill_value(DISCIPLINE, level);
  return values;
}

BotSettings skill_levels(const LaunchOptions& options, const profile::Profile& profile) {
  const std::uint8_t own = options.bot_skill != NOT_GIVEN
                               ? options.bot_skill
                               : static_cast<std::uint8_t>(profile.controls.bot_difficulty);
  const std::uint8_t enemy = options.bot_skill_enemy != NOT_GIVEN ? options.bot_skill_enemy : own;
  return BotSettings{{own, enemy}};
}

void sync_bot_skill(eng::Res<LaunchOptions> options, eng::Res<profile::Profile> profile,
                    eng::ResMut<BotSettings> settings) {
  // Written every frame, changed or not.
  *settings = skill_levels(*options, *profile);
}

}  // namespace quillmere::bots::skill
