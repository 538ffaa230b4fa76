// One bot's tick, step by step in the order the weapon, aim and route phases need.
#include "bots/bot_behaviour.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <vector>

#include "bots/bot_aim.hpp"
#include "bots/bot_decision.hpp"
#include "bots/bot_modes.hpp"
#include "bots/bot_route.hpp"
#include "bots/bot_senses.hpp"
#include "bots/bot_weapons.hpp"
#include "bots/facing.hpp"

namespace quillmere::bots {

namespace {

inline constexpr float PERCEPTION_PERIOD = 1.0f / 15.0f;
inline constexpr float KNOWN_CONFIDENCE = 0.3f;
inline constexpr float NEAR_MATE_DISTANCE = 14.0f;
inline constexpr float RECENTLY_HURT = 1.5f;

void age_blocked_edges(BotBrain& brain, float dt) {
  for (BlockedEdge& edge : brain.blocked_edges) edge.seconds_left -= dt;
  std::erase_if(brain.blocked_edges,
                [](const BlockedEdge& edge) { return edge.seconds_left <= 0.0f; });
}

// At 15 Hz: sense, take in the team's older sightings, report what is in view.
void perceive(const sim::Champion& champion, BotBrain& brain, const BotView& view, SquadTeam& team,
              const skill::BotTuning& tuning, GameRng& rng, float dt) {
  brain.perception_timer -= dt;
  if (brain.perception_timer > 0.0f) {
    age_unseen_memory(brain.memory, dt);
    return;
  }
  const float elapsed = PERCEPTION_PERIOD - brain.perception_timer;
  brain.perception_timer = PERCEPTION_PERIOD;
  const PerceptionScene scene{view.arena, view.sight_blockers, view.intel, view.champion_list};
  update_bot_memory(brain.memory, champion, scene, tuning, rng, PerceptionTime{elapsed, dt});
  // A team-mate's report reaches the bot only after the squad has passed it on.
  const float delay = 2.4f - 2.0f * tuning.squad_discipline;
  for (const SquadSighting& sighting : team.sightings) {
    if (sighting.age >= delay) remember_team_sighting(brain.memory, sighting);
  }
  for (const EnemyMemory& entry : brain.memory) {
    if (!entry.visible) continue;
    const auto it = std::find_if(team.sightings.begin(), team.sightings.end(),
                                 [&](const SquadSighting& s) { return s.enemy == entry.enemy; });
    if (it == team.sightings.end()) {
      team.sightings.push_back({entry.position, entry.velocity, 0.0f, entry.enemy});
    } else {
      it->point = entry.position;
      it->velocity = entry.velocity;
      it->age = 0.0f;
    }
  }
}

// A ping when an enemy within 40 m comes into view while none was.
std::optional<glm::vec3> sighting_ping(const sim::Champion& champion, BotBrain& brain) {
  const auto visible = std::find_if(brain.memory.begin(), brain.memory.end(),
                                    [](const EnemyMemory& entry) { return entry.visible; });
  const bool near = visible != brain.memory.end() &&
                    glm::length(visible->position - champion.position) <= PING_SIGHT_RANGE;
  std::optional<glm::vec3> ping;
  if (near && !brain.enemy_was_visible) ping = visible->position;
  brain.enemy_was_visible = near;
  return ping;
}

bool living_mate(const sim::Champion& champion, const sim::Champion& other) {
  return other.slot != champion.slot && other.team == champion.team && !other.knocked_out;
}

bool node_owned(const BotView& view, std::optional<std::uint32_t> node, std::uint8_t team) {
  return node && *node < view.node_owners.size() && view.node_owners[*node] == team + 1u;
}

bool next_waypoint_owned(const BotView& view, const BotBrain& brain, std::uint8_t team) {
  if (brain.path_index >= brain.path.size()) return false;
  return node_owned(view, brain.path[brain.path_index].node, team);
}

CombatView combat_view(const sim::Champion& champion, const BotBrain& brain, const AimPlan& plan,
                       const BotView& view, const SquadTeam& team) {
  CombatView combat;
  if (plan.target && plan.target->visible) {
    combat.has_target = true;
    combat.target_point = plan.target->position + glm::vec3(0.0f, 1.0f, 0.0f);
    combat.target_distance = glm::length(combat.target_point - champion.position);
  }
  if (plan.lead_point) {
    combat.has_lead = true;
    combat.lead_point = *plan.lead_point;
  }
  for (const EnemyMemory& entry : brain.memory) {
    if (entry.confidence > KNOWN_CONFIDENCE) ++combat.known_enemies;
    if (entry.visible) ++combat.visible_enemies;
  }
  for (const sim::Champion* other : view.champion_list) {
    if (living_mate(champion, *other) &&
        glm::length(other->position - champion.position) <= NEAR_MATE_DISTANCE) {
      ++combat.near_mates;
    }
  }
  if (node_owned(view, nearest_node(view.nav, champion.position), champion.team)) {
    combat.ground_factor = 0.2f;
  }
  combat.meter_full_time = brain.meter_full_time;
  combat.recently_hurt = brain.since_hurt < RECENTLY_HURT;
  combat.retreating = brain.mode == BotMode::Retreat;
  const SquadMember& member = squad_member(team, champion.slot);
  combat.holding_duty = member.state != SquadMemberState::Unassigned && brain.route_done &&
                        (std::holds_alternative<ContestDuty>(member.duty) ||
                         std::holds_alternative<HoldDuty>(member.duty) ||
                         std::holds_alternative<PaintDuty>(member.duty));
  return combat;
}

}  // namespace

std::optional<glm::vec3> drive_bot(const sim::Champion& champion, sim::Intent& intent,
                                   BotBrain& brain, const BotView& view, SquadTeam& team,
                                   const skill::BotTuning& tuning,
                                   [[maybe_unused]] float aggression,
                                   [[maybe_unused]] float caution, GameRng& rng,
                                   std::uint32_t& path_budget, BotScratch& scratch, BotStats& stats,
                                   float dt) {
  age_blocked_edges(brain, dt);
  brain.since_hurt += dt;
  perceive(champion, brain, view, team, tuning, rng, dt);
  const std::optional<glm::vec3> ping = sighting_ping(champion, brain);

  const DecisionScene decision{squad_member(team, champion.slot), view.mode, view.hazards,
                               view.champion_list};
  decide_bot_mode(champion, brain, tuning, decision, rng, dt, stats);

  std::vector<glm::vec3>& friends = scratch.friends;
  friends.clear();
  for (const sim::Champion* other : view.champion_list) {
    if (living_mate(champion, *other)) friends.push_back(other->position);
  }
  std::vector<SpotThreat>& threats = scratch.threats;
  threats.clear();
  for (const EnemyMemory& entry : brain.memory) {
    if (entry.since_seen == NEVER_SEEN) continue;
    threats.push_back(
        {entry.position + entry.velocity * std::min(entry.since_seen, 1.0f), entry.confidence});
  }
  const float height_weight = steady_weapon(champion) ? 0.3f : 0.05f;
  const auto samples = static_cast<std::uint32_t>(10.0f + std::floor(30.0f * tuning.discipline));
  brain.mode_timer -= dt;

  const AimPlan plan = plan_aim(brain, champion, tuning, rng);
  const ModeContext context{champion,
                            brain,
                            view,
                            team,
                            tuning,
                            rng,
                            dt,
                            plan.target,
                            friends,
                            threats,
                            height_weight,
                            samples,
                            scratch.threat_sectors};
  ModeWish wish = act_out_mode(context);
  std::optional<glm::vec3> paint_target;
  const bool lost_trail = brain.mode == BotMode::Investigate &&
                          !memory_entry(std::span<const EnemyMemory>(brain.memory), brain.target);
  if ((!plan.target && brain.mode == BotMode::Work) || lost_trail) {
    paint_target = work_paint_target(context);
    if (paint_target) wish.look_point = paint_target;
  }

  plan_special_and_throw(champion, brain, combat_view(champion, brain, plan, view, team), tuning,
                         rng, dt);
  brain.meter_full_time = champion.meter >= 1.0f ? brain.meter_full_time + dt : 0.0f;
  const AimScene aim_scene{view.arena, view.nav, team.danger, view.champion_list};
  const AimResult aim =
      aim_step(champion, brain, plan, wish.look_point, aim_scene, tuning, rng, dt, intent);
  const TriggerScene triggers{plan.target, aim.shot_point, aim.look_point, paint_target,
                              next_waypoint_owned(view, brain, champion.team)};
  const TriggerWish trigger =
      pull_triggers(champion, brain, triggers, wish.fire, tuning, rng, dt, intent);

  RouteStep route;
  if (brain.move_target && !wish.direct_move) {
    route = follow_route(champion, brain, view, team, tuning, rng, path_budget, scratch.search,
                         stats, dt);
  } else {
    route.move = wish.direct_move.value_or(glm::vec2(0.0f));
  }
  if (!brain.move_target) drop_route(champion, brain, team);

  const glm::vec2 move = limit_to_unit(separate(champion, view.champion_list, route.move));
  intent.move = move;
  intent.jump = wish.jump || route.jump;
  bool fire = trigger.fire;
  if (route.wall_point)
    fire = paint_wall(champion, brain, *route.wall_point, tuning, rng, dt, intent);

  const DiveScene dive{brain.move_target.has_value(),
                       next_waypoint_owned(view, brain, champion.team),
                       paint_target.has_value(),
                       glm::length(move),
                       fire,
                       trigger.dive_allowed,
                       route.climb};
  press_dive_and_fire(champion, brain, dive, dt, intent);
  return ping;
}

}  // namespace quillmere::bots
