// How a champion's intent becomes shots each tick: the secondary, then the running special's
// shots or the primary by its handling kind, with ink costs, cooldowns and the fixed draw order.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "sim/champion.hpp"
#include "sim/hit_boxes.hpp"
#include "weapons/combat_context.hpp"
#include "weapons/combat_params.hpp"

namespace quillmere::weapons {

inline constexpr float OVERCLOCK_COOLDOWN = 0.78f;
// Vertical spread is this share of the horizontal.
inline constexpr float VERTICAL_SPREAD = 0.4f;
inline constexpr float PISTOL_SPREAD = 0.04f;
inline constexpr float PISTOL_WINDOW = 1.2f;
inline constexpr float BURST_SPACING = 0.07f;
inline constexpr float PELLET_GUARD_SECONDS = 0.8f;
inline constexpr float MIN_RELEASE_CHARGE = 0.05f;
inline constexpr float SPIN_DOWN_RATE = 2.5f;
inline constexpr float BRUSH_FLING_MAX_SPEED = 1.5f;
inline constexpr float ROLL_SPLAT_DISTANCE = 0.5f;
inline constexpr float ROLL_CONTACT_COOLDOWN = 0.4f;

// Shot position: 1.3 m up, 0.35 m right and 0.5 m ahead, turned by yaw.
glm::vec3 muzzle_point(glm::vec3 position, float yaw);
// (0, 0, -1) turned by pitch about X, then by yaw about Y.
glm::vec3 look_direction(float yaw, float pitch);
// Toward the aim point; the look direction when that has no usable length.
glm::vec3 aim_direction(glm::vec3 aim, glm::vec3 muzzle, glm::vec3 look);
// Three draws (x, y, z) perturb the direction; the result is normalised.
glm::vec3 spread_direction(GameRng& rng, glm::vec3 direction, float spread);
// (-z, 0, x) normalised; zero when x and z are both 0.
glm::vec3 side_vector(glm::vec3 direction);
// (1, 0, 0) turned by yaw.
glm::vec3 right_vector(float yaw);

// Ink a primary shot costs, and the cooldown it sets (shortened by overclock).
float primary_shot_cost(const sim::Champion& champion);
float primary_cooldown(const sim::Champion& champion);

// What one champion's tick sees besides itself.
struct FireFrame {
  float dt = 0.0f;
  bool playing = false;
  // The champion is the local player's.
  bool local = false;
  const std::vector<sim::ChampionHitBox>& boxes;
};

// One champion's weapons for a tick: the secondary timers, then, when it can fire, its secondary
// and its special or primary; remote champions are skipped by the caller.
void fire_champion(CombatContext& ctx, sim::Champion& champion, const sim::Intent& intent,
                   const FireFrame& frame);

// The primary by its handling kind, for a champion that can fire.
void fire_primary(CombatContext& ctx, sim::Champion& champion, const sim::Intent& intent,
                  glm::vec3 muzzle, glm::vec3 aim, const FireFrame& frame);

// A projectile with the shooter's slot and team, age 0 and live, before its own numbers.
Projectile projectile_from(const sim::Champion& champion, glm::vec3 muzzle, glm::vec3 velocity,
                           catalogue::SlotKind source, std::uint8_t model);

void fire_bullet(CombatContext& ctx, const sim::Champion& champion, glm::vec3 muzzle, glm::vec3 aim,
                 float spread);
void fire_rocket(CombatContext& ctx, const sim::Champion& champion, glm::vec3 muzzle, glm::vec3 aim,
                 float speed, float damage, float blast_radius, float paint_radius,
                 catalogue::SlotKind source);
void throw_secondary(CombatContext& ctx, const sim::Champion& champion, glm::vec3 muzzle,
                     glm::vec3 aim, catalogue::SecondaryKind kind,
                     const catalogue::SecondaryStats& numbers, catalogue::SlotKind source);

void fire_weapons(eng::Res<eng::Time> time, weapons::CombatParams params, eng::Commands commands,
                  eng::Query<sim::Champion&, const sim::Intent&> champions,
                  eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes,
                  eng::Local<CombatFrame> kept_frame);

}  // namespace quillmere::weapons
