// Local placement of an entity (relative to its parent) and its resulting
// placement in the world, kept up to date by propagate_transforms.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

struct Transform {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};

  static Transform from_translation(glm::vec3 t) { return Transform{t}; }
  static Transform from_xyz(float x, float y, float z) { return Transform{{x, y, z}}; }
  static Transform from_rotation(glm::quat r) { return Transform{glm::vec3(0.0f), r}; }

  glm::mat4 matrix() const;
  // Turns to look at target with the given up; -z is forward. A target at the translation keeps
  // the rotation; a target straight along `up` takes the current up (or forward) instead.
  Transform& look_at(glm::vec3 target, glm::vec3 up = {0.0f, 1.0f, 0.0f});
  glm::vec3 forward() const { return rotation * glm::vec3(0.0f, 0.0f, -1.0f); }
  glm::vec3 right() const { return rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
  glm::vec3 up() const { return rotation * glm::vec3(0.0f, 1.0f, 0.0f); }
};

struct GlobalTransform {
  glm::mat4 matrix{1.0f};

  glm::vec3 translation() const { return glm::vec3(matrix[3]); }
  glm::vec3 transform_point(glm::vec3 p) const { return glm::vec3(matrix * glm::vec4(p, 1.0f)); }
};

}  // namespace eng
