// The facing convention and the angle wrap.
#include "bots/facing.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "weapons/firing.hpp"

namespace quillmere::bots {

// Fails for zero, infinite and NaN lengths, and for lengths so near zero or so large that the
// inverse overflows or turns subnormal.
bool has_usable_inverse(float length) { return std::isnormal(1.0f / length); }

float horizontal_length(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

glm::vec3 eye_point(const sim::Champion& champion) {
  return champion.position + glm::vec3(0.0f, EYE_HEIGHT, 0.0f);
}

glm::vec3 aim_direction(const sim::Champion& champion) {
  return weapons::look_direction(champion.yaw, champion.pitch);
}

YawPitch facing_towards(glm::vec3 d) {
  const float length = glm::length(d);
  if (!has_usable_inverse(length)) return {std::atan2(-0.0f, 1.0f), 0.0f};
  const glm::vec3 unit = d / length;
  // Rounding can push unit.y just past 1, where asin would give NaN.
  return {std::atan2(-unit.x, -unit.z), std::asin(std::clamp(unit.y, -1.0f, 1.0f))};
}

float wrap_angle(float angle) {
  float wrapped = std::fmod(angle + PI, TWO_PI);
  // fmod keeps the sign of its input, so negative results are lifted: -3pi/2 gives -pi/2, then
  // 3pi/2, and ends at pi/2.
  if (wrapped < 0.0f) wrapped += TWO_PI;
  wrapped -= PI;
  if (wrapped <= -PI) wrapped += TWO_PI;
  return wrapped;
}

}  // namespace quillmere::bots
