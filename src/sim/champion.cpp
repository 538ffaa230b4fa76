// Small geometric helpers of the champion records.
#include "sim/champion.hpp"

#include <cmath>

namespace quillmere::sim {

glm::vec3 forward_of_yaw(float yaw) { return {-std::sin(yaw), 0.0f, -std::cos(yaw)}; }

}  // namespace quillmere::sim
