// The aim pipeline and the shot geometry.
#include "bots/bot_aim.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "arena/arena_queries.hpp"
#include "bots/bot_senses.hpp"
#include "bots/bot_view.hpp"
#include "weapons/firing.hpp"

namespace quillmere::bots {

namespace {

using catalogue::HandlingKind;

// A memory entry this young still holds the aim after the enemy left view.
inline constexpr float AIM_HOLD_AGE = 0.7f;
// The confidence must be above this: at exactly 0.25 the memory gives no point to look at.
inline constexpr float MIN_LOOK_LEAD_CONFIDENCE = 0.25f;
// Throws fall at this rate (m/s^2); shots by the drop factor of their kind.
inline constexpr float THROW_GRAVITY = 28.8f;
// The throw leaves this much above its aimed direction.
inline constexpr float THROW_LIFT = 0.22f;
// A sector must be more dangerous than this to draw an idle look.
inline constexpr float LOOK_DANGER = 0.2f;
// Metres from the champion to the sector's centroid; sectors farther away are passed over however
// dangerous they are.
inline constexpr float LOOK_DANGER_RANGE = 26.0f;

// The enemy to aim at, copied out of the memory so the plan keeps its values for the frame. A
// locked-on task uses its locked target alone: if that one fails the tests below, there is no
// target, and the scan isn't tried instead.
std::optional<EnemyMemory> aim_candidate(const BotBrain& brain, const sim::Champion& champion) {
  std::optional<std::uint8_t> enemy;
  if (brain.task.locked_on) {
    enemy = brain.locked_target;
  } else if (const std::optional<EnemyMemory> seen =
                 scan_stimuli(brain.memory, champion, false, 0)) {
    enemy = seen->enemy;
  }
  if (!enemy) return std::nullopt;
  const EnemyMemory* entry = memory_entry(std::span<const EnemyMemory>(brain.memory), *enemy);
  // An enemy out of view is still aimed at for less than AIM_HOLD_AGE seconds, so the aim doesn't
  // drop at each short loss of sight. Protected enemies are left out even in full view.
  if (!entry || entry->is_protected || !(entry->visible || entry->since_seen < AIM_HOLD_AGE)) {
    return std::nullopt;
  }
  return *entry;
}

// A guess at where an unseen enemy went, one metre above its remembered position. The movement is
// carried on for at most a second: at 4 m/s, lost 3 seconds ago, the point lies 4 m along and not
// 12.
std::optional<glm::vec3> look_lead(std::span<const EnemyMemory> memory) {
  const EnemyMemory* lead = strongest_unseen(memory, true);
  if (!lead || !(lead->confidence > MIN_LOOK_LEAD_CONFIDENCE)) return std::nullopt;
  return lead->position + lead->velocity * std::min(lead->since_seen, 1.0f) +
         glm::vec3(0.0f, 1.0f, 0.0f);
}

// Null for an empty path or once it is finished. The pointer leads into the task's path and holds
// only until that path changes.
const Waypoint* next_waypoint(const BotBrain& brain) {
  return brain.task.path_index < brain.task.path.size() ? &brain.task.path[brain.task.path_index]
                                                        : nullptr;
}

// The rate moves towards the wanted one by at most `step`.
float follow_rate(float rate, float wanted, float step) {
  // Within one step the wanted rate is taken exactly, which keeps the rate from swinging around
  // it: with a step of 0.3, going from 1.0 towards 2.0 gives 1.3, and towards 1.2 gives 1.2.
  if (std::abs(wanted - rate) <= step) return wanted;
  return wanted > rate ? rate + step : rate - step;
}

// Lets the aim roam around its target: now and then a new goal is drawn, and the wander glides
// towards it each frame. Random numbers are drawn only when the timer runs out, in the order
// angle, size, time.
void drift_wander(AimState& aim, float speed, const skill::BotTuning& tuning, GameRng& rng,
                  float dt) {
  aim.wander_timer -= dt;
  if (aim.wander_timer <= 0.0f) {
    // Moving bots aim less steadily: the factor grows from 1 at rest to 1.5 at 7 m/s and stays
    // there.
    const float moving = 1.0f + 0.5f * std::min(speed / 7.0f, 1.0f);
    const float a = TWO_PI * rng.uniform();
    // The square root spreads the goals evenly over the disc; without it they would crowd at the
    // centre.
    const float size = tuning.aim_error * 0.95f * std::sqrt(rng.uniform()) * moving;
    aim.wander_goal_yaw = std::cos(a) * size;
    aim.wander_goal_pitch = std::sin(a) * 0.7f * size;
    aim.wander_timer = 0.3f + 0.5f * rng.uniform();
  }
  // Capped at 1 so that a long frame lands on the goal and doesn't overshoot it.
  const float k = std::min(3.5f * dt, 1.0f);
  aim.wander_yaw += (aim.wander_goal_yaw - aim.wander_yaw) * k;
  aim.wander_pitch += (aim.wander_goal_pitch - aim.wander_pitch) * k;
}

struct ShotFlight {
  // Drop factor; 0 for none.
  float drop = 0.0f;
  // Seconds of straight flight before the drop starts.
  float straight = 0.0f;
  // Arc allowance per metre of horizontal distance.
  float arc = 0.0f;
};

// Empty means the target is aimed at as it stands, with neither lead nor drop. That differs from
// the launcher's all-zero flight, which still leads a moving target.
std::optional<ShotFlight> shot_flight(HandlingKind kind) {
  switch (kind) {
    case HandlingKind::Charger:
    case HandlingKind::Marksman:
    case HandlingKind::Blade:
      return std::nullopt;
    case HandlingKind::Blaster:
      return ShotFlight{12.0f, 0.0f, 0.0f};
    case HandlingKind::Slosher:
      return ShotFlight{12.0f, 0.0f, 0.28f};
    case HandlingKind::Roller:
    case HandlingKind::Brush:
      return ShotFlight{14.4f, 0.22f, 0.12f};
    case HandlingKind::Bow:
      return ShotFlight{14.4f, 0.6f, 0.0f};
    case HandlingKind::Launcher:
      return ShotFlight{0.0f, 0.0f, 0.0f};
    default:
      return ShotFlight{14.4f, 0.22f, 0.0f};
  }
}

}  // namespace

glm::vec3 muzzle_point(const sim::Champion& champion) {
  return weapons::muzzle_point(champion.position, champion.yaw);
}

// Clears the errors but keeps the turning rates, so the view slows down or turns away from its
// present speed without a jerk.
void drop_aim_target(AimState& aim) {
  if (!aim.has_target) return;
  aim.has_target = false;
  aim.offset_yaw = 0.0f;
  aim.offset_pitch = 0.0f;
  aim.wander_yaw = 0.0f;
  aim.wander_pitch = 0.0f;
}

// Picks the frame's target, or a point to look at when there is none. aim_step takes the plan, so
// this has to run first.
AimPlan plan_aim(BotBrain& brain, const sim::Champion& champion, const skill::BotTuning& tuning,
                 GameRng& rng) {
  AimPlan plan;
  plan.target = aim_candidate(brain, champion);
  AimState& aim = brain.aim;
  if (plan.target) {
    // The same target keeps its acquisition error, which aim_bot is wearing down; drawing again
    // each frame would never let the aim settle.
    if (aim.has_target && aim.target_slot == plan.target->enemy) return plan;
    aim.has_target = true;
    aim.target_slot = plan.target->enemy;
    const float a = TWO_PI * rng.uniform();
    // A new target starts with an error of 1.2 to 2.4 times aim_error: with 0.05 that is 0.06 to
    // 0.12 radians, and 0.7 of it at most in pitch.
    const float size = 1.2f + 1.2f * rng.uniform();
    aim.offset_yaw = std::cos(a) * tuning.aim_error * size;
    aim.offset_pitch = std::sin(a) * 0.7f * tuning.aim_error * size;
    return plan;
  }
  drop_aim_target(aim);
  plan.lead_point = look_lead(brain.memory);
  return plan;
}

// The first source that has a point wins: target, held aim, the mode's point, the lead on an
// unseen enemy, then the path or an idle look. The turn scale beside each point sets how fast the
// bot may turn to it.
LookTarget choose_look_target(const sim::Champion& champion, BotBrain& brain, const AimPlan& plan,
                              std::optional<glm::vec3> mode_look_point, const AimScene& scene,
                              const skill::BotTuning& tuning, GameRng& rng, float dt) {
  const bool held = brain.task.held_aim.kind != HeldAimKind::None;
  if (plan.target) {
    const EnemyMemory& entry = *plan.target;
    const sim::Champion* enemy = champion_with_slot(scene.champions, entry.enemy);
    // A submerged enemy is aimed at close to the ground, any other a metre up.
    const float rise = enemy && enemy->submerged ? 0.3f : 1.0f;
    // The memory is carried on for at most a quarter of a second, and only sideways: vertical
    // speed is left out so a jump doesn't throw the aim high or low.
    const glm::vec3 base =
        entry.position +
        glm::vec3(entry.velocity.x, 0.0f, entry.velocity.z) * std::min(entry.since_seen, 0.25f) +
        glm::vec3(0.0f, rise, 0.0f);
    // Discipline sets how much of the enemy's movement is led: 0 gives 0.72 of it, 0.5 gives 0.86
    // and 1 gives all of it.
    const glm::vec3 shot = predict_shot_point(champion, muzzle_point(champion), base,
                                              entry.velocity, 0.72f + 0.28f * tuning.discipline);
    // A held aim takes over the view, but the shot point is still passed on for the target.
    return {held ? brain.task.held_aim.point : shot, 1.0f, shot};
  }
  if (held) return {brain.task.held_aim.point, 1.0f, std::nullopt};
  if (mode_look_point) return {*mode_look_point, 0.6f, std::nullopt};
  if (plan.lead_point) return {*plan.lead_point, 0.8f, std::nullopt};
  // The timer runs only on frames that get this far, so time spent on a target or another point
  // doesn't use it up.
  brain.look_timer -= dt;
  if (brain.look_timer <= 0.0f) choose_idle_look_point(champion, brain, scene, rng);
  const Waypoint* next = next_waypoint(brain);
  // The bot looks along its path until the last half second of the timer, then glances at the idle
  // point. A waypoint within 1.5 m is passed over, as its direction would swing about while the
  // bot walks over it.
  if (next && brain.look_timer > 0.5f && glm::length(next->position - champion.position) > 1.5f) {
    glm::vec3 ahead = next->position - champion.position;
    ahead.y = 0.0f;
    const float length = glm::length(ahead);
    // A waypoint straight above gives no direction to look past it.
    ahead = has_usable_inverse(length) ? ahead / length : glm::vec3(0.0f);
    return {next->position + 8.0f * ahead + glm::vec3(0.0f, 1.2f, 0.0f), 0.6f, std::nullopt};
  }
  return {brain.look_point, 0.6f, std::nullopt};
}

// Draws four random numbers whichever point is chosen, so the generator moves on equally in every
// case.
void choose_idle_look_point(const sim::Champion& champion, BotBrain& brain, const AimScene& scene,
                            GameRng& rng) {
  brain.look_timer = 1.4f + 2.0f * rng.uniform();
  const float u2 = rng.uniform();
  // The two lists are read side by side, so the shorter one sets the end.
  const std::size_t sectors = std::min(scene.danger.size(), scene.nav.sector_centroids.size());
  std::optional<std::size_t> hottest;
  for (std::size_t i = 0; i < sectors; ++i) {
    if (!(scene.danger[i] > LOOK_DANGER)) continue;
    if (glm::length(scene.nav.sector_centroids[i] - champion.position) > LOOK_DANGER_RANGE) {
      continue;
    }
    // On equal danger the later sector wins.
    if (!hottest || scene.danger[i] >= scene.danger[*hottest]) hottest = i;
  }
  const Waypoint* next = next_waypoint(brain);
  // The fallback lies on the +x side for even teams and the -x side for odd ones, with z drawn
  // towards the middle.
  glm::vec3 base{(champion.team & 1u) == 0 ? 30.0f : -30.0f, 1.0f, 0.3f * champion.position.z};
  // With a dangerous sector and a waypoint the chances are 55% sector, 25% waypoint and 20%
  // fallback. Without such a sector the waypoint gets 80%.
  if (hottest && u2 < 0.55f) {
    base = scene.nav.sector_centroids[*hottest];
  } else if (next && u2 < 0.8f) {
    base = next->position;
  }
  const float u3 = rng.uniform();
  const float u4 = rng.uniform();
  brain.look_point = base + glm::vec3((2.0f * u3 - 1.0f) * 5.0f, 1.0f, (2.0f * u4 - 1.0f) * 5.0f);
}

// Turns the view for one frame: the error gives a wanted rate, the rate changes by a limited step,
// and the angle follows the rate. The bot thus speeds up and slows down and doesn't snap to its
// target.
YawPitch aim_bot(AimState& aim, YawPitch current, YawPitch wanted, float turn_scale, float speed,
                 const skill::BotTuning& tuning, GameRng& rng, float dt) {
  if (aim.has_target) {
    const float k = std::min(tuning.aim_decay * dt, 1.0f);
    aim.offset_yaw -= k * aim.offset_yaw;
    aim.offset_pitch -= k * aim.offset_pitch;
    drift_wander(aim, speed, tuning, rng, dt);
  }
  // Kept at 0 or more because clamp needs its lower bound not to pass the upper.
  const float limit = std::max(turn_scale * tuning.turn_limit, 0.0f);
  // Nine times the turn limit per second, so from rest the full turn_limit takes about a ninth of
  // a second.
  const float step = 9.0f * tuning.turn_limit * dt;
  // Wrapped so that the bot turns the short way: from -3.1 to 3.1 is a turn of about -0.08, not
  // 6.2. Pitch is bounded and needs no wrapping.
  const float yaw_error = wrap_angle(wanted.yaw + aim.offset_yaw + aim.wander_yaw - current.yaw);
  aim.yaw_rate =
      follow_rate(aim.yaw_rate, std::clamp(yaw_error * tuning.tracking_gain, -limit, limit), step);
  const float pitch_error = wanted.pitch + aim.offset_pitch + aim.wander_pitch - current.pitch;
  aim.pitch_rate = follow_rate(aim.pitch_rate,
                               std::clamp(pitch_error * tuning.tracking_gain, -limit, limit), step);
  return {wrap_angle(current.yaw + aim.yaw_rate * dt),
          std::clamp(current.pitch + aim.pitch_rate * dt, -BOT_MAX_PITCH, BOT_MAX_PITCH)};
}

// The point the view ray reaches: the nearest box, the look distance or the ray's full length,
// whichever is shortest. `forward` must have length 1 for these to be distances.
glm::vec3 view_aim_point(const arena::Arena& arena, glm::vec3 eye, glm::vec3 forward,
                         float look_distance) {
  const std::optional<arena::RayHit> hit =
      arena::nearest_box_hit(arena, eye, forward, AIM_RAY_LENGTH);
  float distance = hit ? hit->t : AIM_RAY_LENGTH;
  // A look distance that is not a number is left out, so the ray alone decides.
  if (!std::isnan(look_distance)) distance = std::min(distance, look_distance);
  return eye + forward * distance;
}

AimResult aim_step(const sim::Champion& champion, BotBrain& brain, const AimPlan& plan,
                   std::optional<glm::vec3> mode_look_point, const AimScene& scene,
                   const skill::BotTuning& tuning, GameRng& rng, float dt, sim::Intent& intent) {
  const LookTarget look =
      choose_look_target(champion, brain, plan, mode_look_point, scene, tuning, rng, dt);
  const glm::vec3 eye = eye_point(champion);
  const YawPitch turned =
      aim_bot(brain.aim, {champion.yaw, champion.pitch}, facing_towards(look.point - eye),
              look.turn_scale, horizontal_length(champion.velocity), tuning, rng, dt);
  const float look_distance = glm::length(look.point - eye);
  intent.yaw = turned.yaw;
  intent.pitch = turned.pitch;
  // Uses the angles after this frame's turn, not the wanted ones, so the intent's aim point
  // carries the bot's turning lag and error.
  intent.aim = view_aim_point(scene.arena, eye, weapons::look_direction(turned.yaw, turned.pitch),
                              look_distance);
  AimResult result;
  if (plan.target) {
    result.target = plan.target->enemy;
    result.target_visible = plan.target->visible;
  }
  result.shot_point = look.shot_point;
  result.look_point = look.point;
  result.look_distance = look_distance;
  return result;
}

// The point to aim at so that a shot from the muzzle meets the target: led by the flight time,
// then raised by the fall.
glm::vec3 predict_shot_point(const sim::Champion& champion, glm::vec3 muzzle, glm::vec3 target,
                             glm::vec3 velocity, float lead) {
  const std::optional<ShotFlight> flight = shot_flight(champion.stats.handling);
  const float speed = champion.stats.primary.shot_speed;
  // A shot without speed never arrives: no lead or drop can be worked out for it.
  if (!flight || !(speed > 0.0f) || !std::isfinite(speed)) return target;
  const glm::vec3 drift{velocity.x * lead, 0.0f, velocity.z * lead};
  glm::vec3 point = target;
  // The flight time depends on the point and the point on the time, so it is refined three times.
  // With the target 20 m off, moving away at 4 m/s, and a shot speed of 40, the distance goes 22,
  // 22.2, 22.22.
  for (int correction = 0; correction < 3; ++correction) {
    point = target + drift * (glm::length(point - muzzle) / speed);
  }
  const float t = glm::length(point - muzzle) / speed;
  const float fall = std::max(t - flight->straight, 0.0f);
  // Only the time after the straight part falls: 0.72 s with 0.22 s straight leaves 0.5 s, so a
  // factor of 14.4 raises the aim by 3.6 m. The arc allowance then lowers it with the distance.
  const float drop = flight->drop * fall * fall - flight->arc * horizontal_length(point - muzzle);
  return {point.x, point.y + drop, point.z};
}

LobSolution lob_pitch(float speed, float horizontal, float height) {
  // With no speed the fall term divides by zero: nothing can be thrown there.
  if (!(speed > 0.0f) || !std::isfinite(speed)) return {};
  // Pitches -0.5, -0.48, ... 1.18: counted in steps so rounding cannot add or drop one.
  constexpr int PITCH_STEPS = 85;
  std::optional<LobSolution> best;
  float best_miss = 0.0f;
  for (int i = 0; i < PITCH_STEPS; ++i) {
    const float a = -0.5f + 0.02f * static_cast<float>(i);
    // The lift is added before normalizing, so the real flight is steeper than the pitch returned:
    // pitch 0 leaves along (1, 0.22).
    const glm::vec2 direction = glm::normalize(glm::vec2(std::cos(a), std::sin(a) + THROW_LIFT));
    const float c = direction.x;
    const float s = direction.y;
    if (c <= 0.01f) continue;
    // Height of the throw when it has covered the horizontal distance: the straight line less the
    // fall over the flight time, horizontal / (speed x c).
    const float y = horizontal * s / c -
                    THROW_GRAVITY * horizontal * horizontal / (2.0f * speed * speed * c * c);
    const float miss = std::abs(y - height);
    // Pitches are tried from low to high, so the flattest throw within half a metre is taken, even
    // if a steeper one would come closer.
    if (miss < 0.5f) return {true, a};
    if (!best || miss < best_miss) {
      best = LobSolution{false, a};
      best_miss = miss;
    }
  }
  if (!best) return {};
  // The nearest miss still counts as found below 1.5 m. Beyond that its pitch is returned with
  // `found` false, so callers must test the flag.
  best->found = best_miss < 1.5f;
  return *best;
}

// The flat range of a throw at 45 degrees, speed squared over gravity, less 5%: a speed of 12
// gives 5 m and so 4.75. A speed that can't throw gives 0.
float throw_range(float speed) {
  if (!(speed > 0.0f) || !std::isfinite(speed)) return 0.0f;
  return speed * speed / THROW_GRAVITY * 0.95f;
}

}  // namespace quillmere::bots
