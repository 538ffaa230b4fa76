// Skill levels, their rows and the per-bot tuning.
#include "bots/bot_skill.hpp"

#include "eng/core/check.hpp"

namespace quillmere::bots::skill {

// Settles a level for each team from the launch options and the profile, looks up its table row
// and scales that row by one bot's skill_scale; a level of 4 or more fails the check before the
// table is indexed.
const SkillLevel& skill_level(std::uint8_t level) {
  CHECK(level < SKILL_LEVELS, "bot skill level out of range");
  return BOT_SKILL_LEVELS[level];
}

std::uint8_t team_level(const BotSettings& settings, std::uint8_t team) {
  return settings.levels[team & 1u];
}

const SkillLevel& team_skill(const BotSettings& settings, std::uint8_t team) {
  return skill_level(team_level(settings, team));
}

BotTuning bot_tuning(const BotSettings& settings, std::uint8_t team, float skill_scale) {
  const SkillLevel& row = team_skill(settings, team);
  // Values go in by position, so their order must match BotTuning's fields. At scale 1.08 a
  // Veteran reacts in 0.32 / 1.08 = 0.296 s and turns at 8.1 rad/s.
  return BotTuning{
      row.reaction / skill_scale,
      row.turn_limit * skill_scale,
      row.tracking_gain,
      row.aim_error / skill_scale,
      row.aim_decay,
      row.view_half_angle,
      row.sight_range,
      row.hearing,
      row.memory_time,
      row.discipline,
      row.discipline,
  };
}

BotSettings skill_levels(const LaunchOptions& options, const profile::Profile& profile) {
  const std::uint8_t own = options.bot_skill != NOT_GIVEN
                               ? options.bot_skill
                               : static_cast<std::uint8_t>(profile.controls.bot_difficulty);
  // Needs own settled first, since it is the fallback here.
  const std::uint8_t enemy = options.bot_skill_enemy != NOT_GIVEN ? options.bot_skill_enemy : own;
  return BotSettings{{own, enemy}};
}

void sync_bot_skill(eng::Res<LaunchOptions> options, eng::Res<profile::Profile> profile,
                    eng::ResMut<BotSettings> settings) {
  // Written every frame, changed or not.
  *settings = skill_levels(*options, *profile);
}

}  // namespace quillmere::bots::skill
