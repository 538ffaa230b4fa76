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

// Runs one bot's tick as a fixed chain in which each step feeds the next: sensing, decision, mode
// behaviour, weapons with aim, route, then movement and buttons. State that lasts between ticks
// lives in the bot's brain and the squad's team record, while the aim plan, mode wish, trigger
// wish and route step are handed on as values. The random generator is shared by the steps, so
// reordering calls that draw from it changes later results. Yaw, pitch and aim reach the intent
// before the triggers are judged; move, jump, dive and fire are settled last.
inline constexpr float PERCEPTION_PERIOD = 1.0f / 15.0f;
// Entries at or below this are left out of the known-enemy count but still become threats in the
// spot choice.
inline constexpr float KNOWN_CONFIDENCE = 0.3f;
inline constexpr float NEAR_MATE_DISTANCE = 14.0f;
inline constexpr float RECENTLY_HURT = 1.5f;

// Runs on every tick, not at the perception rate, and before the route step, so an edge whose time
// has just run out is gone when the route is followed.
void age_blocked_edges(BotBrain& brain, float dt) {
  for (BlockedEdge& edge : brain.blocked_edges) edge.seconds_left -= dt;
  std::erase_if(brain.blocked_edges,
                [](const BlockedEdge& edge) { return edge.seconds_left <= 0.0f; });
}

// At 15 Hz: sense, take in the team's older sightings, report what is in view.
void perceive(const BotTick& bot) {
  BotBrain& brain = bot.brain;
  SquadTeam& team = bot.team;
  brain.perception_timer -= bot.dt;
  if (brain.perception_timer > 0.0f) {
    // Skipped ticks age the memory by their own dt and share nothing with the squad.
    age_unseen_memory(brain.memory, bot.dt);
    return;
  }
  // The timer is at or below zero here, so subtracting it adds the overshoot. With ticks of 0.02 s
  // the fourth leaves about -0.013, giving 0.08 s elapsed instead of 0.067.
  const float elapsed = PERCEPTION_PERIOD - brain.perception_timer;
  brain.perception_timer = PERCEPTION_PERIOD;
  const BotView& view = bot.view;
  const PerceptionScene scene{view.arena, view.sight_blockers, view.intel, view.champion_list};
  // Both spans are passed because the skipped ticks have already aged the memory: elapsed covers
  // the whole gap since the last perception, dt this tick alone.
  update_bot_memory(brain.memory, bot.champion, scene, bot.tuning, bot.rng,
                    PerceptionTime{elapsed, bot.dt});
  // A team-mate's report reaches the bot only after the squad has passed it on.
  const float delay = 2.4f - 2.0f * bot.tuning.squad_discipline;
  // A squad discipline of 0.5 gives a delay of 1.4 s, and 1.0 gives 0.4 s. Reading comes before
  // the bot's own reports are written below.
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
      // One entry per enemy is refreshed instead of adding another. Setting the age to zero also
      // restarts the delay for team-mates who read it.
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
  // Stores nearness as well as visibility, so a lone enemy watched at 45 m leaves this false and
  // still earns a ping on stepping inside 40 m. While it stays there, no further ping follows.
  brain.enemy_was_visible = near;
  return ping;
}

// The slot test keeps the bot from counting itself as its own mate.
bool living_mate(const sim::Champion& champion, const sim::Champion& other) {
  return other.slot != champion.slot && other.team == champion.team && !other.knocked_out;
}

// Owners are stored as team number plus one, so team 0 matches 1 and a stored 0 matches no team. A
// missing node or one beyond the owner list counts as not owned.
bool node_owned(const BotView& view, std::optional<std::uint32_t> node, std::uint8_t team) {
  return node && *node < view.node_owners.size() && view.node_owners[*node] == team + 1u;
}

// An index at or past the end of the path means there is no next waypoint, which counts as not
// owned.
bool next_waypoint_owned(const BotView& view, const BotBrain& brain, std::uint8_t team) {
  if (brain.task.path_index >= brain.task.path.size()) return false;
  return node_owned(view, brain.task.path[brain.task.path_index].node, team);
}

CombatView combat_view(const BotTick& bot, const AimPlan& plan) {
  const sim::Champion& champion = bot.champion;
  const BotBrain& brain = bot.brain;
  const BotView& view = bot.view;
  CombatView combat;
  if (plan.target && plan.target->visible) {
    combat.has_target = true;
    combat.target_point = plan.target->position + glm::vec3(0.0f, 1.0f, 0.0f);
    // Measured to the raised point, so an enemy 3 m away on level ground counts as about 3.16 m.
    combat.target_distance = glm::length(combat.target_point - champion.position);
  }
  if (plan.lead_point) {
    combat.has_lead = true;
    combat.lead_point = *plan.lead_point;
  }
  for (const EnemyMemory& entry : brain.memory) {
    // The two counts are independent: one entry can raise both, or be visible without being
    // counted as known.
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
  // Holds the time up to the previous tick, because use_weapons advances it only after this view
  // has been used.
  combat.meter_full_time = brain.meter_full_time;
  combat.recently_hurt = brain.since_hurt < RECENTLY_HURT;
  combat.retreating = brain.task.mode == BotMode::Retreat;
  const SquadMember& member = squad_member(bot.team, champion.slot);
  // Being assigned is not enough: the route must be done and the duty must be one of these three
  // kinds.
  combat.holding_duty = member.state != SquadMemberState::Unassigned && brain.route_done &&
                        (std::holds_alternative<ContestDuty>(member.duty) ||
                         std::holds_alternative<HoldDuty>(member.duty) ||
                         std::holds_alternative<PaintDuty>(member.duty));
  return combat;
}

// The bot's memory ages, it perceives, and an enemy just come into view asks for a ping.
std::optional<glm::vec3> sense(const BotTick& bot) {
  age_blocked_edges(bot.brain, bot.dt);
  bot.brain.since_hurt += bot.dt;
  perceive(bot);
  return sighting_ping(bot.champion, bot.brain);
}

void decide(const BotTick& bot, BotStats& stats) {
  const DecisionScene decision{squad_member(bot.team, bot.champion.slot), bot.view.mode,
                               bot.view.hazards, bot.view.champion_list};
  decide_bot_mode(bot.champion, bot.brain, bot.tuning, decision, bot.rng, bot.dt, stats);
}

// What the spot choices weigh: the living team-mates, and where each enemy seen is thought to
// be now.
void gather_spot_inputs(const BotTick& bot, BotScratch& scratch) {
  // The lists are shared from bot to bot, so they must be emptied before refilling or the previous
  // bot's mates and threats would remain.
  scratch.friends.clear();
  for (const sim::Champion* other : bot.view.champion_list) {
    if (living_mate(bot.champion, *other)) scratch.friends.push_back(other->position);
  }
  scratch.threats.clear();
  for (const EnemyMemory& entry : bot.brain.memory) {
    if (entry.since_seen == NEVER_SEEN) continue;
    // The guess runs along the last known velocity for at most one second: an enemy at 6 m/s
    // unseen for 3 s is placed 6 m on, not 18 m.
    scratch.threats.push_back(
        {entry.position + entry.velocity * std::min(entry.since_seen, 1.0f), entry.confidence});
  }
}

// The aim plan and what the chosen mode wishes, with the paint target while working without a
// target or on a lost trail.
struct ModeStep {
  AimPlan plan;
  ModeWish wish;
  std::optional<glm::vec3> paint_target;
};

ModeStep act_out(const BotTick& bot, BotScratch& scratch) {
  gather_spot_inputs(bot, scratch);
  BotBrain& brain = bot.brain;
  const float height_weight = steady_weapon(bot.champion) ? 0.3f : 0.05f;
  // A discipline of 0 gives 10 samples, 0.5 gives 25 and 1 gives 40.
  const auto samples =
      static_cast<std::uint32_t>(10.0f + std::floor(30.0f * bot.tuning.discipline));
  brain.mode_timer -= bot.dt;

  // Must come before the mode behaviour, whose context carries the planned target.
  ModeStep step{plan_aim(brain, bot.champion, bot.tuning, bot.rng), {}, {}};
  const ModeContext context{bot.champion,
                            brain,
                            bot.view,
                            bot.team,
                            bot.tuning,
                            bot.rng,
                            bot.dt,
                            step.plan.target,
                            scratch.friends,
                            scratch.threats,
                            height_weight,
                            samples,
                            scratch.threat_sectors};
  step.wish = act_out_mode(context);
  // The trail is lost when the bot is investigating but its memory no longer holds an entry for
  // its target.
  const bool lost_trail = brain.task.mode == BotMode::Investigate &&
                          !memory_entry(std::span<const EnemyMemory>(brain.memory), brain.target);
  if ((!step.plan.target && brain.task.mode == BotMode::Work) || lost_trail) {
    step.paint_target = work_paint_target(context);
    // Replaces the look point the mode asked for, but only when a paint target was found. An aim
    // target or a held aim still goes first in aim_step.
    if (step.paint_target) step.wish.look_point = step.paint_target;
  }
  return step;
}

// The special and the throw, the aim, then the triggers.
TriggerWish use_weapons(const BotTick& bot, const ModeStep& step) {
  const sim::Champion& champion = bot.champion;
  BotBrain& brain = bot.brain;
  // Runs before aim_step, which puts a held throw or special ahead of the mode's look point.
  plan_special_and_throw(champion, brain, combat_view(bot, step.plan), bot.tuning, bot.rng, bot.dt);
  // Counts unbroken time at a full meter; any tick below 1 starts it again from zero.
  brain.meter_full_time = champion.meter >= 1.0f ? brain.meter_full_time + bot.dt : 0.0f;
  const AimScene aim_scene{bot.view.arena, bot.view.nav, bot.team.danger, bot.view.champion_list};
  const AimResult aim = aim_step(champion, brain, step.plan, step.wish.look_point, aim_scene,
                                 bot.tuning, bot.rng, bot.dt, bot.intent);
  const TriggerScene triggers{step.plan.target, aim.shot_point, aim.look_point, step.paint_target,
                              next_waypoint_owned(bot.view, brain, champion.team)};
  return pull_triggers(champion, brain, triggers, step.wish.fire, bot.tuning, bot.rng, bot.dt,
                       bot.intent);
}

// The route's step toward the move target, unless the mode moves the bot itself.
RouteStep take_route(const BotTick& bot, const ModeWish& wish, const BotTickShared& shared) {
  RouteStep route;
  // A direct move wins over the move target, so no route is followed on that tick. With neither,
  // the bot gets a zero move.
  if (bot.brain.task.move_target && !wish.direct_move) {
    route = follow_route(bot.champion, bot.brain, bot.view, bot.team, bot.tuning, bot.rng,
                         shared.path_budget, shared.scratch.search, shared.stats, bot.dt);
  } else {
    route.move = wish.direct_move.value_or(glm::vec2(0.0f));
  }
  // Tested separately from the branch above, so a bot moved directly keeps its route as long as it
  // still has a move target.
  if (!bot.brain.task.move_target) drop_route(bot.champion, bot.brain, bot.team);
  return route;
}

// The move and jump, the wall paint before a climb, then the dive and fire buttons.
void move_and_press(const BotTick& bot, const ModeStep& step, const TriggerWish& trigger,
                    const RouteStep& route) {
  const sim::Champion& champion = bot.champion;
  // Limiting comes after separation, since pushing away from other champions can lengthen the
  // vector beyond one.
  const glm::vec2 move = limit_to_unit(separate(champion, bot.view.champion_list, route.move));
  bot.intent.move = move;
  bot.intent.jump = step.wish.jump || route.jump;
  bool fire = trigger.fire;
  if (route.wall_point) {
    // The wall's answer replaces the trigger's wish, even when that wish was to fire.
    fire =
        paint_wall(champion, bot.brain, *route.wall_point, bot.tuning, bot.rng, bot.dt, bot.intent);
  }
  // Built last because it needs the limited move length and the final fire choice. Waypoint
  // ownership is asked again, as the route step has run since the triggers were judged.
  const DiveScene dive{bot.brain.task.move_target.has_value(),
                       next_waypoint_owned(bot.view, bot.brain, champion.team),
                       step.paint_target.has_value(),
                       glm::length(move),
                       fire,
                       trigger.dive_allowed,
                       route.climb};
  press_dive_and_fire(champion, bot.brain, dive, bot.dt, bot.intent);
}

}  // namespace

// The ping is settled during sensing but handed back only after the whole tick; it is empty when
// no new sighting calls for one.
std::optional<glm::vec3> drive_bot(const BotTick& bot, const BotTickShared& shared) {
  const std::optional<glm::vec3> ping = sense(bot);
  decide(bot, shared.stats);
  const ModeStep step = act_out(bot, shared.scratch);
  const TriggerWish trigger = use_weapons(bot, step);
  const RouteStep route = take_route(bot, step.wish, shared);
  move_and_press(bot, step, trigger, route);
  return ping;
}

}  // namespace quillmere::bots
