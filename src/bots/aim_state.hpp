// A bot's aim controller state: turning speeds, the acquisition error and the wandering error.
#pragma once

#include <cstdint>

namespace quillmere::bots {

// Radians and radians per second; all zero with no target.
struct AimState {
  float yaw_rate = 0.0f;
  float pitch_rate = 0.0f;
  // The acquisition error of the current aim target, decaying while the aim stays on it.
  float offset_yaw = 0.0f;
  float offset_pitch = 0.0f;
  float wander_yaw = 0.0f;
  float wander_pitch = 0.0f;
  float wander_goal_yaw = 0.0f;
  float wander_goal_pitch = 0.0f;
  // Seconds until the next wander goal.
  float wander_timer = 0.0f;
  bool has_target = false;
  std::uint8_t target_slot = 0;

  bool operator==(const AimState&) const = default;
};

}  // namespace quillmere::bots
