// Gizmo line recording.
#include "eng/render/gizmos.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace eng {

void Gizmos::line(glm::vec3 from, glm::vec3 to, glm::vec4 color) {
  if (!config.enabled) return;
  vertices_.push_back({from, color});
  vertices_.push_back({to, color});
}

void Gizmos::circle(glm::vec3 centre, glm::vec3 normal, float radius, glm::vec4 color,
                    std::uint32_t segments) {
  if (!config.enabled || !(glm::dot(normal, normal) > 0.0f)) return;
  segments = std::max(segments, 3u);
  const glm::vec3 n = glm::normalize(normal);
  // Any vector not parallel to n gives the circle's in-plane axes.
  const glm::vec3 helper = std::abs(n.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 u = glm::normalize(glm::cross(helper, n)) * radius;
  const glm::vec3 v = glm::cross(n, u);
  glm::vec3 previous = centre + u;
  for (std::uint32_t k = 1; k <= segments; ++k) {
    const float a = float(k) / float(segments) * glm::two_pi<float>();
    const glm::vec3 next = centre + u * std::cos(a) + v * std::sin(a);
    line(previous, next, color);
    previous = next;
  }
}

}  // namespace eng
