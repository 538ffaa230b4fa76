// Utility scores of the six modes and the decision step.
#include "bots/bot_decision.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <variant>

#include "bots/bot_senses.hpp"
#include "bots/facing.hpp"

namespace quillmere::bots {

namespace {

using catalogue::HandlingKind;

// Counts down a per-bot timer and, each time it runs out, turns the champion, its enemy memory and
// the squad's duty into a BotSituation, scores candidates from it and writes the winner into the
// brain. Gathering, scoring and choosing change nothing in the brain; adopt_bot_goal and the timer
// do. Scores share one scale on which Work's constant 48 is the bar to beat. The running mode
// feeds back into the next decision through MODE_KEEP_BONUS and through wider Retreat and Refill
// thresholds, which stops a bot from flickering between modes.
inline constexpr float DECISION_INTERVAL = 0.25f;
inline constexpr float HURT_MEMORY = 1.5f;
inline constexpr float MATE_NEAR = 12.0f;
inline constexpr float HAZARD_MARGIN = 1.2f;
inline constexpr float MIN_LEAD_CONFIDENCE = 0.2f;

bool is_short_range(HandlingKind kind) {
  switch (kind) {
    case HandlingKind::Shotgun:
    case HandlingKind::Blaster:
    case HandlingKind::Slosher:
    case HandlingKind::Roller:
    case HandlingKind::Brush:
    case HandlingKind::Blade:
      return true;
    default:
      return false;
  }
}

// The strongest unseen enemy the bot learnt of itself; a checked entry counts half.
void find_lead(std::span<const EnemyMemory> memory, BotSituation& situation) {
  const EnemyMemory* lead = strongest_unseen(memory, false);
  // With no lead the situation keeps its defaults, so Investigate is not scored.
  if (!lead) return;
  situation.has_lead = true;
  situation.lead = lead->enemy;
  situation.lead_confidence = lead->checked ? lead->confidence * 0.5f : lead->confidence;
}

void find_danger(const sim::Champion& champion, std::span<const Hazard> hazards,
                 BotSituation& situation) {
  for (const Hazard& hazard : hazards) {
    if (hazard.team == champion.team) continue;
    // The margin keeps the bot in danger until it is 1.2 m outside the edge. The first match in
    // the span wins, not the nearest, so the order of the hazards decides which one it runs from.
    if (hazard.radius + HAZARD_MARGIN > horizontal_length(champion.position - hazard.point)) {
      situation.in_danger = true;
      situation.danger_point = hazard.point;
      return;
    }
  }
}

bool has_hunt_duty(const SquadMember& member) {
  // The state is tested too, so a HuntDuty still held by an Unassigned member does not count.
  return member.state != SquadMemberState::Unassigned &&
         std::holds_alternative<HuntDuty>(member.duty);
}

std::size_t near_mates(const sim::Champion& champion,
                       std::span<const sim::Champion* const> champions) {
  return static_cast<std::size_t>(
      std::count_if(champions.begin(), champions.end(), [&](const sim::Champion* other) {
        return other->slot != champion.slot && other->team == champion.team &&
               !other->knocked_out && glm::length(other->position - champion.position) <= MATE_NEAR;
      }));
}

// The raw need, before score_bot_goals weighs it by discipline and aggression; 0 means no Retreat
// candidate.
float retreat_need(const BotSituation& s, BotMode current) {
  const float h = s.health;
  float need = 0.0f;
  if (h < 35.0f) {
    need = 90.0f;
  } else if (h < 58.0f && (s.has_target || s.recently_hurt)) {
    // The last band is hysteresis: a bot that retreats at 57 with a target (72) still needs 70 at
    // health 79, but at 80 the need drops to 0. In another mode, health 70 alone gives 0.
    need = 72.0f;
  } else if (h < 80.0f && current == BotMode::Retreat) {
    need = 70.0f;
  }
  if (h < 75.0f && s.outnumbered) need = std::max(need, 70.0f);
  return need;
}

}  // namespace

float preferred_range(const sim::Champion& champion) {
  const catalogue::PrimaryStats& primary = champion.stats.primary;
  const float s = primary.shot_speed;
  switch (champion.stats.handling) {
    case HandlingKind::Blaster:
      return 0.42f * s + primary.blast_radius;
    case HandlingKind::Slosher:
      // Quadratic in shot speed where the other cases are linear: speed 12 gives 5.7 m, speed 24
      // gives 22.8 m.
      return s * s / 24.0f * 0.95f;
    case HandlingKind::Roller:
    case HandlingKind::Brush:
      return 0.5f * s;
    case HandlingKind::Charger:
    case HandlingKind::Marksman:
      return primary.reach;
    case HandlingKind::Bow:
      return 0.95f * s;
    case HandlingKind::Blade:
      return 6.5f;
    case HandlingKind::Launcher:
      return 34.0f;
    default:
      return 0.64f * s;
  }
}

BotSituation gather_situation(const sim::Champion& champion, const BotBrain& brain,
                              const skill::BotTuning& tuning, const DecisionScene& scene) {
  BotSituation s;
  if (const std::optional<EnemyMemory> target =
          scan_stimuli(brain.memory, champion, brain.task.locked_on, brain.locked_target)) {
    s.has_target = true;
    s.target = target->enemy;
    s.target_distance = glm::length(target->position - champion.position);
  }
  find_lead(brain.memory, s);
  find_danger(champion, scene.hazards, s);
  const auto visible = std::count_if(brain.memory.begin(), brain.memory.end(),
                                     [](const EnemyMemory& entry) { return entry.visible; });
  s.health = champion.health;
  s.ink = champion.ink;
  s.preferred_range = preferred_range(champion);
  s.aggression = brain.aggression;
  s.caution = brain.caution;
  s.discipline = tuning.discipline;
  // The floor of 4 covers cheap shots: 2 ink a shot gives a limit of 4, 6 a shot gives 9.
  s.ink_critical = champion.ink < std::max(1.5f * champion.stats.primary.ink_per_shot, 4.0f);
  s.pistol_secondary = champion.stats.secondary_kind == catalogue::SecondaryKind::Pistol;
  s.short_range_weapon = is_short_range(champion.stats.handling);
  s.recently_hurt = brain.since_hurt < HURT_MEMORY;
  s.outnumbered = visible >= 2 && near_mates(champion, scene.champions) == 0;
  s.hunt_bonus = scene.mode.mode == modes::GameMode::Knockout || has_hunt_duty(scene.member);
  return s;
}

// Each mode is pushed at most once, which keeps within the six places BotGoals checks for.
BotGoals score_bot_goals(const BotSituation& s, BotMode current) {
  BotGoals goals;
  goals.push_back({BotMode::Work, 0, glm::vec3(0.0f), 48.0f});
  // Above Retreat at its full need: 90 with discipline 1 and aggression 0, or 99 with the keep
  // bonus.
  if (s.in_danger) goals.push_back({BotMode::Evade, 0, s.danger_point, 100.0f});
  if (s.has_target) {
    // A distant target scores 40, below Work's 48 unless aggression lifts it. With a preferred
    // range of 8 m, the full 64 applies up to 10 m, and a short-range weapon gets 58 below 24 m
    // because it has to close in first.
    float base = 40.0f;
    if (s.target_distance <= 1.25f * s.preferred_range) {
      base = 64.0f;
    } else if (s.short_range_weapon && s.target_distance < 3.0f * s.preferred_range) {
      base = 58.0f;
    }
    goals.push_back({BotMode::Fight, s.target, glm::vec3(0.0f), base + 11.0f * s.aggression});
  }
  const float retreat = retreat_need(s, current);
  if (retreat > 0.0f) {
    // An undisciplined bot flees less readily: a need of 72 scores 39.6 at discipline 0, under
    // Work, but 72 at discipline 1, both with aggression 0.
    const float discipline_share = 0.55f + 0.45f * s.discipline;
    goals.push_back(
        {BotMode::Retreat, 0, glm::vec3(0.0f), discipline_share * retreat - 8.0f * s.aggression});
  }
  if (s.ink_critical) {
    // With a pistol and a target, 58 lets a Fight in range (64) go on although the primary is
    // nearly dry; otherwise 80 outranks it.
    const float score = s.pistol_secondary && s.has_target ? 58.0f : 80.0f;
    goals.push_back({BotMode::Refill, 0, glm::vec3(0.0f), score});
  } else if (!s.has_target && (s.ink < 28.0f || (s.ink < 72.0f && current == BotMode::Refill))) {
    goals.push_back({BotMode::Refill, 0, glm::vec3(0.0f), 60.0f});
  }
  if (s.has_lead && s.lead_confidence > MIN_LEAD_CONFIDENCE) {
    // At confidence 0.5 and caution 0 this is 46, just under Work; the hunt bonus makes it 58,
    // enough to beat even a running Work at 57.
    float score = 30.0f + 32.0f * s.lead_confidence - 14.0f * s.caution;
    if (s.hunt_bonus) score += 12.0f;
    goals.push_back({BotMode::Investigate, s.lead, glm::vec3(0.0f), score});
  }
  return goals;
}

BotGoal choose_bot_goal(std::span<const BotGoal> goals, BotMode current) {
  BotGoal chosen;
  // lowest() rather than min(), which is the smallest positive float and would reject negative
  // scores.
  float best = std::numeric_limits<float>::lowest();
  for (const BotGoal& goal : goals) {
    // The bonus enters the comparison only; the returned goal keeps its plain score.
    const float value = goal.score + (goal.mode == current ? MODE_KEEP_BONUS : 0.0f);
    if (value > best) {
      best = value;
      chosen = goal;
    }
  }
  return chosen;
}

void adopt_bot_goal(BotBrain& brain, const BotGoal& goal) {
  // Must run before the mode is overwritten below. Choosing the same mode again keeps its spot and
  // timer, so a Retreat is not replanned at every decision.
  if (goal.mode != brain.task.mode) {
    brain.task.spot.reset();
    brain.search_spot.reset();
    brain.mode_timer = 0.0f;
  }
  brain.task.mode = goal.mode;
  brain.target = goal.target;
  brain.goal_point = goal.point;
  switch (goal.mode) {
    case BotMode::Fight:
      brain.task.locked_on = true;
      brain.locked_target = goal.target;
      break;
    case BotMode::Evade:
    case BotMode::Retreat:
      break;
    case BotMode::Work:
    case BotMode::Refill:
    case BotMode::Investigate:
      // Only the flag is cleared; locked_target keeps its old value and counts for nothing until
      // Fight sets both again.
      brain.task.locked_on = false;
      break;
  }
}

void decide_bot_mode(const sim::Champion& champion, BotBrain& brain, const skill::BotTuning& tuning,
                     const DecisionScene& scene, GameRng& rng, float dt, BotStats& stats) {
  brain.decision_timer -= dt;
  if (brain.decision_timer <= 0.0f) {
    // Draws 0.2 to 0.3 s, which spreads the bots' decisions over different ticks. Investigate sets
    // this timer to 0 to force a decision on the next call.
    brain.decision_timer = (0.8f + 0.4f * rng.uniform()) * DECISION_INTERVAL;
    const BotSituation situation = gather_situation(champion, brain, tuning, scene);
    const BotGoals goals = score_bot_goals(situation, brain.task.mode);
    adopt_bot_goal(brain, choose_bot_goal(goals.list(), brain.task.mode));
  }
  stats.mode_time[static_cast<std::size_t>(brain.task.mode)] += dt;
}

}  // namespace quillmere::bots
