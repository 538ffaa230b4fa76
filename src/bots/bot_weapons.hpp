// How a bot uses its loadout: when it holds the fire button for each handling kind, when it
// starts its special or throws its secondary (aimed first, pressed once the aim lines up), and
// when it dives. The bot tick runs it in three phases around the aim step.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>

#include "bots/bot_brain.hpp"
#include "bots/bot_skill.hpp"
#include "bots/enemy_memory.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace quillmere::bots {

// A held throw or special lives this long before it is dropped unpressed.
inline constexpr float HELD_THROW_SECONDS = 1.0f;
inline constexpr float HELD_SPECIAL_SECONDS = 1.2f;

// What the special and secondary decisions read about the fight.
struct CombatView {
  // There is an aim target and its memory entry is visible.
  bool has_target = false;
  // The target's remembered position + 1 m up; 3-D metres from the champion.
  glm::vec3 target_point{0.0f};
  float target_distance = 0.0f;
  bool has_lead = false;
  glm::vec3 lead_point{0.0f};
  // Memory entries with confidence above 0.3, and visible ones.
  std::uint32_t known_enemies = 0;
  std::uint32_t visible_enemies = 0;
  // Living team-mates within 14 m.
  std::uint32_t near_mates = 0;
  // 0.2 on the team's own paint, else 0.8.
  float ground_factor = 0.8f;
  float meter_full_time = 0.0f;
  bool recently_hurt = false;
  bool retreating = false;
  // An assigned member with a Contest, Hold or Paint duty whose route is done.
  bool holding_duty = false;
};

enum class ButtonUse : std::uint8_t { NotNow = 0, Now = 1, AtPoint = 2 };

struct ButtonChoice {
  ButtonUse use = ButtonUse::NotNow;
  glm::vec3 point{0.0f};

  bool operator==(const ButtonChoice&) const = default;
};

// The angle within which the primary counts as aimed at distance d.
float aim_tolerance(const sim::Champion& champion, float distance);

// Whether to hold the fire button this tick; counts the burst timers down first.
bool fire_decision(const sim::Champion& champion, std::array<float, 2>& fire_state, float aim_error,
                   float distance, const skill::BotTuning& tuning, GameRng& rng, float dt);

ButtonChoice special_decision(const sim::Champion& champion, const CombatView& view,
                              float discipline);

// One draw for a mine while holding a duty.
ButtonChoice secondary_decision(const sim::Champion& champion, const CombatView& view,
                                float discipline, GameRng& rng);

// First phase: every so often, take a special or throw decision into `held_aim`.
void plan_special_and_throw(const sim::Champion& champion, BotBrain& brain, const CombatView& view,
                            const skill::BotTuning& tuning, GameRng& rng, float dt);

// What the second phase reads of the aim step and the route.
struct TriggerScene {
  // The aim target's memory entry.
  std::optional<EnemyMemory> target;
  // Where the primary's shot should go, and what the aim looked at.
  std::optional<glm::vec3> shot_point;
  glm::vec3 look_point{0.0f};
  // The Work paint target, without an aim target.
  std::optional<glm::vec3> paint_target;
  // The next waypoint's node is the team's paint.
  bool next_waypoint_owned = false;
};

struct TriggerWish {
  bool fire = false;
  bool secondary_held = false;
  // Diving is allowed towards the aim target (always without one).
  bool dive_allowed = true;
};

// Second phase, after the aim step: the fire wish (starting from the mode's), the pistol, the
// specials that take over the fire button, and the held throw or special pressed once aimed.
// Writes the throw, special, secondary-held and ping buttons.
TriggerWish pull_triggers(const sim::Champion& champion, BotBrain& brain, const TriggerScene& scene,
                          bool mode_fire, const skill::BotTuning& tuning, GameRng& rng, float dt,
                          sim::Intent& intent);

// What the third phase reads of the tick.
struct DiveScene {
  bool has_move_target = false;
  bool next_waypoint_owned = false;
  bool has_paint_target = false;
  float steer_length = 0.0f;
  bool fire = false;
  bool dive_allowed = true;
  // The route asks for a climb.
  bool climb = false;
};

// Third phase, after steering: dive bursts and the dive and fire buttons.
void press_dive_and_fire(const sim::Champion& champion, BotBrain& brain, const DiveScene& scene,
                         float dt, sim::Intent& intent);

}  // namespace quillmere::bots
