// The bots' fire, special, throw and dive rules.
#include "bots/bot_weapons.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "bots/bot_aim.hpp"
#include "bots/bot_decision.hpp"
#include "bots/facing.hpp"

namespace quillmere::bots {

namespace {

using catalogue::HandlingKind;
using catalogue::SecondaryKind;
using catalogue::SpecialKind;

// The aim must line up this closely before a held throw or special is pressed.
inline constexpr float HELD_PRESS_ANGLE = 0.14f;
// A paint target or a takeover special's look point counts as aimed within these.
inline constexpr float PAINT_AIM_ANGLE = 0.35f;
inline constexpr float TAKEOVER_AIM_ANGLE = 0.2f;
// How far from the eye the points made up for a held aim are set. The press test only compares
// directions from the eye, so the number matters once the champion moves: a sidestep of 1 turns
// the wanted direction by about atan(1/12) = 0.083 rad, still inside HELD_PRESS_ANGLE.
inline constexpr float HELD_AIM_DISTANCE = 12.0f;
// A burst ends after this time, or sooner once the bot has been off its own paint for more than
// DIVE_DRY_SECONDS in a row. Either way the cooldown follows.
inline constexpr float DIVE_BURST_SECONDS = 1.6f;
inline constexpr float DIVE_DRY_SECONDS = 0.5f;
inline constexpr float DIVE_COOLDOWN_SECONDS = 2.5f;

// The angle between a unit facing and the direction to a point; 0 when the point is the origin.
float angle_to(glm::vec3 facing, glm::vec3 from, glm::vec3 to) {
  const glm::vec3 d = to - from;
  const float length = glm::length(d);
  if (!has_usable_inverse(length)) return 0.0f;
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
  // each later angle comparison would be false.
  return std::acos(std::clamp(glm::dot(facing, d / length), -1.0f, 1.0f));
}

float horizontal_distance(glm::vec3 a, glm::vec3 b) { return horizontal_length(b - a); }

glm::vec3 point_ahead(const sim::Champion& champion, float distance) {
  return champion.position + sim::forward_of_yaw(champion.yaw) * distance;
}

// For choices without a point of their own. The point lies on the present aim, so pull_triggers
// measures an angle near 0 and presses without a turn, as long as the aim has not moved meanwhile.
glm::vec3 held_point_ahead(const sim::Champion& champion) {
  return eye_point(champion) + aim_direction(champion) * HELD_AIM_DISTANCE;
}

// While one of these specials runs, plan_special_and_throw plans nothing and pull_triggers
// replaces the weapon's fire wish.
bool takes_over_fire(std::uint8_t running) {
  const auto kind = static_cast<SpecialKind>(running);
  return running != sim::NO_SPECIAL &&
         (kind == SpecialKind::Frenzy || kind == SpecialKind::Cannon || kind == SpecialKind::Jet);
}

bool short_range_kind(HandlingKind kind) {
  // Relies on the order of the enum: a kind inserted between Shotgun and Brush joins the
  // short-range ones.
  return (kind >= HandlingKind::Shotgun && kind <= HandlingKind::Brush) ||
         kind == HandlingKind::Blade;
}

bool held_pending(const BotBrain& brain) { return brain.task.held_aim.kind != HeldAimKind::None; }

// Automatic kinds fire in bursts at range: 0.45-0.95 s on, then a 0.1-0.25 s pause.
bool burst_fire(std::array<float, 2>& fire_state, float distance, float discipline, GameRng& rng) {
  // The first timer is what remains of the burst, the second the time until a new one may start;
  // fire_decision runs both down before this call. At 11 or nearer, or with discipline below 0.5,
  // there are no pauses and no draws.
  if (fire_state[0] > 0.0f || distance <= 11.0f || discipline < 0.5f) return true;
  if (fire_state[1] > 0.0f) return false;
  fire_state[0] = 0.45f + 0.5f * rng.uniform();
  // Both timers count from the same moment, so the second holds the burst plus the pause. Two
  // draws of 0.5 give 0.7 s of fire and 0.875 s to the next burst, a pause of 0.175 s.
  fire_state[1] = fire_state[0] + 0.1f + 0.15f * rng.uniform();
  return true;
}

}  // namespace

// The base is the angle that 0.55 covers at the distance, which each handling then widens or
// narrows. At distance 10 it is about 0.055 rad: a Charger must be within 0.047, while a default
// kind with a spread of 0.04 gets 0.093 + 0.02 = 0.113.
float aim_tolerance(const sim::Champion& champion, float distance) {
  const float d = std::max(distance, 1.0f);
  const float t0 = std::atan(0.55f / d);
  const catalogue::PrimaryStats& primary = champion.stats.primary;
  switch (champion.stats.handling) {
    case HandlingKind::Shotgun:
    case HandlingKind::Canopy:
      return t0 + 0.8f * primary.spread;
    case HandlingKind::Blaster:
    case HandlingKind::Launcher:
      // The blast forgives a miss, and more so up close: a radius of 2 at distance 10 adds 0.7 *
      // atan(0.2), about 0.14 rad.
      return t0 + 0.7f * std::atan(primary.blast_radius / d);
    case HandlingKind::Slosher:
    case HandlingKind::Roller:
    case HandlingKind::Brush:
      return t0 + 0.05f;
    case HandlingKind::Charger:
    case HandlingKind::Marksman:
      return 0.85f * t0;
    default:
      return 1.7f * t0 + 0.5f * primary.spread;
  }
}

bool fire_decision(const sim::Champion& champion, std::array<float, 2>& fire_state, float aim_error,
                   float distance, const skill::BotTuning& tuning, GameRng& rng, float dt) {
  fire_state[0] -= dt;
  fire_state[1] -= dt;
  const float tolerance = aim_tolerance(champion, distance);
  const bool aimed = aim_error <= tolerance;
  // The wide test is for weapons that fire or charge while the aim still closes in. A tolerance of
  // 0.1 rad becomes 0.33 here.
  const bool loosely = aim_error <= 2.5f * tolerance + 0.08f;
  const float range = preferred_range(champion);
  const bool in_reach = distance <= range * 1.05f;
  const float per_shot = champion.stats.primary.ink_per_shot;
  const bool ink = champion.ink >= per_shot;
  const bool charge_ink = champion.ink >= 0.3f * per_shot;
  switch (champion.stats.handling) {
    case HandlingKind::Automatic:
    case HandlingKind::TwinPistols:
      // burst_fire stands last so that a burst starts, and draws random numbers, only when the bot
      // could really shoot.
      return loosely && in_reach && ink && burst_fire(fire_state, distance, tuning.discipline, rng);
    case HandlingKind::Spinner:
      return loosely && ink && (in_reach || distance < 1.3f * range);
    case HandlingKind::Roller:
      if (distance < 5.5f) return champion.ink > 1.0f;
      // A roll needs a fresh press for each flick.
      return aimed && in_reach && !champion.fire_held && ink;
    case HandlingKind::Brush:
      return distance < 2.5f || (aimed && in_reach);
    case HandlingKind::Charger:
      // Letting go fires the charge; ready when full, or nearly so up close.
      if (champion.charge >= 1.0f || (distance < 9.0f && champion.charge >= 0.65f)) {
        // False lets the button go, which looses the shot, so a ready charge is held on while the
        // aim is only loose. At distance 8 a charge of 0.7 goes off once aimed; at 12 it keeps
        // building to 1.
        return aimed ? false : loosely && charge_ink;
      }
      return loosely && charge_ink;
    case HandlingKind::Bow:
      // Held until the charge reaches 0.85 and the aim is close, then released to shoot. Losing
      // even the loose aim releases it too.
      return loosely && (champion.charge < 0.85f || !aimed);
    case HandlingKind::Blade:
      return loosely && distance <= 6.5f;
    default:
      return aimed && in_reach && ink;
  }
}

ButtonChoice special_decision(const sim::Champion& champion, const CombatView& view,
                              float discipline) {
  if (champion.meter < 1.0f || champion.emp > 0.0f || champion.active_special != sim::NO_SPECIAL ||
      champion.submerged) {
    return {};
  }
  const bool target = view.has_target;
  const bool has_reference = target || view.has_lead;
  // Only meaningful when has_reference is true; the cases below check that before they use it.
  const glm::vec3 reference = target ? view.target_point : view.lead_point;
  // How long a full meter may wait before the bot settles for a poorer moment: 6 s at discipline
  // 0, 18 s at 0.5, 30 s at 1.
  const bool impatient = view.meter_full_time > 6.0f + 24.0f * discipline;
  const ButtonChoice now{ButtonUse::Now, {}};
  const auto when = [&now](bool use) { return use ? now : ButtonChoice{}; };
  switch (champion.stats.special_kind) {
    case SpecialKind::Shell:
      return when((impatient && target) ||
                  (view.recently_hurt && (champion.health < 65.0f || view.visible_enemies >= 2)));
    case SpecialKind::Armor:
    case SpecialKind::Overclock:
      return when(impatient || (target && view.near_mates >= 1));
    case SpecialKind::Monsoon:
    case SpecialKind::Barrage:
      if (has_reference) return {ButtonUse::AtPoint, reference};
      return when(impatient);
    // Unlike the two kinds above, impatience does not release this one: without a target or a lead
    // it stays unused.
    case SpecialKind::Lance:
      if (has_reference) return {ButtonUse::AtPoint, reference};
      return {};
    case SpecialKind::Slam:
      return when(target && view.target_distance < champion.stats.special.radius + 2.0f);
    case SpecialKind::Recon:
      return when(impatient || view.known_enemies == 0);
    case SpecialKind::Sentry:
      if (!(target || view.holding_duty || impatient)) return {};
      // A reference farther than 14 is not aimed at; the special then goes off along the present
      // aim.
      if (has_reference && glm::length(reference - champion.position) <= 14.0f) {
        return {ButtonUse::AtPoint, reference};
      }
      return now;
    case SpecialKind::Emp:
      return when(view.known_enemies >= 2 || impatient || (target && view.near_mates >= 1));
    case SpecialKind::Cataclysm:
      return when(impatient || (!target && view.known_enemies > 0) || view.holding_duty);
    case SpecialKind::Frenzy:
    case SpecialKind::Cannon:
    case SpecialKind::Jet:
      return when(impatient || target);
  }
  return {};
}

namespace {

// Grenades and the like: the lead when disciplined, but a target in range wins.
ButtonChoice grenade_choice(const sim::Champion& champion, const CombatView& view, float discipline,
                            float ink_left) {
  // The ink here is what stays after the throw is paid for, so the bot keeps more than 8 for its
  // weapon.
  if (!(ink_left > 8.0f)) return {};
  const float range = throw_range(champion.stats.secondary.throw_speed);
  const bool target_in_range = view.has_target && view.target_distance > 3.5f &&
                               horizontal_distance(champion.position, view.target_point) <= range;
  if (target_in_range) return {ButtonUse::AtPoint, view.target_point};
  if (discipline >= 0.5f && view.has_lead &&
      horizontal_distance(champion.position, view.lead_point) <= range &&
      glm::length(view.lead_point - champion.position) > 3.0f) {
    return {ButtonUse::AtPoint, view.lead_point};
  }
  return {};
}

}  // namespace

ButtonChoice secondary_decision(const sim::Champion& champion, const CombatView& view,
                                float discipline, GameRng& rng) {
  const catalogue::SecondaryStats& secondary = champion.stats.secondary;
  if (champion.submerged || champion.knocked_out || champion.ink < secondary.ink_cost ||
      champion.secondary_cooldown > 0.0f) {
    return {};
  }
  // The limits below apply to the ink remaining after the throw. With 80 ink and a cost of 60, the
  // 20 left are enough for a grenade, which needs more than 8, but not for a Curler, which needs
  // more than 30.
  const float ink_left = champion.ink - secondary.ink_cost;
  const ButtonChoice now{ButtonUse::Now, {}};
  const auto when = [&now](bool use) { return use ? now : ButtonChoice{}; };
  const auto ahead = [&champion](bool use, float distance) {
    return use ? ButtonChoice{ButtonUse::AtPoint, point_ahead(champion, distance)} : ButtonChoice{};
  };
  switch (champion.stats.secondary_kind) {
    case SecondaryKind::Mine:
      if (!view.holding_duty) return {};
      // The draw comes before the ink test, so a bot on holding duty uses one random number per
      // decision even when it is short of ink.
      return ahead(rng.uniform() < 0.25f && ink_left > 25.0f, 4.0f);
    case SecondaryKind::Curler:
      return ahead(ink_left > 30.0f && view.ground_factor > 0.6f && !view.has_target, 5.0f);
    case SecondaryKind::Sprinkler:
      return ahead(ink_left > 25.0f && view.holding_duty && view.ground_factor > 0.4f, 3.0f);
    case SecondaryKind::Smoke:
      return when((view.recently_hurt && view.retreating) ||
                  (view.recently_hurt && champion.health < 60.0f));
    case SecondaryKind::Tracer:
      if (view.has_lead && glm::length(view.lead_point - champion.position) <= 26.0f) {
        return {ButtonUse::AtPoint, view.lead_point};
      }
      return {};
    case SecondaryKind::Barrier:
      return when(view.has_target && view.recently_hurt && view.target_distance > 6.0f);
    case SecondaryKind::Stim:
      return when(champion.health < 35.0f ||
                  (champion.health < 55.0f && (view.recently_hurt || view.retreating)));
    case SecondaryKind::Knife:
      if (view.has_target && ink_left > 12.0f && view.target_distance > 3.0f &&
          view.target_distance < 22.0f) {
        return {ButtonUse::AtPoint, view.target_point};
      }
      return {};
    case SecondaryKind::Pistol:
      // This one is held rather than pressed: shoot_at_target asks for it through secondary_held.
      return {};
    default:
      return grenade_choice(champion, view, discipline, ink_left);
  }
}

void plan_special_and_throw(const sim::Champion& champion, BotBrain& brain, const CombatView& view,
                            const skill::BotTuning& tuning, GameRng& rng, float dt) {
  // Leaves before the timer runs down, so the wait for the next decision stands still during such
  // a special.
  if (takes_over_fire(champion.active_special)) return;
  brain.special_timer -= dt;
  if (brain.special_timer > 0.0f || held_pending(brain)) return;
  // Restarted before anything is chosen, so a decision that comes to nothing also waits its turn:
  // 0.4 s at discipline 1, 1.2 s at 0. The special is asked first and a throw is considered only
  // when it declines, since there is one held aim for both.
  brain.special_timer = 0.4f + 0.8f * (1.0f - tuning.discipline);
  const ButtonChoice special = special_decision(champion, view, tuning.discipline);
  if (special.use == ButtonUse::Now) {
    brain.task.held_aim = {held_point_ahead(champion), HELD_SPECIAL_SECONDS, HeldAimKind::Special};
    return;
  }
  if (special.use == ButtonUse::AtPoint) {
    brain.task.held_aim = {special.point, HELD_SPECIAL_SECONDS, HeldAimKind::Special};
    return;
  }
  if (champion.swimming) return;
  const ButtonChoice throw_choice = secondary_decision(champion, view, tuning.discipline, rng);
  if (throw_choice.use == ButtonUse::Now) {
    brain.task.held_aim = {held_point_ahead(champion), HELD_THROW_SECONDS, HeldAimKind::Throw};
    return;
  }
  if (throw_choice.use != ButtonUse::AtPoint) return;
  // A knife flies straight; everything else is lobbed.
  if (champion.stats.secondary_kind == SecondaryKind::Knife) {
    brain.task.held_aim = {throw_choice.point, HELD_THROW_SECONDS, HeldAimKind::Throw};
    return;
  }
  const glm::vec3 muzzle = muzzle_point(champion);
  const glm::vec3 to = throw_choice.point - muzzle;
  const float horizontal = horizontal_length(to);
  const LobSolution lob =
      lob_pitch(champion.stats.secondary.throw_speed, horizontal, throw_choice.point.y - muzzle.y);
  // With no arc that reaches the point, or a point straight above or below the muzzle, the throw
  // is dropped until the next decision.
  if (!lob.found || !has_usable_inverse(horizontal)) return;
  const glm::vec3 across{to.x / horizontal, 0.0f, to.z / horizontal};
  const glm::vec3 direction =
      across * std::cos(lob.pitch) + glm::vec3(0.0f, std::sin(lob.pitch), 0.0f);
  // The bot must look along the launch direction, not at the landing point, so the held point lies
  // on that line from the eye. With a pitch of 0.5 rad it is 10.5 out and 5.8 up.
  brain.task.held_aim = {eye_point(champion) + HELD_AIM_DISTANCE * direction, HELD_THROW_SECONDS,
                         HeldAimKind::Throw};
}

namespace {

// Step 1 of the second phase: shooting at the aim target.
void shoot_at_target(const sim::Champion& champion, BotBrain& brain, const TriggerScene& scene,
                     const skill::BotTuning& tuning, GameRng& rng, float dt, TriggerWish& wish) {
  const EnemyMemory& target = *scene.target;
  const glm::vec3 eye = eye_point(champion);
  const glm::vec3 facing = aim_direction(champion);
  const float distance = glm::length(target.position - champion.position);
  const float range = preferred_range(champion);
  // For a preferred range of 8 the limit is max(5.6, 6.5) = 6.5. Beyond it, a visible enemy is
  // approached without firing when the bot stands on own paint or its next waypoint is owned.
  if (short_range_kind(champion.stats.handling) && distance > std::max(0.7f * range, 6.5f) &&
      target.visible && (champion.footing == sim::Footing::OwnPaint || scene.next_waypoint_owned)) {
    // Swim in on own paint rather than shoot from too far.
    wish.fire = false;
    return;
  }
  wish.dive_allowed = !target.visible;
  if (target.visible) {
    const float error = angle_to(facing, eye, scene.shot_point.value_or(target.position));
    wish.fire = fire_decision(champion, brain.fire_state, error, distance, tuning, rng, dt);
    // Exceeds the fixed limit of 25 only for costly weapons: at 20 ink a shot it is 30, so the
    // pistol comes out before the last full shot is gone.
    const float ink_low = std::max(1.5f * champion.stats.primary.ink_per_shot, 4.0f);
    if (champion.stats.secondary_kind == SecondaryKind::Pistol &&
        error <= 1.5f * aim_tolerance(champion, std::max(distance, 1.0f)) &&
        (champion.ink < 25.0f || champion.ink < ink_low)) {
      wish.secondary_held = true;
    }
  } else if (champion.stats.handling == HandlingKind::Spinner && target.since_seen < 0.5f) {
    // The barrel keeps turning through a short loss of sight.
    wish.fire = true;
  }
}

bool paint_fire(const sim::Champion& champion, glm::vec3 paint_target) {
  const float a = angle_to(aim_direction(champion), eye_point(champion), paint_target);
  const float v = horizontal_length(champion.velocity);
  const bool aimed = a < PAINT_AIM_ANGLE;
  switch (champion.stats.handling) {
    case HandlingKind::Roller:
      return v > 1.0f || (aimed && !champion.fire_held);
    case HandlingKind::Brush:
      return aimed || v > 1.0f;
    case HandlingKind::Blade:
      return aimed;
    case HandlingKind::Charger:
    case HandlingKind::Bow:
      // Holding builds the charge; false releases it once the aim is close and the charge is at
      // least 0.55, less than a shot at a distant enemy waits for.
      return !(aimed && champion.charge >= 0.55f);
    default:
      return aimed && champion.ink >= champion.stats.primary.ink_per_shot;
  }
}

}  // namespace

TriggerWish pull_triggers(const sim::Champion& champion, BotBrain& brain, const TriggerScene& scene,
                          bool mode_fire, const skill::BotTuning& tuning, GameRng& rng, float dt,
                          sim::Intent& intent) {
  // Later steps override earlier ones: the mode's wish, then the target or else the paint target,
  // then a running takeover special. The fire wish is only returned; press_dive_and_fire is what
  // writes it to the intent.
  TriggerWish wish;
  wish.fire = mode_fire;
  if (scene.target) {
    shoot_at_target(champion, brain, scene, tuning, rng, dt, wish);
  } else if (scene.paint_target) {
    wish.fire = paint_fire(champion, *scene.paint_target);
  }
  const glm::vec3 eye = eye_point(champion);
  const glm::vec3 facing = aim_direction(champion);
  if (takes_over_fire(champion.active_special)) {
    if (!scene.target) {
      // Without a target the Cannon is saved until less than 2 s of it remain, then fired anyway;
      // the other two fire at once.
      wish.fire = champion.active_special != static_cast<std::uint8_t>(SpecialKind::Cannon) ||
                  champion.special_left < 2.0f;
    } else if (scene.target->visible) {
      wish.fire = angle_to(facing, eye, scene.look_point) < TAKEOVER_AIM_ANGLE;
    } else {
      wish.fire = false;
    }
  }
  // Cleared on each call, so a press set below lasts a single tick.
  intent.secondary_pressed = false;
  intent.special_pressed = false;
  if (held_pending(brain)) {
    if (angle_to(facing, eye, brain.task.held_aim.point) < HELD_PRESS_ANGLE) {
      if (brain.task.held_aim.kind == HeldAimKind::Special) {
        intent.special_pressed = true;
      } else {
        intent.secondary_pressed = true;
      }
      // Frees the held aim, which otherwise blocks plan_special_and_throw from choosing again. An
      // aim that does not line up in time is given up below without a press.
      brain.task.held_aim.kind = HeldAimKind::None;
    } else {
      brain.task.held_aim.seconds_left -= dt;
      if (brain.task.held_aim.seconds_left <= 0.0f) brain.task.held_aim.kind = HeldAimKind::None;
    }
  }
  intent.secondary_held = wish.secondary_held;
  intent.ping = false;
  return wish;
}

void press_dive_and_fire(const sim::Champion& champion, BotBrain& brain, const DiveScene& scene,
                         float dt, sim::Intent& intent) {
  const bool own_paint = champion.footing == sim::Footing::OwnPaint;
  const bool want_dive = scene.has_move_target && scene.next_waypoint_owned &&
                         !scene.has_paint_target && scene.steer_length > 0.2f && !scene.fire &&
                         scene.dive_allowed;
  brain.dive_cooldown = std::max(brain.dive_cooldown - dt, 0.0f);
  bool diving = false;
  if (brain.dive_burst > 0.0f) {
    brain.dive_burst -= dt;
    // Own paint resets the count, so a burst crosses short gaps: 0.3 s off the paint, a touch of
    // it, then 0.3 s more does not end it.
    brain.dive_dry_time = own_paint ? 0.0f : brain.dive_dry_time + dt;
    if (brain.dive_burst <= 0.0f || brain.dive_dry_time > DIVE_DRY_SECONDS) {
      brain.dive_burst = 0.0f;
      brain.dive_cooldown = DIVE_COOLDOWN_SECONDS;
    } else {
      diving = true;
    }
  } else if (own_paint && want_dive && brain.dive_cooldown <= 0.0f) {
    brain.dive_burst = DIVE_BURST_SECONDS;
    brain.dive_dry_time = 0.0f;
    diving = true;
  }
  const bool holding = held_pending(brain);
  // Climbing outranks everything else, even a wish to fire, which the last line then suppresses.
  if (scene.climb) {
    intent.dive = true;
  } else if (diving || scene.fire || holding) {
    // Firing or a pending throw or special brings the bot up, yet a running burst keeps counting
    // down and can resume afterwards if time is left.
    intent.dive = !scene.fire && !holding;
  } else {
    intent.dive =
        own_paint && (brain.task.mode == BotMode::Retreat || brain.task.mode == BotMode::Refill);
  }
  // Taken after the dive is settled, so fire and dive are not pressed together.
  intent.fire = scene.fire && !intent.dive;
}

}  // namespace quillmere::bots
