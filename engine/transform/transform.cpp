// Transform matrices.
#include "eng/transform/transform.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

glm::mat4 Transform::matrix() const {
  glm::mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(translation, 1.0f);
  return m;
}

namespace {

// Below this sine of the angle between the view and the up direction the cross product that
// builds the frame is noise (or zero, which would give NaN).
constexpr float PARALLEL_SINE = 1e-4f;

bool parallel(glm::vec3 unit_dir, glm::vec3 axis) {
  const float axis_length = glm::length(axis);
  return axis_length == 0.0f ||
         glm::length(glm::cross(unit_dir, axis)) < PARALLEL_SINE * axis_length;
}

}  // namespace

Transform& Transform::look_at(glm::vec3 target, glm::vec3 up_dir) {
  const glm::vec3 dir = target - translation;
  if (glm::dot(dir, dir) < 1e-12f) return *this;
  const glm::vec3 unit_dir = glm::normalize(dir);
  // Looking along the up direction: the current up, or else the current forward (the two are
  // perpendicular, so one of them serves), keeps the turn closest to the previous view.
  if (parallel(unit_dir, up_dir)) up_dir = up();
  if (parallel(unit_dir, up_dir)) up_dir = forward();
  const glm::mat4 view = glm::lookAt(translation, target, up_dir);
  rotation = glm::quat_cast(glm::inverse(view));
  return *this;
}

}  // namespace eng
