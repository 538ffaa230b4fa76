// The third-person camera's boom over a champion's right shoulder, pulled in where a box would
// come between: the pose the main camera shows and the one the player aims and pings along.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "arena/arena.hpp"

namespace quillmere::input {

struct CameraPose {
  glm::vec3 eye{0.0f};
  // Looks along local -z with local +y up.
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

CameraPose camera_boom_pose(const arena::Arena& arena, glm::vec3 position, float yaw, float pitch);

// Where the boom hangs from: above the champion at `position` and to the right of its yaw.
glm::vec3 boom_pivot(glm::vec3 position, float yaw);

inline glm::vec3 pose_forward(const CameraPose& pose) {
  return pose.rotation * glm::vec3{0.0f, 0.0f, -1.0f};
}

}  // namespace quillmere::input
