// How the bots turn directions into yaw and pitch and back, where a champion's eye is, and the
// angle wrap of the aim controller: one convention for senses, aim and spot choice.
#pragma once

#include <glm/vec3.hpp>
#include <numbers>

#include "sim/champion.hpp"

namespace quillmere::bots {

inline constexpr float PI = std::numbers::pi_v<float>;
inline constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
// Above the feet.
inline constexpr float EYE_HEIGHT = 1.4f;

struct YawPitch {
  float yaw = 0.0f;
  float pitch = 0.0f;

  bool operator==(const YawPitch&) const = default;
};

// True when 1 / length is a finite normal number, so a vector of that length can be divided by
// it.
bool has_usable_inverse(float length);

// The length of the x and z part.
float horizontal_length(glm::vec3 v);

glm::vec3 eye_point(const sim::Champion& champion);

// The forward vector of the champion's yaw and pitch: (-sin y cos p, sin p, -cos y cos p).
glm::vec3 aim_direction(const sim::Champion& champion);

// The yaw and pitch that face along d; yaw atan2(-0, 1) and pitch 0 when d has no usable length.
YawPitch facing_towards(glm::vec3 d);

// Into (-pi, pi].
float wrap_angle(float angle);

}  // namespace quillmere::bots
