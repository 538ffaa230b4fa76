// How a bot chooses among its six modes: the fighting distance of its primary, the situation it
// gathers, the scored candidates, and the decision step with its hysteresis and lock-on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "bots/bot_brain.hpp"
#include "bots/bot_skill.hpp"
#include "bots/bot_view.hpp"
#include "bots/squads.hpp"
#include "eng/core/check.hpp"
#include "modes/mode_state.hpp"
#include "shared/bot_stats.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace quillmere::bots {

// The running mode's candidate counts this much more, so near-ties keep it.
inline constexpr float MODE_KEEP_BONUS = 9.0f;

struct BotGoal {
  BotMode mode = BotMode::Work;
  // Fight: the enemy to fight; Investigate: the enemy to look for.
  std::uint8_t target = 0;
  // Evade: the centre of the danger zone.
  glm::vec3 point{0.0f};
  float score = 0.0f;

  bool operator==(const BotGoal&) const = default;
};

// The facts one decision is taken from.
struct BotSituation {
  // The first enemy hazard the bot stands in.
  bool in_danger = false;
  glm::vec3 danger_point{0.0f};
  // The enemy the target choice returns; 3-D metres to its remembered position.
  bool has_target = false;
  std::uint8_t target = 0;
  float target_distance = 0.0f;
  // The strongest remembered but unseen enemy.
  bool has_lead = false;
  std::uint8_t lead = 0;
  float lead_confidence = 0.0f;
  float health = 0.0f;
  float ink = 0.0f;
  float preferred_range = 0.0f;
  float aggression = 0.0f;
  float caution = 0.0f;
  float discipline = 0.0f;
  bool ink_critical = false;
  bool pistol_secondary = false;
  bool short_range_weapon = false;
  bool recently_hurt = false;
  // At least two enemies visible and no living team-mate within 12 m.
  bool outnumbered = false;
  // Knockout mode, or a Hunt duty.
  bool hunt_bonus = false;
};

// What the decision reads besides the champion and its brain.
struct DecisionScene {
  const SquadMember& member;
  const modes::ModeState& mode;
  std::span<const Hazard> hazards;
  std::span<const sim::Champion* const> champions;
};

// The fighting distance of the champion's primary, metres.
float preferred_range(const sim::Champion& champion);

BotSituation gather_situation(const sim::Champion& champion, const BotBrain& brain,
                              const skill::BotTuning& tuning, const DecisionScene& scene);

// At most one candidate per mode, held in place so a decision allocates nothing.
class BotGoals {
 public:
  void push_back(const BotGoal& goal) {
    CHECK(count_ < goals_.size(), "more bot goals than modes");
    goals_[count_++] = goal;
  }
  std::size_t size() const { return count_; }
  const BotGoal& operator[](std::size_t i) const { return goals_[i]; }
  std::span<const BotGoal> list() const { return {goals_.data(), count_}; }

 private:
  std::array<BotGoal, 6> goals_{};
  std::size_t count_ = 0;
};

// The admitted candidates in the order Work, Evade, Fight, Retreat, Refill, Investigate; Work is
// always there.
BotGoals score_bot_goals(const BotSituation& situation, BotMode current);

// The candidate of the greatest score, the current mode's counting MODE_KEEP_BONUS more; of
// equal values the earlier. Work when there is none.
BotGoal choose_bot_goal(std::span<const BotGoal> goals, BotMode current);

// Takes the chosen goal: a new mode drops the spot and search spot and restarts the mode timer;
// Fight locks on to its target, Work, Refill and Investigate release the lock, Evade and Retreat
// keep it.
void adopt_bot_goal(BotBrain& brain, const BotGoal& goal);

// The decision step of a bot's tick: decides when the decision timer runs out (one draw for the
// next interval), and adds the frame to the statistics time of the mode it ends in.
void decide_bot_mode(const sim::Champion& champion, BotBrain& brain, const skill::BotTuning& tuning,
                     const DecisionScene& scene, GameRng& rng, float dt, BotStats& stats);

}  // namespace quillmere::bots
