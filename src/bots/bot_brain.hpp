// The brain of a bot-driven champion: its memory of enemies, its route, its temperament, its
// chosen mode and every timer of its tick, at the values it is inserted with.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "bots/aim_state.hpp"
#include "bots/enemy_memory.hpp"
#include "bots/path_search.hpp"
#include "shared/bot_stats.hpp"

namespace quillmere::bots {

enum class HeldAimKind : std::uint8_t { Throw = 0, Special = 1, None = 2 };

// A throw or special waiting for the aim to line up.
struct HeldAim {
  glm::vec3 point{0.0f};
  float seconds_left = 0.0f;
  HeldAimKind kind = HeldAimKind::None;

  bool operator==(const HeldAim&) const = default;
};

// What the bot is about: the route it follows, where it heads, the throw or special it holds its
// aim for, its mode and whether it keeps to its target. A knock-out drops all of it.
struct BotTask {
  std::vector<Waypoint> path;
  std::uint32_t path_index = 0;
  // The node the current path leads to.
  std::optional<std::uint32_t> route_goal;
  float climb_time = 0.0f;
  std::optional<glm::vec3> move_target;
  std::optional<glm::vec3> spot;
  HeldAim held_aim;
  BotMode mode = BotMode::Work;
  bool locked_on = false;

  bool operator==(const BotTask&) const = default;
};

// Times are seconds. The temperament (aggression, caution, skill_scale), the first timers, the
// strafe sign and the look point are set at the bot's first tick; these are the insert values.
struct BotBrain {
  std::vector<EnemyMemory> memory;
  std::vector<BlockedEdge> blocked_edges;
  bool initialised = false;
  float aggression = 0.0f;
  float caution = 0.0f;
  float skill_scale = 0.0f;
  BotTask task;
  std::optional<glm::vec3> paint_target;
  std::optional<glm::vec3> search_spot;
  // Burst timers of the fire decision.
  std::array<float, 2> fire_state{};
  AimState aim;
  std::uint8_t target = 0;
  glm::vec3 goal_point{0.0f};
  float decision_timer = 0.0f;
  float perception_timer = 0.0f;
  float special_timer = 0.0f;
  float dive_burst = 0.0f;
  float dive_cooldown = 0.0f;
  float dive_dry_time = 0.0f;
  float repath_timer = 0.0f;
  glm::vec3 stuck_point{0.0f};
  float stuck_timer = 0.0f;
  std::uint8_t stuck_count = 0;
  float mode_timer = 0.0f;
  std::uint32_t order_id = 0;
  float strafe_sign = 0.0f;
  float strafe_timer = 0.0f;
  float hop_timer = 0.0f;
  float paint_timer = 0.0f;
  glm::vec3 look_point{0.0f};
  float look_timer = 0.0f;
  float meter_full_time = 0.0f;
  float since_hurt = 0.0f;
  std::uint8_t locked_target = 0;
  bool duty_reached = false;
  bool route_done = false;
  bool enemy_was_visible = false;

  bool operator==(const BotBrain&) const = default;
};

}  // namespace quillmere::bots
