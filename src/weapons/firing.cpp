// Per-champion firing: shared shot steps, the secondary, special-driven fire and the system.
#include "weapons/firing.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace quillmere::weapons {
namespace {

using catalogue::SecondaryKind;
using catalogue::SlotKind;

// Turns one champion's intent into shots for a tick. fire_weapons collects the hit boxes once,
// then runs fire_champion for each champion that is not remote and flushes the queued spawns at
// the end. fire_champion ticks the secondary timers, derives muzzle and aim, and then runs the
// secondary before the special or primary; that order decides who gets ink first and the order of
// random draws. The projectile builders here are shared with the primary handling code, and they
// assume that cost and cooldown were settled by their caller.
constexpr glm::vec3 MUZZLE_RISE{0.0f, 1.3f, 0.0f};
constexpr glm::vec3 MUZZLE_OFFSET{0.35f, 0.0f, -0.5f};
constexpr float THROW_LIFT = 0.22f;
constexpr float JET_COOLDOWN = 0.42f;
constexpr float JET_SPEED = 34.0f;
constexpr float CANNON_COOLDOWN = 0.8f;
constexpr float CANNON_SPEED = 30.0f;
constexpr float FRENZY_COOLDOWN = 0.32f;
constexpr float SPECIAL_PAINT = 0.8f;
constexpr catalogue::SecondaryStats FRENZY_GRENADE{0.0f, 0.0f, 0.0f, 0.0f, 15.0f, 0.7f};

// Turns v about the vertical axis by yaw (yaw 0 keeps -z forward).
glm::vec3 turn_by_yaw(glm::vec3 v, float yaw) {
  // With yaw at a quarter turn, c is 0 and s is 1, so forward (0, 0, -1) becomes (-1, 0, 0), which
  // agrees with look_direction.
  const float c = std::cos(yaw);
  const float s = std::sin(yaw);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Kinds that keep their fuse in the Throw record.
bool throw_record_keeps_fuse(SecondaryKind kind) {
  return sticks_on_landing(static_cast<std::uint8_t>(kind));
}

// The secondary's damage number is the amount healed here. Health stops at 100, so 80 health with
// a value of 40 ends at 100.
void stim(CombatContext& ctx, sim::Champion& c) {
  c.health = std::min(c.health + c.stats.secondary.damage, 100.0f);
  play_sound(ctx, audio::SoundCue::Surface, c.position);
  ctx.vfx->bursts.push_back({c.position + glm::vec3(0.0f, 1.0f, 0.0f), 10, 2.5f, 0.06f, c.team});
}

// Flies exactly along the aim: unlike the pistol it draws no random numbers, and unlike
// throw_secondary it adds no lift.
void throw_knife(CombatContext& ctx, const sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim) {
  const catalogue::SecondaryStats& s = c.stats.secondary;
  play_sound(ctx, audio::SoundCue::Throw, muzzle);
  Projectile knife = projectile_from(c, muzzle, aim * s.throw_speed, SlotKind::Secondary, 3);
  knife.damage = s.damage;
  knife.paint_radius = s.radius;
  emit_projectile_record(ctx, knife);
}

void fire_pistol(CombatContext& ctx, sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim) {
  const catalogue::SecondaryStats& s = c.stats.secondary;
  const glm::vec3 direction = spread_direction(*ctx.rng, aim, PISTOL_SPREAD);
  play_sound(ctx, audio::SoundCue::Shot, muzzle);
  flash(ctx, muzzle, c.team);
  Projectile bullet = projectile_from(c, muzzle, direction * s.throw_speed, SlotKind::Secondary, 0);
  bullet.damage = s.damage;
  bullet.paint_radius = s.radius;
  emit_projectile_record(ctx, bullet);
}

// Checks and charges in one step: on false nothing has changed, and on true the ink is spent and
// the cooldown runs, so the caller must go on to use the secondary. The ink test comes before the
// subtraction, which keeps ink from going negative here. Experience counts only the local player's
// uses.
bool pay_secondary(CombatContext& ctx, sim::Champion& c, bool local) {
  const catalogue::SecondaryStats& s = c.stats.secondary;
  if (c.secondary_cooldown > 0.0f || c.ink < s.ink_cost) return false;
  c.ink -= s.ink_cost;
  c.secondary_cooldown = s.reuse_delay;
  if (local) ++ctx.xp->secondary_uses;
  return true;
}

void use_secondary(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent,
                   glm::vec3 muzzle, glm::vec3 aim, bool local) {
  const SecondaryKind kind = c.stats.secondary_kind;
  if (kind == SecondaryKind::Pistol) {
    // The input test stands first so that payment is attempted only when the button is held. The
    // pistol repeats while held, at the pace of reuse_delay; the other kinds need a fresh press.
    if (!intent.secondary_held || !pay_secondary(ctx, c, local)) return;
    c.secondary_timer = PISTOL_WINDOW;
    // Overrides the value fire_champion set from the primary trigger, so a pistol shot counts as
    // firing even when intent.fire is false.
    c.firing = true;
    fire_pistol(ctx, c, muzzle, aim);
    return;
  }
  if (!intent.secondary_pressed || !pay_secondary(ctx, c, local)) return;
  if (kind == SecondaryKind::Stim) {
    stim(ctx, c);
  } else if (kind == SecondaryKind::Knife) {
    throw_knife(ctx, c, muzzle, aim);
  } else {
    throw_secondary(ctx, c, muzzle, aim, kind, c.stats.secondary, SlotKind::Secondary);
  }
}

// The Frenzy, Cannon and Jet specials fire in place of the primary, with no ink cost.
bool fires_special(std::uint8_t active_special) {
  using catalogue::SpecialKind;
  return active_special == static_cast<std::uint8_t>(SpecialKind::Frenzy) ||
         active_special == static_cast<std::uint8_t>(SpecialKind::Cannon) ||
         active_special == static_cast<std::uint8_t>(SpecialKind::Jet);
}

// Uses the same fire_cooldown as the primary, so switching between the two does not skip a wait.
// fires_special guards the call, which leaves Frenzy as the one kind that reaches the default
// case.
void fire_special(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent, glm::vec3 muzzle,
                  glm::vec3 aim) {
  if (!intent.fire || c.fire_cooldown > 0.0f) return;
  const float p = c.stats.special.power;
  const float r = c.stats.special.radius;
  switch (static_cast<catalogue::SpecialKind>(c.active_special)) {
    case catalogue::SpecialKind::Jet:
      c.fire_cooldown = JET_COOLDOWN;
      fire_rocket(ctx, c, muzzle, aim, JET_SPEED, p, r, SPECIAL_PAINT * r, SlotKind::Special);
      return;
    case catalogue::SpecialKind::Cannon:
      // Tested before the decrement below so the counter cannot drop below zero, and before the
      // cooldown is set so an empty cannon does not start one.
      if (c.special_charges == 0) return;
      c.fire_cooldown = CANNON_COOLDOWN;
      // The shot that uses the last charge also zeroes special_left, and the rocket is still fired
      // after that.
      if (--c.special_charges == 0) c.special_left = 0.0f;
      fire_rocket(ctx, c, muzzle, aim, CANNON_SPEED, p, r, SPECIAL_PAINT * r, SlotKind::Special);
      return;
    default: {
      c.fire_cooldown = FRENZY_COOLDOWN;
      catalogue::SecondaryStats grenade = FRENZY_GRENADE;
      // Damage and radius come from the champion's special; the remaining grenade numbers stay as
      // in FRENZY_GRENADE.
      grenade.damage = p;
      grenade.radius = r;
      throw_secondary(ctx, c, muzzle, aim, SecondaryKind::Splash, grenade, SlotKind::Special);
      return;
    }
  }
}

}  // namespace

// The rise is added outside the turn because yaw leaves height alone. At the origin with a quarter
// turn of yaw the result is (-0.5, 1.3, -0.35).
glm::vec3 muzzle_point(glm::vec3 position, float yaw) {
  return position + MUZZLE_RISE + turn_by_yaw(MUZZLE_OFFSET, yaw);
}

glm::vec3 look_direction(float yaw, float pitch) {
  return {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
}

glm::vec3 aim_direction(glm::vec3 aim, glm::vec3 muzzle, glm::vec3 look) {
  const glm::vec3 v = aim - muzzle;
  const float length = glm::length(v);
  // Written as a negated comparison so that a NaN length also falls back to look, along with zero
  // and infinity. Dividing by such a length would put bad numbers into velocities.
  if (!(length > 0.0f) || !std::isfinite(length)) return look;
  return v / length;
}

glm::vec3 spread_direction(GameRng& rng, glm::vec3 direction, float spread) {
  // The draw order x, y, z is part of the game: replays depend on it.
  const float u1 = rng.uniform();
  const float u2 = rng.uniform();
  const float u3 = rng.uniform();
  // A draw of 0.5 gives no offset. With spread 0.04, a draw of 0.75 shifts x or z by 0.02 and y by
  // 0.008.
  const glm::vec3 jitter{(2.0f * u1 - 1.0f) * spread, (2.0f * u2 - 1.0f) * VERTICAL_SPREAD * spread,
                         (2.0f * u3 - 1.0f) * spread};
  return glm::normalize(direction + jitter);
}

glm::vec3 side_vector(glm::vec3 d) {
  // A vertical direction has no sideways part, and normalising it would divide by zero. Callers
  // that fan shots along a zero side get them all on one line.
  if (d.x == 0.0f && d.z == 0.0f) return glm::vec3(0.0f);
  return glm::normalize(glm::vec3(-d.z, 0.0f, d.x));
}

glm::vec3 right_vector(float yaw) { return turn_by_yaw({1.0f, 0.0f, 0.0f}, yaw); }

float primary_shot_cost(const sim::Champion& c) {
  return c.stats.primary.ink_per_shot * c.stats.perks.primary_ink;
}

// An interval of 0.5 s becomes 0.39 s while overclock is above zero.
float primary_cooldown(const sim::Champion& c) {
  return c.stats.primary.fire_interval * (c.overclock > 0.0f ? OVERCLOCK_COOLDOWN : 1.0f);
}

// Damage and radii are left at the Projectile defaults, so callers fill in what their shot needs
// before sending it.
Projectile projectile_from(const sim::Champion& c, glm::vec3 muzzle, glm::vec3 velocity,
                           catalogue::SlotKind source, std::uint8_t model) {
  Projectile p;
  p.pos = muzzle;
  p.vel = velocity;
  p.source = static_cast<std::uint8_t>(source);
  p.model = model;
  p.slot = c.slot;
  p.team = c.team;
  return p;
}

void fire_bullet(CombatContext& ctx, const sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim,
                 float spread) {
  const glm::vec3 direction = spread_direction(*ctx.rng, aim, spread);
  play_sound(ctx, audio::SoundCue::Shot, muzzle);
  flash(ctx, muzzle, c.team);
  Projectile bullet =
      projectile_from(c, muzzle, direction * c.stats.primary.shot_speed, SlotKind::Primary, 0);
  bullet.damage = c.stats.primary.damage;
  bullet.paint_radius = c.stats.primary.paint_radius;
  emit_projectile_record(ctx, bullet);
}

void fire_rocket(CombatContext& ctx, const sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim,
                 float speed, float damage, float blast_radius, float paint_radius,
                 catalogue::SlotKind source) {
  play_sound(ctx, audio::SoundCue::Throw, muzzle);
  flash(ctx, muzzle, c.team);
  Projectile rocket = projectile_from(c, muzzle, aim * speed, source, 2);
  rocket.damage = damage;
  rocket.blast_radius = blast_radius;
  rocket.paint_radius = paint_radius;
  emit_projectile_record(ctx, rocket);
}

void throw_secondary(CombatContext& ctx, const sim::Champion& c, glm::vec3 muzzle, glm::vec3 aim,
                     catalogue::SecondaryKind kind, const catalogue::SecondaryStats& numbers,
                     catalogue::SlotKind source) {
  play_sound(ctx, audio::SoundCue::Throw, muzzle);
  // The lift tilts the throw before normalising, so the speed stays exactly throw_speed. A level
  // aim gets a vertical part of about 0.215, roughly 12 degrees up.
  const glm::vec3 velocity =
      glm::normalize(aim + glm::vec3(0.0f, THROW_LIFT, 0.0f)) * numbers.throw_speed;
  // Only the record loses the fuse for kinds that do not stick; the grenade spawned below keeps
  // its full numbers.
  const float fuse = throw_record_keeps_fuse(kind) ? numbers.fuse : 0.0f;
  ctx.bus->outgoing_combat.push_back(net::ThrowRecord{muzzle, velocity, c.team, fuse});
  Projectile grenade = projectile_from(c, muzzle, velocity, source, THROWN_MODEL);
  grenade.secondary_kind = static_cast<std::uint8_t>(kind);
  grenade.secondary = numbers;
  grenade.damage = numbers.damage;
  grenade.paint_radius = numbers.radius;
  ctx.spawns.projectiles.push_back(grenade);
}

void fire_champion(CombatContext& ctx, sim::Champion& c, const sim::Intent& intent,
                   const FireFrame& frame) {
  const bool can_fire = !c.knocked_out && !c.submerged && frame.playing;
  c.firing = intent.fire && can_fire;
  // The secondary timers run before the early return, so they keep counting down while the
  // champion is knocked out, submerged or outside play.
  c.secondary_timer = std::max(c.secondary_timer - frame.dt, 0.0f);
  c.secondary_cooldown = std::max(c.secondary_cooldown - frame.dt, 0.0f);
  if (!can_fire) {
    // Drops half-finished actions, so a charge or burst does not go off when the champion can fire
    // again. Clearing fire_held makes a trigger that was held throughout count as a new press.
    c.charge = 0.0f;
    c.rolling = false;
    c.fire_held = false;
    c.burst_left = 0;
    return;
  }
  const glm::vec3 muzzle = muzzle_point(c.position, c.yaw);
  const glm::vec3 aim = aim_direction(intent.aim, muzzle, look_direction(c.yaw, c.pitch));
  use_secondary(ctx, c, intent, muzzle, aim, frame.local);
  if (fires_special(c.active_special)) {
    fire_special(ctx, c, intent, muzzle, aim);
  } else {
    fire_primary(ctx, c, intent, muzzle, aim, frame);
  }
  // Written last because roll_step compares it with the current intent to detect a new press;
  // setting it earlier would hide that press.
  c.fire_held = intent.fire;
}

void fire_weapons(eng::Res<eng::Time> time, weapons::CombatParams params, eng::Commands commands,
                  eng::Query<sim::Champion&, const sim::Intent&> champions,
                  eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes,
                  eng::Local<CombatFrame> kept_frame) {
  // Caps the step so a long frame cannot add an outsized amount of charge or rolling distance at
  // once.
  const float dt = std::min(time->delta_secs(), MAX_COMBAT_STEP);
  // Gathered before the loop, so every champion handled this tick tests against the same boxes,
  // whatever the order.
  sim::collect_hit_boxes(champions, *hit_boxes);
  const std::vector<sim::ChampionHitBox>& boxes = *hit_boxes;
  const bool playing = params.clock.read().phase == sim::MatchPhase::Playing;
  // Kept so the shots' spawn list does not grow anew every frame; flushing empties it.
  CombatFrame& frame = *kept_frame;
  CombatContext ctx = combat_context(params, frame);
  for (auto [entity, champion, intent] : champions) {
    if (champion.controller.is_remote()) continue;
    fire_champion(ctx, champion, intent,
                  FireFrame{dt, playing, champion.controller.is_local(), boxes});
  }
  flush_spawns(commands, frame.spawns);
}

}  // namespace quillmere::weapons
