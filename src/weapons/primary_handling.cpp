// The primary weapon by handling kind: automatic, burst, spin-up, pellets, shells, slosh,
// rollers and brushes, charge shots, marksman, bow fans, blades, rockets and twin pistols.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vector_relational.hpp>

#include "weapons/beam.hpp"
#include "weapons/firing.hpp"

namespace quillmere::weapons {
namespace {

using catalogue::HandlingKind;
using catalogue::SlotKind;

// Runs the primary weapon for one champion and tick. fire_primary first hands burst, spinner,
// roller, brush, charger and bow kinds to step functions, which run even without the trigger held
// because release or a running timer matters to them; these spend ink and set fire_cooldown
// themselves. The other kinds pass one shared gate, ready then pay_primary, before a single shot
// function runs. Progress between ticks, such as charge, burst_left and roll_distance, lives on
// the champion. Shots with spread draw from the shared generator, so reordering calls changes
// replays.
constexpr float SLOSH_LIFT = 0.28f;
constexpr float FLING_LIFT = 0.12f;
constexpr float FLING_FAN = 0.1f;
constexpr float ROLLER_INK_PER_M = 0.9f;
constexpr float BRUSH_INK_PER_M = 0.5f;
constexpr float ROLL_MIN_INK = 0.5f;
constexpr float ROLL_COOLDOWN_WINDOW = 0.2f;
constexpr float ROLL_SPLAT_AHEAD = 0.9f;
constexpr float ROLL_SPLAT_GROWTH = 1.19f;
constexpr glm::vec3 ROLL_CONTACT_GROWTH{1.0f, 0.8f, 1.0f};
constexpr float BLADE_REACH_MARGIN = 0.4f;
constexpr float BLADE_CONE_DOT = 0.35f;
constexpr float BLADE_SPLAT_AHEAD = 1.2f;
constexpr float BLADE_BLOB_SPEED = 18.0f;
constexpr float BLADE_BLOB_RISE = 2.0f;
constexpr float MARKSMAN_TRAIL_PAINT = 0.55f;

// Charge gained in one step; an instant charge time fills at once.
float charge_gain(float dt, float charge_time) {
  // A charge time of 2 s gains 0.01 in a 0.02 s step. The test also avoids dividing by zero.
  return charge_time > 0.0f ? dt / charge_time : 1.0f;
}

bool ready(const sim::Champion& c, const sim::Intent& intent) {
  return intent.fire && c.fire_cooldown <= 0.0f && c.ink >= primary_shot_cost(c);
}

// Does no check of its own: call it after the ink and cooldown have been tested, or ink may go
// negative.
void pay_primary(sim::Champion& c) {
  c.ink -= primary_shot_cost(c);
  c.fire_cooldown = primary_cooldown(c);
}

// Three shots give -1, 0 and 1, and five give -2 to 2. An even count leans to the negative side:
// four give -2, -1, 0 and 1. The casts to signed come before the subtraction, which would
// otherwise wrap for the first shots.
std::int32_t centred_index(std::uint32_t i, std::uint32_t count) {
  return static_cast<std::int32_t>(i) - static_cast<std::int32_t>(count / 2);
}

// One payment, sound and flash cover the whole volley, while damage applies to each pellet
// separately.
void fire_pellets(CombatContext& ctx, sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  c.pellet_timer = PELLET_GUARD_SECONDS;
  play_sound(ctx, audio::SoundCue::Shot, muzzle);
  flash(ctx, muzzle, c.team);
  for (std::uint32_t i = 0; i < s.shots; ++i) {
    const glm::vec3 direction = spread_direction(*ctx.rng, aim, s.spread);
    // Scales speed to between 0.9 and 1.1 for draws from 0 to 1. This is a fourth draw for every
    // pellet, taken after its three spread draws, so the order in this loop is part of replays.
    const float speed_factor = 0.9f + 0.2f * ctx.rng->uniform();
    Projectile pellet =
        projectile_from(c, muzzle, direction * (s.shot_speed * speed_factor), SlotKind::Primary, 0);
    pellet.damage = s.damage;
    pellet.paint_radius = s.paint_radius;
    pellet.trail_timer = NO_TRAIL_SECONDS;
    emit_projectile_record(ctx, pellet);
  }
}

void fire_shell(CombatContext& ctx, const sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  play_sound(ctx, audio::SoundCue::Shot, muzzle);
  flash(ctx, muzzle, c.team);
  const glm::vec3 direction = spread_direction(*ctx.rng, aim, s.spread);
  Projectile shell = projectile_from(c, muzzle, direction * s.shot_speed, SlotKind::Primary, 1);
  shell.damage = s.damage;
  shell.paint_radius = s.paint_radius;
  shell.blast_radius = s.blast_radius;
  // The shell carries its own time limit for bursting in the air, in addition to the blast radius
  // set above.
  shell.airburst = true;
  shell.airburst_after = AIRBURST_SECONDS;
  emit_projectile_record(ctx, shell);
}

// Uses no random draw; the fixed lift raises the throw and normalising keeps the speed at
// shot_speed.
void fire_slosh(CombatContext& ctx, const sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  play_sound(ctx, audio::SoundCue::Throw, muzzle);
  const glm::vec3 direction = glm::normalize(aim + glm::vec3(0.0f, SLOSH_LIFT, 0.0f));
  Projectile blob = projectile_from(c, muzzle, direction * s.shot_speed, SlotKind::Primary, 1);
  blob.damage = s.damage;
  blob.paint_radius = s.paint_radius;
  emit_projectile_record(ctx, blob);
}

// A burst, once started, runs on after the trigger is released. With a burst of 3 and enough ink,
// shots fall at about 0, 0.07 and 0.14 s, at most one per tick.
void burst_step(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent, glm::vec3 muzzle,
                glm::vec3 aim, float dt) {
  if (intent.fire && c.fire_cooldown <= 0.0f && c.burst_left == 0) {
    c.burst_left = c.stats.burst;
    // Zero lets the first bullet leave in this same tick, since the subtraction below brings the
    // timer to zero or less.
    c.burst_timer = 0.0f;
  }
  c.burst_timer -= dt;
  // When ink runs short the burst waits with burst_left unchanged, and goes on once ink covers a
  // shot.
  if (c.burst_left == 0 || c.burst_timer > 0.0f || c.ink < primary_shot_cost(c)) return;
  c.ink -= primary_shot_cost(c);
  --c.burst_left;
  c.burst_timer = BURST_SPACING;
  fire_bullet(ctx, c, muzzle, aim, c.stats.primary.spread);
  // The cooldown starts after the last bullet, so it separates whole bursts while burst_timer
  // separates the bullets within one.
  if (c.burst_left == 0) c.fire_cooldown = primary_cooldown(c);
}

// Charge is the spin level and firing does not use it up: once full, bullets follow at the pace of
// the cooldown while fire is held. Letting go drains a full spin in 0.4 s.
void spin_step(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent, glm::vec3 muzzle,
               glm::vec3 aim, float dt) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  if (intent.fire && c.ink >= s.ink_per_shot) {
    c.charge = std::min(c.charge + charge_gain(dt, s.charge_time), 1.0f);
  } else {
    c.charge = std::max(c.charge - SPIN_DOWN_RATE * dt, 0.0f);
  }
  if (c.charge >= 1.0f && ready(c, intent)) {
    pay_primary(c);
    fire_bullet(ctx, c, muzzle, aim, s.spread);
  }
}

// Fills what charge and marksman shots share; the caller still has to set damage, reach and both
// paint radii.
HitscanShot hitscan_from(const sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim) {
  HitscanShot shot;
  shot.slot = c.slot;
  shot.team = c.team;
  shot.muzzle = muzzle;
  shot.direction = aim;
  return shot;
}

// Charges while fire is held and shoots on the first tick the holding condition fails. That is
// usually the release, but ink dropping below the threshold also looses the shot. A full charge
// can be held.
void charge_shot_step(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent,
                      glm::vec3 muzzle, glm::vec3 aim, const FireFrame& frame) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  if (intent.fire && c.fire_cooldown <= 0.0f && c.ink >= 0.3f * s.ink_per_shot) {
    c.charge = std::min(c.charge + charge_gain(frame.dt, s.charge_time), 1.0f);
    return;
  }
  // Charge is cleared before the minimum test, so a tap too short to fire leaves nothing behind
  // for the next press.
  const float q = c.charge;
  c.charge = 0.0f;
  if (!(q > MIN_RELEASE_CHARGE)) return;
  // The cost runs from about a third of a shot at the shortest release to a whole one at full
  // charge; half charge costs 0.65 of it. The clamp covers a charge that costs more than the ink
  // left.
  c.ink = std::max(c.ink - s.ink_per_shot * (0.7f * q + 0.3f) * c.stats.perks.primary_ink, 0.0f);
  c.fire_cooldown = primary_cooldown(c);
  const bool full = q >= 1.0f;
  HitscanShot shot = hitscan_from(c, muzzle, aim);
  // Full charge is a step up rather than the end of the slope. With a listed damage of 160, half
  // charge deals 45 and just under full about 70, while full deals 160. Reach works alike: 0.585
  // of it at half charge and about 0.82 just below full.
  shot.damage = full ? s.damage : s.damage * 0.3125f * q + 20.0f;
  shot.reach = full ? s.reach : s.reach * (0.47f * q + 0.35f);
  shot.end_paint_radius = s.paint_radius * (1.0f + 0.55f * q);
  shot.trail_paint_radius = 0.3f * q + 0.6f;
  fire_hitscan(ctx, shot, frame.boxes, frame.local);
}

// The shot goes straight along the aim with no spread draw, and fire_primary has already taken its
// cost.
void marksman_shot(CombatContext& ctx, sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim,
                   const FireFrame& frame) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  HitscanShot shot = hitscan_from(c, muzzle, aim);
  shot.damage = s.damage;
  shot.reach = s.reach;
  shot.end_paint_radius = s.paint_radius;
  shot.trail_paint_radius = MARKSMAN_TRAIL_PAINT;
  fire_hitscan(ctx, shot, frame.boxes, frame.local);
}

// Follows the charger's hold and release pattern, but looses projectiles in a fan whose width,
// speed and damage depend on the draw.
void bow_step(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent, glm::vec3 muzzle,
              glm::vec3 aim, float dt) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  if (intent.fire && c.fire_cooldown <= 0.0f && c.ink >= s.ink_per_shot) {
    c.charge = std::min(c.charge + charge_gain(dt, s.charge_time), 1.0f);
    return;
  }
  const float q = c.charge;
  c.charge = 0.0f;
  if (!(q > MIN_RELEASE_CHARGE)) return;
  c.fire_cooldown = primary_cooldown(c);
  // A short draw still looses its arrows; it costs ink only when ink covers it.
  if (c.ink >= primary_shot_cost(c)) c.ink -= primary_shot_cost(c);
  play_sound(ctx, audio::SoundCue::Beam, muzzle);
  flash(ctx, muzzle, c.team);
  const glm::vec3 side = side_vector(aim);
  // A longer draw tightens the fan: neighbouring arrows are 1.05 times spread apart at half draw
  // and 0.7 times at full draw.
  const float fan = s.spread * (1.4f - 0.7f * q);
  for (std::uint32_t i = 0; i < s.shots; ++i) {
    const glm::vec3 direction =
        glm::normalize(aim + side * (static_cast<float>(centred_index(i, s.shots)) * fan));
    Projectile arrow = projectile_from(c, muzzle, direction * (s.shot_speed * (0.55f + 0.45f * q)),
                                       SlotKind::Primary, 4);
    arrow.damage = s.damage * (0.35f + 0.65f * q);
    arrow.paint_radius = s.paint_radius;
    emit_projectile_record(ctx, arrow);
  }
}

// Alternates hands by flipping twin_side per shot. The muzzle sits 0.35 right of centre, so moving
// it 0.5 left puts the other pistol 0.15 left of centre.
void fire_twin_pistol(CombatContext& ctx, sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim) {
  const bool was_right = c.twin_side;
  c.twin_side = !c.twin_side;
  const glm::vec3 from = was_right ? muzzle : muzzle - 0.5f * right_vector(c.yaw);
  fire_bullet(ctx, c, from, aim, c.stats.primary.spread);
}

}  // namespace
namespace {

// Pays for itself because roll_step bypasses the shared gate, so the caller must have checked
// cooldown and ink. Five shots spread at sideways offsets from -0.2 to 0.2, and a vertical aim
// makes them coincide.
void fling(CombatContext& ctx, sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  pay_primary(c);
  play_sound(ctx, audio::SoundCue::Shot, muzzle);
  flash(ctx, muzzle, c.team);
  const glm::vec3 side = side_vector(aim);
  for (std::uint32_t i = 0; i < s.shots; ++i) {
    const glm::vec3 offset = side * (static_cast<float>(centred_index(i, s.shots)) * FLING_FAN);
    const glm::vec3 direction = glm::normalize(aim + offset + glm::vec3(0.0f, FLING_LIFT, 0.0f));
    Projectile pellet = projectile_from(c, muzzle, direction * s.shot_speed, SlotKind::Primary, 0);
    pellet.damage = s.damage;
    pellet.paint_radius = s.paint_radius;
    pellet.trail_timer = NO_TRAIL_SECONDS;
    emit_projectile_record(ctx, pellet);
  }
}

// Tests one point ahead of the champion against enemy boxes that are grown to give the roller its
// width. Several enemies can be struck in the same tick.
void roll_contact(CombatContext& ctx, sim::Champion& c, glm::vec3 forward, const FireFrame& frame) {
  const glm::vec3 contact = c.position + forward + glm::vec3(0.0f, 0.6f, 0.0f);
  bool hit = false;
  for (const sim::ChampionHitBox& box : frame.boxes) {
    if (!sim::is_enemy(box, c.team)) continue;
    const glm::vec3 lo = box.min - ROLL_CONTACT_GROWTH;
    const glm::vec3 hi = box.max + ROLL_CONTACT_GROWTH;
    if (glm::any(glm::lessThan(contact, lo)) || glm::any(glm::greaterThan(contact, hi))) continue;
    hit_champion(ctx, box.slot, c.slot, c.stats.primary.reach, 0, frame.local);
    hit = true;
  }
  // Set after the loop so that one contact does not shield the next enemy in the list. The wait
  // also stops rolling until it falls to ROLL_COOLDOWN_WINDOW.
  if (hit) c.fire_cooldown = ROLL_CONTACT_COOLDOWN;
}

// Rollers and brushes: fling, then roll paint along the floor and run over enemies.
void roll_step(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent, glm::vec3 muzzle,
               glm::vec3 aim, const FireFrame& frame) {
  const bool roller = c.stats.handling == HandlingKind::Roller;
  const float horizontal_speed = glm::length(glm::vec2(c.velocity.x, c.velocity.z));
  // A roller flings once per press, while a brush keeps flinging as long as it is held and moves
  // at 1.5 or slower.
  const bool fling_wanted = roller ? intent.fire && !c.fire_held
                                   : intent.fire && horizontal_speed <= BRUSH_FLING_MAX_SPEED;
  if (fling_wanted && c.fire_cooldown <= 0.0f && c.ink >= primary_shot_cost(c))
    fling(ctx, c, muzzle, aim);

  // Evaluated after the fling so that its new cooldown counts. After a fling with a 0.6 s
  // cooldown, rolling starts once 0.4 s have passed and 0.2 s remain.
  c.rolling =
      c.fire_cooldown <= ROLL_COOLDOWN_WINDOW && intent.fire && c.ink > ROLL_MIN_INK && c.grounded;
  if (!c.rolling) return;
  const float d = horizontal_speed * frame.dt;
  c.roll_distance += d;
  const float ink_per_m = roller ? ROLLER_INK_PER_M : BRUSH_INK_PER_M;
  // Ink is charged by distance, so standing still costs nothing. Covering 2 m costs a roller 1.8
  // and a brush 1.0 before the perk factor.
  c.ink = std::max(c.ink - ink_per_m * d * c.stats.perks.primary_ink, 0.0f);
  const glm::vec3 forward = sim::forward_of_yaw(c.yaw);
  if (c.roll_distance >= ROLL_SPLAT_DISTANCE) {
    // The distance beyond the threshold is dropped, so a step leaves at most one splat however far
    // it went.
    c.roll_distance = 0.0f;
    play_sound(ctx, audio::SoundCue::Roll, c.position);
    paint_at(ctx, c.position + ROLL_SPLAT_AHEAD * forward,
             ROLL_SPLAT_GROWTH * c.stats.primary.paint_radius, c.team, c.slot);
  }
  // Running over enemies needs the cooldown fully expired and actual movement, which is stricter
  // than the condition for rolling paint.
  if (c.fire_cooldown <= 0.0f && d > 0.0f) roll_contact(ctx, c, forward, frame);
}

// Strikes enemies in reach at once, paints the floor ahead and also sends out a weaker blob. No
// random draw is used.
void blade_swing(CombatContext& ctx, sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim,
                 const FireFrame& frame) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  play_sound(ctx, audio::SoundCue::Roll, muzzle);
  const glm::vec2 flat_raw{aim.x, aim.z};
  // Aiming straight up or down leaves no horizontal direction, so -z stands in and normalising
  // never sees a zero vector. The y of this 2D vector holds world z.
  const glm::vec2 flat =
      glm::length(flat_raw) > 0.0f ? glm::normalize(flat_raw) : glm::vec2(0.0f, -1.0f);
  const glm::vec3 chest = c.position + glm::vec3(0.0f, 0.9f, 0.0f);
  for (const sim::ChampionHitBox& box : frame.boxes) {
    if (!sim::is_enemy(box, c.team)) continue;
    const glm::vec3 centre = sim::hit_box_centre(box);
    if (!(glm::length(centre - chest) < s.reach + BLADE_REACH_MARGIN)) continue;
    const glm::vec2 to_box{centre.x - c.position.x, centre.z - c.position.z};
    const float to_length = glm::length(to_box);
    // The limit of 0.35 accepts enemies up to about 69 degrees to either side of the aim, ignoring
    // height. A box centred exactly above or below the position has no direction and is passed
    // over before the division.
    if (!(to_length > 0.0f) || !(glm::dot(to_box / to_length, flat) > BLADE_CONE_DOT)) continue;
    hit_champion(ctx, box.slot, c.slot, s.damage, 0, frame.local);
  }
  paint_at(ctx, c.position + BLADE_SPLAT_AHEAD * glm::vec3(flat.x, 0.0f, flat.y), s.paint_radius,
           c.team, c.slot);
  const glm::vec3 velocity{BLADE_BLOB_SPEED * flat.x, BLADE_BLOB_RISE, BLADE_BLOB_SPEED * flat.y};
  Projectile blob = projectile_from(c, muzzle, velocity, SlotKind::Primary, 0);
  blob.damage = 0.45f * s.damage;
  blob.paint_radius = 0.9f * s.paint_radius;
  emit_projectile_record(ctx, blob);
}

}  // namespace

// Handling kinds without a case in either switch fire pellets, after the same payment as the
// others.
void fire_primary(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent, glm::vec3 muzzle,
                  glm::vec3 aim, const FireFrame& frame) {
  const catalogue::PrimaryStats& s = c.stats.primary;
  switch (c.stats.handling) {
    case HandlingKind::Burst:
      return burst_step(ctx, c, intent, muzzle, aim, frame.dt);
    case HandlingKind::Spinner:
      return spin_step(ctx, c, intent, muzzle, aim, frame.dt);
    case HandlingKind::Roller:
    case HandlingKind::Brush:
      return roll_step(ctx, c, intent, muzzle, aim, frame);
    case HandlingKind::Charger:
      return charge_shot_step(ctx, c, intent, muzzle, aim, frame);
    case HandlingKind::Bow:
      return bow_step(ctx, c, intent, muzzle, aim, frame.dt);
    default:
      break;
  }
  // Both the gate and the payment come before the second switch, so the functions called there
  // must not charge ink or set the cooldown again.
  if (!ready(c, intent)) return;
  pay_primary(c);
  switch (c.stats.handling) {
    case HandlingKind::Automatic:
      return fire_bullet(ctx, c, muzzle, aim, s.spread);
    case HandlingKind::Blaster:
      return fire_shell(ctx, c, muzzle, aim);
    case HandlingKind::Slosher:
      return fire_slosh(ctx, c, muzzle, aim);
    case HandlingKind::Marksman:
      return marksman_shot(ctx, c, muzzle, aim, frame);
    case HandlingKind::Blade:
      return blade_swing(ctx, c, muzzle, aim, frame);
    case HandlingKind::Launcher:
      return fire_rocket(ctx, c, muzzle, aim, s.shot_speed, s.damage, s.blast_radius,
                         s.paint_radius, SlotKind::Primary);
    case HandlingKind::TwinPistols:
      return fire_twin_pistol(ctx, c, muzzle, aim);
    default:
      return fire_pellets(ctx, c, muzzle, aim);
  }
}

}  // namespace quillmere::weapons
