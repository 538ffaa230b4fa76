// How a bot aims: the aim target with its acquisition error, what it looks at, the turning
// controller with its rate and acceleration limits, the aim point, and the shot geometry that
// weapon use shares (muzzle point, shot lead, lob pitch, throw range).
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>

#include "arena/arena.hpp"
#include "bots/aim_state.hpp"
#include "bots/bot_brain.hpp"
#include "bots/bot_skill.hpp"
#include "bots/enemy_memory.hpp"
#include "bots/facing.hpp"
#include "bots/nav_graph.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace quillmere::bots {

// The aim point never lies farther than this along the view.
inline constexpr float AIM_RAY_LENGTH = 90.0f;
// The controller's pitch stays within this, short of the intent's own limit.
inline constexpr float BOT_MAX_PITCH = 1.25f;

// 1.3 m up, 0.35 m right and 0.5 m ahead of the body axis, turned by the champion's yaw.
glm::vec3 muzzle_point(const sim::Champion& champion);

// What the tick knows about its aim before the mode behaviour runs.
struct AimPlan {
  // The aim target's memory entry.
  std::optional<EnemyMemory> target;
  // Without a target: where the strongest unseen enemy should be, at chest height.
  std::optional<glm::vec3> lead_point;
};

// An aim that had a target lets it go, and the target's acquisition error and the wander with
// it; an aim without one keeps what it has.
void drop_aim_target(AimState& aim);

// The aim target (the locked enemy, else the target choice without a lock) when its entry is
// visible or younger than 0.7 s and not protected. A new target draws a new acquisition error
// (two draws); losing the target clears the error and the wander at once.
AimPlan plan_aim(BotBrain& brain, const sim::Champion& champion, const skill::BotTuning& tuning,
                 GameRng& rng);

// What the aim step reads besides the bot.
struct AimScene {
  const arena::Arena& arena;
  const NavGraph& nav;
  // The bot team's danger per navigation sector; may be shorter than the sector list.
  std::span<const float> danger;
  std::span<const sim::Champion* const> champions;
};

struct LookTarget {
  glm::vec3 point{0.0f};
  // Share of the turn limit: 1.0 on a target or a held throw, 0.8 on a lead, 0.6 otherwise.
  float turn_scale = 1.0f;
  // Where the primary's shot should go, with an aim target.
  std::optional<glm::vec3> shot_point;
};

// In this order: the aim target's shot point (or a pending held aim), a held aim, the mode's
// look point, the lead, the idle look. The idle look counts its timer down and may choose a new
// look point.
LookTarget choose_look_target(const sim::Champion& champion, BotBrain& brain, const AimPlan& plan,
                              std::optional<glm::vec3> mode_look_point, const AimScene& scene,
                              const skill::BotTuning& tuning, GameRng& rng, float dt);

// A new idle look point and look timer: the most dangerous sector near the bot, a waypoint
// ahead or the enemy's side, jittered by up to 5 m. Four draws.
void choose_idle_look_point(const sim::Champion& champion, BotBrain& brain, const AimScene& scene,
                            GameRng& rng);

// Turns from the current facing towards the wanted one with the target's errors added, the turn
// rate capped by turn_scale x turn_limit and changed by at most 9 x turn_limit per second.
// Draws three times whenever a new wander goal is due (only with a target).
YawPitch aim_bot(AimState& aim, YawPitch current, YawPitch wanted, float turn_scale, float speed,
                 const skill::BotTuning& tuning, GameRng& rng, float dt);

// The point the view ray meets first: the nearest arena box within 90 m, or the look distance
// when that is nearer (ignored when it is not a number).
glm::vec3 view_aim_point(const arena::Arena& arena, glm::vec3 eye, glm::vec3 forward,
                         float look_distance);

struct AimResult {
  std::optional<std::uint8_t> target;
  bool target_visible = false;
  std::optional<glm::vec3> shot_point;
  glm::vec3 look_point{0.0f};
  float look_distance = 0.0f;
};

// The aim step of the tick: look target, turning and aim point, written to the intent's yaw,
// pitch and aim.
AimResult aim_step(const sim::Champion& champion, BotBrain& brain, const AimPlan& plan,
                   std::optional<glm::vec3> mode_look_point, const AimScene& scene,
                   const skill::BotTuning& tuning, GameRng& rng, float dt, sim::Intent& intent);

// Where to aim from the muzzle so the primary's shot meets a target moving at `velocity`
// (horizontally, scaled by `lead`), raised for the drop of its handling kind. Blades, chargers,
// marksman rifles and a primary without shot speed aim at the target itself.
glm::vec3 predict_shot_point(const sim::Champion& champion, glm::vec3 muzzle, glm::vec3 target,
                             glm::vec3 velocity, float lead);

struct LobSolution {
  bool found = false;
  float pitch = 0.0f;

  bool operator==(const LobSolution&) const = default;
};

// The launch pitch that lands a throw of this speed at that horizontal distance and height
// difference: the first pitch from -0.5 in 0.02 steps that misses by less than 0.5 m, else the
// best one, found when it misses by less than 1.5 m. A throw without speed finds nothing.
LobSolution lob_pitch(float speed, float horizontal, float height);

// How far a throw of this speed carries on flat ground, with a margin; 0 without speed.
float throw_range(float speed);

}  // namespace quillmere::bots
