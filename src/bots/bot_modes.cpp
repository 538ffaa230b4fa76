// The six mode behaviours and the Work mode's duties and painting.
#include "bots/bot_modes.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "bots/bot_decision.hpp"
#include "bots/bot_route.hpp"
#include "bots/bot_senses.hpp"
#include "bots/facing.hpp"

namespace quillmere::bots {

namespace {

using catalogue::HandlingKind;

// Turns the mode in the brain into one tick of behaviour. Each behaviour either sets the task's
// move target, which the route code walks to, or clears it and returns a direct move that replaces
// the route's; jump, look and fire wishes go on top. Retreat and Refill share the task's spot and
// the mode timer, which adopt_bot_goal resets on a mode change, so the first tick in a new mode
// picks a fresh spot. Investigate can end itself by zeroing the decision timer.
inline constexpr float FOOTING_STEP = 1.3f;
inline constexpr float FOOTING_BELOW = 0.7f;
inline constexpr float FOOTING_ABOVE = 0.62f;
// In 1 m steps this samples 29 by 29 = 841 cells, which is why refill holds on to a found spot for
// a while.
inline constexpr std::int32_t REFILL_SEARCH = 14;
// Turns tried away from a hazard, in order.
inline constexpr std::array<float, 7> EVADE_TURNS{0.0f, 0.7f, -0.7f, 1.4f, -1.4f, 2.2f, -2.2f};

// The result's y holds the world's z; the 2-D code here relies on that.
glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

ModeWish evade(const ModeContext& c) {
  BotBrain& brain = c.brain;
  brain.task.move_target.reset();
  glm::vec2 away = flat(c.champion.position - brain.goal_point);
  const float length = glm::length(away);
  // Standing on the centre itself gives no direction to flee, so the bot runs the way it faces.
  away = has_usable_inverse(length) ? away / length
                                    : glm::vec2(std::sin(c.champion.yaw), std::cos(c.champion.yaw));
  ModeWish wish;
  // Fallback: if no turn finds footing, the bot still leaves straight away from the centre.
  wish.direct_move = away;
  // Small turns come first and alternate sides, so the bot bends its escape as little as it can.
  // The last pair, 2.2 rad or about 126 degrees, leads partly back towards the hazard.
  for (const float turn : EVADE_TURNS) {
    const float s = std::sin(turn);
    const float k = std::cos(turn);
    const glm::vec2 direction{away.x * k - away.y * s, away.x * s + away.y * k};
    if (footing_ahead(c.view.nav, c.champion, direction)) {
      wish.direct_move = direction;
      break;
    }
  }
  return wish;
}

// Strafing around the target, leashed to an objective, checked for footing.
glm::vec2 strafe(const ModeContext& c, glm::vec2 D, float d) {
  BotBrain& brain = c.brain;
  const float discipline = c.tuning.discipline;
  brain.strafe_timer -= c.dt;
  if (brain.strafe_timer <= 0.0f) {
    // Disciplined bots change sides faster: 0.21 to 0.53 s at discipline 1, 0.75 to 1.88 s at
    // discipline 0. The chance of a flip rises likewise, from 0.5 to 0.8.
    brain.strafe_timer = (0.6f + 0.9f * c.rng.uniform()) * (0.35f + 0.9f * (1.0f - discipline));
    if (c.rng.uniform() < 0.5f + 0.3f * discipline) brain.strafe_sign = -brain.strafe_sign;
  }
  const bool steadying =
      steady_weapon(c.champion) && (c.champion.charge > 0.0f || c.champion.firing);
  // A steady weapon that is charging or firing strafes less, to spoil its own aim less.
  const float w = steadying ? 0.3f : 0.55f + 0.45f * discipline;
  const float engage = engage_distance(c.champion);
  // Signed pull along D: with an engage distance of 8 m, a target at 10 m gives 0.25 (close in)
  // and one at 4 m gives -0.5 (back off). The floor of 1 avoids dividing by a tiny distance.
  const float a = std::clamp((d - engage) / std::max(engage, 1.0f), -1.0f, 1.0f);
  const glm::vec2 side{-D.y, D.x};
  glm::vec2 move = limit_to_unit(0.9f * a * D + w * brain.strafe_sign * side);
  const SquadMember& member = squad_member(c.team, c.champion.slot);
  if (member.state != SquadMemberState::Unassigned) {
    if (const auto* contest = std::get_if<ContestDuty>(&member.duty);
        contest && contest->objective) {
      const glm::vec2 to = flat(contest->point - c.champion.position);
      const float far = glm::length(to);
      // Further than 2.1 m from the contested point, a pull of 0.9 towards it is added, so the
      // fight drifts back to the objective. The threshold also keeps the division away from zero.
      if (far > 2.1f) move = limit_to_unit(move + 0.9f * to / far);
    }
  }
  const auto footing_ok = [&c](glm::vec2 m) {
    const float l2 = glm::dot(m, m);
    // A move shorter than 0.1 counts as standing still: it needs no footing and would be a poor
    // divisor.
    return l2 < 0.01f || footing_ahead(c.view.nav, c.champion, m / std::sqrt(l2));
  };
  if (!footing_ok(move) || c.champion.against_wall) {
    // Turns to the other side and holds it for 0.4 s, so the next tick does not flip straight
    // back. The retry uses the full side weight and drops the objective's pull; if that has no
    // footing either, the bot stands still.
    brain.strafe_sign = -brain.strafe_sign;
    brain.strafe_timer = 0.4f;
    move = limit_to_unit(0.9f * a * D + brain.strafe_sign * side);
    if (!footing_ok(move)) move = glm::vec2(0.0f);
  }
  return move;
}

ModeWish fight(const ModeContext& c) {
  ModeWish wish;
  if (!c.target) return wish;
  BotBrain& brain = c.brain;
  const EnemyMemory& target = *c.target;
  const glm::vec2 to = flat(target.position - c.champion.position);
  const float d = glm::length(to);
  const glm::vec2 D = has_usable_inverse(d) ? to / d : glm::vec2(0.0f);
  const float range = preferred_range(c.champion);
  const HandlingKind kind = c.champion.stats.handling;
  const float brush_reach = std::max(0.35f * c.champion.stats.primary.shot_speed, 6.5f);
  if (kind == HandlingKind::Brush && target.visible && d <= brush_reach) {
    brain.task.move_target.reset();
    // A zero move is not the same as none: it replaces the route's move, so the bot stands and
    // swings.
    wish.direct_move = glm::vec2(0.0f);
    return wish;
  }
  // The comparison relies on the declaration order of HandlingKind: the kinds from Shotgun to
  // Slosher must stay together. Those kinds close in to 0.7 of their range, but not nearer than
  // 6.5 m, while Roller and Blade chase at any distance and so never strafe.
  const bool close_in = (kind >= HandlingKind::Shotgun && kind <= HandlingKind::Slosher &&
                         d > std::max(0.7f * range, 6.5f)) ||
                        kind == HandlingKind::Roller || kind == HandlingKind::Blade ||
                        (kind == HandlingKind::Brush && d > brush_reach);
  if (d > 0.95f * range || !target.visible || close_in) {
    const glm::vec3 ahead{target.velocity.x, 0.0f, target.velocity.z};
    // Leads the target by its last velocity for at most 1 s: an enemy at 4 m/s unseen for 3 s is
    // sought 4 m ahead, not 12.
    brain.task.move_target =
        lane_limited(target.position + ahead * std::min(target.since_seen, 1.0f), c.champion.team);
    return wish;
  }
  brain.task.move_target.reset();
  wish.direct_move = strafe(c, D, d);
  brain.hop_timer -= c.dt;
  if (brain.hop_timer <= 0.0f) {
    // Restarts whether or not a hop follows, so there is one chance every 2 to 5 s, and it is
    // taken only on the ground and within 0.8 s of a hit.
    brain.hop_timer = 2.0f + 3.0f * c.rng.uniform();
    if (c.champion.grounded && brain.since_hurt < 0.8f) {
      wish.jump = c.rng.uniform() < 0.5f * c.tuning.discipline;
    }
  }
  return wish;
}

ModeWish retreat(const ModeContext& c) {
  BotBrain& brain = c.brain;
  // If no spot is found it stays empty, so the next tick tries again whatever the timer says.
  if (!brain.task.spot || brain.mode_timer <= 0.0f) {
    brain.task.spot = pick_mode_spot(c, c.champion.position, 14.0f, SpotKind::Hidden);
    brain.mode_timer = 2.5f;
  }
  brain.task.move_target = brain.task.spot;
  return {};
}

// The nearest node of the team's paint within 14 m, weighing height twice.
std::optional<glm::vec3> refill_spot(const ModeContext& c) {
  const glm::vec3 p = c.champion.position;
  // Owners are stored as team + 1: team 0 matches 1 and team 1 matches 2.
  const std::uint8_t owned = c.champion.team + 1u;
  std::optional<glm::vec3> best;
  float best_score = 0.0f;
  for (std::int32_t dx = -REFILL_SEARCH; dx <= REFILL_SEARCH; ++dx) {
    for (std::int32_t dz = -REFILL_SEARCH; dz <= REFILL_SEARCH; ++dz) {
      for (const std::uint32_t node :
           nodes_in_cell(c.view.nav, p.x + static_cast<float>(dx), p.z + static_cast<float>(dz))) {
        // The bounds test has to come first, as a node may lie past the end of the owner list.
        if (node >= c.view.node_owners.size() || c.view.node_owners[node] != owned) continue;
        const glm::vec3 q = nav_node(c.view.nav, node).position;
        // Height costs extra on top of the 3-D distance: a node 3 m away and 4 m up scores 8 + 5 =
        // 13 and loses to a level one at 12 m.
        const float score = 2.0f * std::abs(q.y - p.y) + glm::length(q - p);
        if (!best || score < best_score) {
          best = q;
          best_score = score;
        }
      }
    }
  }
  return best;
}

ModeWish refill(const ModeContext& c) {
  BotBrain& brain = c.brain;
  ModeWish wish;
  if (c.champion.footing == sim::Footing::OwnPaint) {
    brain.task.move_target.reset();
    return wish;
  }
  // Reuses the spot for up to 2 s; an empty one is searched for again on each tick.
  if (brain.task.spot && brain.mode_timer > 0.0f) {
    brain.task.move_target = brain.task.spot;
    return wish;
  }
  brain.task.spot = refill_spot(c);
  if (brain.task.spot) {
    brain.mode_timer = 2.0f;
    brain.task.move_target = brain.task.spot;
    return wish;
  }
  // No paint of its own nearby: paint a patch to refill in, standing.
  brain.task.move_target.reset();
  if (c.champion.ink > 3.0f) {
    wish.look_point = c.champion.position + 2.5f * sim::forward_of_yaw(c.champion.yaw);
    wish.fire = true;
  }
  return wish;
}

ModeWish investigate(const ModeContext& c) {
  BotBrain& brain = c.brain;
  ModeWish wish;
  const EnemyMemory* entry = memory_entry(std::span<const EnemyMemory>(brain.memory), brain.target);
  // The enemy has been forgotten, so there is nothing to look for: ask for a new decision.
  if (!entry) {
    brain.decision_timer = 0.0f;
    return wish;
  }
  const glm::vec3 ahead{entry->velocity.x, 0.0f, entry->velocity.z};
  const glm::vec3 predicted = entry->position + ahead * std::min(entry->since_seen, 1.0f);
  // The search spot is held until reached, but follows the enemy while it was seen less than 0.3 s
  // ago.
  if (!brain.search_spot || entry->since_seen < 0.3f) {
    brain.search_spot = entry->checked
                            ? pick_nearby_spot(c.view.nav, c.view.arena, entry->position,
                                               entry->since_seen, eye_point(c.champion), c.rng)
                            : predicted;
  }
  brain.task.move_target = lane_limited(*brain.search_spot, c.champion.team);
  wish.look_point =
      (entry->checked ? *brain.task.move_target : predicted) + glm::vec3(0.0f, 1.0f, 0.0f);
  // Measured to the lane-limited point, so a bot that may go no deeper also finishes its search
  // there. Erasing the memory removes the lead, which keeps the next decision from choosing it
  // again; entry is invalid from then on.
  if (glm::length(*brain.task.move_target - c.champion.position) <= 2.5f) {
    const std::uint8_t enemy = brain.target;
    std::erase_if(brain.memory, [enemy](const EnemyMemory& m) { return m.enemy == enemy; });
    brain.search_spot.reset();
    brain.decision_timer = 0.0f;
  }
  return wish;
}

}  // namespace

bool steady_weapon(const sim::Champion& champion) {
  const HandlingKind kind = champion.stats.handling;
  return kind == HandlingKind::Spinner || kind == HandlingKind::Charger ||
         kind == HandlingKind::Marksman || kind == HandlingKind::Bow ||
         champion.stats.primary.mobility_firing < 0.72f;
}

std::optional<glm::vec3> pick_mode_spot(const ModeContext& c, glm::vec3 centre, float radius,
                                        SpotKind kind, bool within_radius) {
  SpotQuery query;
  query.threats = c.threats;
  query.friends = c.friends;
  query.centre = centre;
  query.radius = radius;
  // The anchor is where the bot stands, while the centre is the caller's choice and may lie
  // elsewhere.
  query.anchor = c.champion.position;
  query.steadiness = c.tuning.discipline;
  query.height_weight = c.height_weight;
  query.samples = c.samples;
  query.team = c.champion.team;
  query.kind = kind;
  query.within_radius = within_radius;
  const std::optional<std::uint32_t> node = pick_tactical_spot(
      c.view.nav, c.view.arena, c.view.node_owners, query, c.rng, c.threat_sectors);
  if (!node) return std::nullopt;
  return nav_node(c.view.nav, *node).position;
}

// Each fraction stays below the 0.95 of the range at which fight starts chasing, which leaves a
// band to strafe in: a default weapon with a range of 10 m holds 6 m and chases beyond 9.5 m.
float engage_distance(const sim::Champion& champion) {
  const float range = preferred_range(champion);
  switch (champion.stats.handling) {
    case HandlingKind::Shotgun:
    case HandlingKind::Canopy:
      return 0.45f * range;
    case HandlingKind::Brush:
      return 0.55f * range;
    case HandlingKind::Charger:
    case HandlingKind::Marksman:
    case HandlingKind::Bow:
      return 0.7f * range;
    case HandlingKind::Roller:
    case HandlingKind::Blade:
      return 1.5f;
    default:
      return 0.6f * range;
  }
}

glm::vec3 lane_limited(glm::vec3 point, std::uint8_t team) {
  // Progress is measured from x = -36 over 72 m, so 0.74 is reached at x = 17.28, which is
  // LANE_LIMIT_X. Team 1 is the mirror image. The threshold and the constant must change together.
  if (team == 0 && (36.0f + point.x) / 72.0f > 0.74f) point.x = LANE_LIMIT_X;
  if (team == 1 && (36.0f - point.x) / 72.0f > 0.74f) point.x = -LANE_LIMIT_X;
  return point;
}

// The direction must have length 1, or the probe lands nearer or further than 1.3 m. A cell
// without nodes counts as no footing.
bool footing_ahead(const NavGraph& nav, const sim::Champion& champion, glm::vec2 direction) {
  const glm::vec3 p = champion.position;
  const glm::vec2 ahead = glm::vec2(p.x, p.z) + FOOTING_STEP * direction;
  const std::span<const std::uint32_t> nodes = nodes_in_cell(nav, ahead.x, ahead.y);
  return std::any_of(nodes.begin(), nodes.end(), [&](std::uint32_t node) {
    const float y = nav_node(nav, node).position.y;
    return y >= p.y - FOOTING_BELOW && y <= p.y + FOOTING_ABOVE;
  });
}

ModeWish act_out_mode(const ModeContext& context) {
  switch (context.brain.task.mode) {
    case BotMode::Evade:
      return evade(context);
    case BotMode::Fight:
      return fight(context);
    case BotMode::Retreat:
      return retreat(context);
    case BotMode::Refill:
      return refill(context);
    case BotMode::Investigate:
      return investigate(context);
    case BotMode::Work:
      // Work steers through the brain alone, so its wish is empty and the route's move stands.
      act_out_work(context);
      return {};
  }
  return {};
}

}  // namespace quillmere::bots
