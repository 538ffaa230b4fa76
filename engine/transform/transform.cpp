// Transform matrices.
#include "eng/transform/transform.hpp"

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

Transform& Transform::look_at(glm::vec3 target, glm::vec3 up_dir) {
  const glm::vec3 dir = target - translation;
  if (glm::dot(dir, dir) < 1e-12f) return *this;
  const glm::mat4 view = glm::lookAt(translation, target, up_dir);
  rotation = glm::quat_cast(glm::inverse(view));
  return *this;
}

}  // namespace eng
