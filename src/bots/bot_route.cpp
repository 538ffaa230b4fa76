// Route planning and following, and keeping team-mates apart.
#include "bots/bot_route.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "bots/bot_aim.hpp"
#include "bots/facing.hpp"
#include "bots/failed_edges.hpp"
#include "bots/path_search.hpp"
#include "weapons/firing.hpp"

namespace quillmere::bots {

namespace {

using catalogue::HandlingKind;

// Turns the task's move target into one RouteStep per tick: plan a path if due, pass the waypoints
// already reached, stop to paint an unpainted climb, then steer by the kind of the next edge and
// watch for being stuck. The path, its index, the route goal and the climb time in the brain
// describe one route and are reset together. separate bends a move away from team-mates, and
// paint_wall aims at a wall point and tells whether to fire.
inline constexpr float WALK_REACH = 0.85f;
inline constexpr float TIGHT_REACH = 0.5f;
inline constexpr float REACH_HEIGHT = 0.9f;
// Climbs this near (horizontally) are painted before they are taken.
inline constexpr float CLIMB_PAINT_RANGE = 4.0f;
inline constexpr float CLIMB_GIVE_UP_SECONDS = 4.5f;
inline constexpr float CLIMB_MIN_INK = 5.0f;
inline constexpr float STUCK_CHECK_SECONDS = 1.0f;
inline constexpr float STUCK_DISTANCE = 0.5f;
inline constexpr float WALL_PAINT_INK = 4.0f;
// A cosine: the champion must point within about 21.6 degrees of the wall point before it fires.
inline constexpr float WALL_PAINT_FACING = 0.93f;

glm::vec2 horizontal_unit(glm::vec3 from, glm::vec3 to) {
  const glm::vec2 d{to.x - from.x, to.z - from.z};
  const float length = glm::length(d);
  return has_usable_inverse(length) ? d / length : glm::vec2(0.0f);
}

// Climbing costs ink for the wall, so it takes more than 25; the search receives the result as a
// permission.
bool climbs_allowed(const sim::Champion& champion, const skill::BotTuning& tuning) {
  const HandlingKind kind = champion.stats.handling;
  return tuning.discipline >= 0.5f && kind != HandlingKind::Roller && kind != HandlingKind::Brush &&
         kind != HandlingKind::Blade && kind != HandlingKind::Launcher && champion.ink > 25.0f;
}

void claim_sectors(const NavGraph& nav, std::span<const Waypoint> path,
                   std::vector<std::uint16_t>& sectors) {
  sectors.clear();
  for (const Waypoint& waypoint : path) {
    const std::uint16_t sector = nav_node(nav, waypoint.node).sector;
    // Drops only consecutive repeats: sectors 3, 3, 5, 3 become 3, 5, 3.
    if (sectors.empty() || sectors.back() != sector) sectors.push_back(sector);
  }
}

// Zeroing the mode timer with the spot makes the mode choose a new destination instead of resuming
// this one. The path itself is left alone.
void forget_destination(BotBrain& brain) {
  brain.task.move_target.reset();
  brain.task.spot.reset();
  brain.mode_timer = 0.0f;
}

// Step 1: a new route when the goal changed or the timer ran out, budget permitting.
void replan(const sim::Champion& champion, BotBrain& brain, const BotView& view, SquadTeam& team,
            const skill::BotTuning& tuning, GameRng& rng, std::uint32_t& path_budget,
            PathSearchScratch& search, BotStats& stats, float dt) {
  // Keeps running down while the budget is empty, so a bot that was refused plans as soon as a
  // later call has budget left.
  brain.repath_timer -= dt;
  const std::optional<std::uint32_t> goal = nearest_node(view.nav, *brain.task.move_target);
  if (!goal) return;
  if (path_budget == 0 || (brain.task.route_goal == goal && brain.repath_timer > 0.0f)) return;
  const std::optional<std::uint32_t> start = nearest_node(view.nav, champion.position);
  if (!start) return;
  // Charged once both end nodes exist and before the search, so a failed search costs as much as a
  // successful one.
  --path_budget;
  // 2.5 to 4.5 s, drawn at random so that bots do not all replan on the same tick.
  brain.repath_timer = 2.5f + 2.0f * rng.uniform();
  ++stats.routes;
  // The values are bound by position, so their order must follow the fields of PathCostContext.
  const PathCostContext context{view.node_owners,
                                team.danger,
                                team.occupancy,
                                brain.blocked_edges,
                                view.paint,
                                0.14f * tuning.discipline + 0.04f,
                                0.05f * tuning.squad_discipline,
                                champion.team,
                                climbs_allowed(champion, tuning)};
  if (!find_path(view.nav, view.arena, *start, *goal, context, search, brain.task.path)) {
    ++stats.failed;
    // The bot's own blocked edges may be what cut it off, so they are lifted before the next
    // attempt.
    brain.blocked_edges.clear();
    brain.task.path.clear();
    brain.task.path_index = 0;
    brain.task.route_goal.reset();
    brain.task.climb_time = 0.0f;
    forget_destination(brain);
    return;
  }
  // Replaces the sectors this member claimed for its previous route. The mask keeps the index
  // within 0 to 15.
  claim_sectors(view.nav, brain.task.path, team.member_sectors[champion.slot & 15u]);
  brain.task.path_index = 0;
  brain.task.route_goal = goal;
  brain.route_done = false;
  brain.task.climb_time = 0.0f;
}

// The path index must be in range. Passing within 0.85 m is enough when a Walk edge follows;
// before a pad, jump, climb or drop, and at the last waypoint, the bot must come within 0.5 m to
// be lined up. The height test keeps a waypoint on another floor from counting.
bool waypoint_reached(const sim::Champion& champion, const BotBrain& brain) {
  const Waypoint& waypoint = brain.task.path[brain.task.path_index];
  const std::size_t next = brain.task.path_index + 1;
  const bool walk_next =
      next < brain.task.path.size() && brain.task.path[next].kind == NavEdgeKind::Walk;
  const float reach = walk_next ? WALK_REACH : TIGHT_REACH;
  return horizontal_length(waypoint.position - champion.position) < reach &&
         std::abs(waypoint.position.y - champion.position.y) < REACH_HEIGHT;
}

bool wall_painted(const NavGraph& nav, const paint::PaintGrid& grid, std::uint32_t link,
                  std::uint8_t team) {
  const ClimbLink& climb = nav_climb_link(nav, link);
  // A link without wall cells counts as painted, as all_of is true for an empty range.
  return std::all_of(climb.wall_cells.begin(), climb.wall_cells.end(),
                     [&](std::uint32_t cell) { return paint_value(grid, cell) == team + 1u; });
}

// Step 3: the first unpainted climb among the next four waypoints, when near.
std::optional<RouteStep> paint_before_climb(const sim::Champion& champion, BotBrain& brain,
                                            const BotView& view, float dt) {
  const std::size_t end = std::min<std::size_t>(brain.task.path.size(), brain.task.path_index + 4u);
  for (std::size_t i = brain.task.path_index; i < end; ++i) {
    const Waypoint& waypoint = brain.task.path[i];
    if (waypoint.kind != NavEdgeKind::Climb || waypoint.climb_link == NO_INDEX) continue;
    if (wall_painted(view.nav, view.paint, waypoint.climb_link, champion.team)) continue;
    // Too far to paint yet: with no step returned, follow_route goes on walking towards the climb.
    if (horizontal_length(waypoint.position - champion.position) > CLIMB_PAINT_RANGE) {
      return std::nullopt;
    }
    // Grows only while the bot is near the wall and starts again at a reached waypoint or a new
    // route.
    brain.task.climb_time += dt;
    RouteStep step;
    if (brain.task.climb_time > CLIMB_GIVE_UP_SECONDS || champion.ink < CLIMB_MIN_INK) {
      block_failed_edge(champion, brain, view.nav, waypoint.node);
      // An empty step: the bot stands still for this tick, and the edge is blocked so that later
      // searches can go another way.
      return step;
    }
    step.wall_point = climb_paint_target(view.nav, waypoint.climb_link, champion.team, view.paint);
    if (step.wall_point && horizontal_length(*step.wall_point - champion.position) < 2.0f) {
      // The arguments are swapped on purpose: from the wall to the champion, so the bot backs off
      // when within 2 m. Further away it stands still and paints.
      step.move = horizontal_unit(*step.wall_point, champion.position);
    }
    return step;
  }
  return std::nullopt;
}

// Q: the centre of the pad the champion stands on, else the waypoint.
glm::vec3 pad_centre(const arena::Arena& arena, const sim::Champion& champion, glm::vec3 waypoint) {
  for (const arena::LiftPad& pad : arena.pads) {
    const glm::vec3 p = champion.position;
    // Only the height above the pad is limited, to 1.5 m, so a champion riding it up still counts
    // as on it.
    if (p.x >= pad.area_min.x && p.x <= pad.area_max.x && p.z >= pad.area_min.z &&
        p.z <= pad.area_max.z && champion.position.y - pad.area_max.y < 1.5f) {
      return 0.5f * (pad.area_min + pad.area_max);
    }
  }
  return waypoint;
}

// Step 5: jump, then block the edge, then give up the destination.
void check_stuck(const sim::Champion& champion, BotBrain& brain, const NavGraph& nav,
                 BotStats& stats, float dt, RouteStep& step) {
  brain.stuck_timer += dt;
  if (brain.stuck_timer <= STUCK_CHECK_SECONDS) return;
  brain.stuck_timer = 0.0f;
  // Compares with the position at the previous check: less than 0.5 m in about a second means
  // stuck.
  if (glm::length(champion.position - brain.stuck_point) < STUCK_DISTANCE) {
    // Takes the count before raising it, so three failed checks in a row give 0, 1 and 2: jump,
    // block the edge, then block it and give up. A check that finds movement starts over.
    const std::uint8_t before = brain.stuck_count++;
    const std::uint32_t node = brain.task.path[brain.task.path_index].node;
    if (before == 0) {
      step.jump = champion.grounded;
    } else if (before == 1) {
      block_failed_edge(champion, brain, nav, node);
    } else {
      ++stats.stuck;
      brain.stuck_count = 0;
      block_failed_edge(champion, brain, nav, node);
      forget_destination(brain);
    }
  } else {
    brain.stuck_count = 0;
  }
  brain.stuck_point = champion.position;
}

}  // namespace

glm::vec2 limit_to_unit(glm::vec2 v) {
  const float length = glm::length(v);
  // Shorter vectors keep their length, so a gentle move stays gentle, and zero never reaches the
  // division.
  return length > 1.0f ? v / length : v;
}

// The move target must be set on entry, because replan reads it straight away.
RouteStep follow_route(const sim::Champion& champion, BotBrain& brain, const BotView& view,
                       SquadTeam& team, const skill::BotTuning& tuning, GameRng& rng,
                       std::uint32_t& path_budget, PathSearchScratch& search, BotStats& stats,
                       float dt) {
  replan(champion, brain, view, team, tuning, rng, path_budget, search, stats, dt);
  RouteStep step;
  // Tested after replan, which clears the target when its search fails.
  if (!brain.task.move_target) return step;
  // A loop, since one tick can pass several close waypoints. Each one passed is progress, so the
  // stuck and climb counts start again.
  while (brain.task.path_index < brain.task.path.size() && waypoint_reached(champion, brain)) {
    if (brain.task.path[brain.task.path_index].kind == NavEdgeKind::Climb) ++stats.climbs;
    ++brain.task.path_index;
    brain.stuck_timer = 0.0f;
    brain.stuck_count = 0;
    brain.task.climb_time = 0.0f;
  }
  if (brain.task.path_index >= brain.task.path.size()) {
    // Arrived only when this route led to the current goal; no route is no arrival.
    const std::optional<std::uint32_t> goal = nearest_node(view.nav, *brain.task.move_target);
    brain.route_done =
        !brain.task.path.empty() && brain.task.route_goal && brain.task.route_goal == goal;
    return step;
  }
  // Returns before the stuck check, so standing still to paint a wall is not taken for being
  // stuck.
  if (std::optional<RouteStep> climb = paint_before_climb(champion, brain, view, dt)) {
    return *climb;
  }
  const Waypoint& waypoint = brain.task.path[brain.task.path_index];
  const float distance = horizontal_length(waypoint.position - champion.position);
  step.move = horizontal_unit(champion.position, waypoint.position);
  bool stuck_check = true;
  switch (waypoint.kind) {
    case NavEdgeKind::Pad: {
      // The waypoint is above, so the bot is waiting for the lift or riding it; standing still is
      // right here and must not count as stuck.
      if (waypoint.position.y > champion.position.y) {
        brain.stuck_timer = 0.0f;
        stuck_check = false;
      }
      const glm::vec3 q = pad_centre(view.arena, champion, waypoint.position);
      // Full speed from 0.5 m out, slower nearer in: an offset of 0.2 m gives 0.4, which settles
      // the bot on the centre without overshooting.
      step.move =
          limit_to_unit(2.0f * glm::vec2(q.x - champion.position.x, q.z - champion.position.z));
      break;
    }
    case NavEdgeKind::StepUp:
      step.jump = distance < 1.5f && champion.grounded;
      break;
    case NavEdgeKind::Climb:
      // Once climbing, the distance no longer matters, so the climb is not let go halfway up.
      step.climb = distance < 1.6f || champion.climbing;
      break;
    case NavEdgeKind::Walk:
    case NavEdgeKind::Drop:
      break;
  }
  if (stuck_check) check_stuck(champion, brain, view.nav, stats, dt, step);
  return step;
}

void drop_route(const sim::Champion& champion, BotBrain& brain, SquadTeam& team) {
  brain.task.path.clear();
  brain.task.path_index = 0;
  brain.task.route_goal.reset();
  brain.task.climb_time = 0.0f;
  // Releases the claimed sectors as well, or the squad would go on seeing this member on a route
  // it has left.
  team.member_sectors[champion.slot & 15u].clear();
}

glm::vec2 separate(const sim::Champion& champion, std::span<const sim::Champion* const> champions,
                   glm::vec2 move) {
  for (const sim::Champion* other : champions) {
    if (other->slot == champion.slot || other->team != champion.team || other->knocked_out) {
      continue;
    }
    const glm::vec2 away{champion.position.x - other->position.x,
                         champion.position.z - other->position.z};
    const float e = glm::length(away);
    // The push grows as the mates get closer. The lower bound avoids dividing by almost zero when
    // two stand on one spot. The sum is not limited here and can be longer than 1.
    if (e >= 0.01f && e <= SEPARATION_DISTANCE) move += (SEPARATION_DISTANCE - e) * (away / e);
  }
  return move;
}

bool paint_wall(const sim::Champion& champion, BotBrain& brain, glm::vec3 wall_point,
                const skill::BotTuning& tuning, GameRng& rng, float dt, sim::Intent& intent) {
  const glm::vec3 eye = eye_point(champion);
  const glm::vec3 to = wall_point - eye;
  const YawPitch turned = aim_bot(brain.aim, {champion.yaw, champion.pitch}, facing_towards(to),
                                  1.0f, horizontal_length(champion.velocity), tuning, rng, dt);
  const float distance = glm::length(to);
  intent.yaw = turned.yaw;
  intent.pitch = turned.pitch;
  // The aim point lies along the turned view at the wall's distance, not on the wall point itself,
  // so it shows where the bot is really looking.
  intent.aim = eye + weapons::look_direction(turned.yaw, turned.pitch) * distance;
  if (!(champion.ink > WALL_PAINT_INK) || !has_usable_inverse(distance)) return false;
  // Tests the champion's present aim, not the angles just written to the intent, so firing waits
  // until the turn has taken effect.
  return glm::dot(aim_direction(champion), to / distance) > WALL_PAINT_FACING;
}

}  // namespace quillmere::bots
