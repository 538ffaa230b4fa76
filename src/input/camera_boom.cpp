// Camera boom pose.
#include "input/camera_boom.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>

#include "arena/arena_queries.hpp"

namespace quillmere::input {
namespace {

constexpr float PIVOT_HEIGHT = 1.656f;
constexpr float PIVOT_RIGHT = 0.75f;
// In the camera's own axes, where +z lies behind the view. Its length is about 4.41.
constexpr glm::vec3 BOOM{0.0f, 0.35f, 4.4f};
constexpr float BOX_CLEARANCE = 0.25f;
constexpr float SHORTEST_BOOM = 0.2f;

}  // namespace

// Casts a ray from the pivot along the boom and shortens the boom to the nearest box. The rotation
// stays as asked; only the distance changes.
CameraPose camera_boom_pose(const arena::Arena& arena, glm::vec3 position, float yaw, float pitch) {
  // Yaw about world +y, then pitch about the camera's own +x.
  const glm::quat rotation = glm::angleAxis(yaw, glm::vec3{0.0f, 1.0f, 0.0f}) *
                             glm::angleAxis(pitch, glm::vec3{1.0f, 0.0f, 0.0f});
  const glm::vec3 pivot = boom_pivot(position, yaw);
  const glm::vec3 boom = rotation * BOOM;
  const float full = glm::length(boom);
  const glm::vec3 direction = boom / full;
  std::optional<float> nearest;
  for (const arena::ArenaBox& box : arena.boxes) {
    const auto hit =
        arena::ray_box_slab(pivot, direction, arena::box_min_m(box), arena::box_max_m(box));
    // The direction has unit length, so t is a distance, and boxes beyond the full boom do not
    // matter.
    if (hit && hit->t <= full && (!nearest || hit->t < *nearest)) nearest = hit->t;
  }
  // A box at 2.0 puts the eye at 1.75; one at 0.3 would leave 0.05, so the shortest boom of 0.2
  // applies.
  const float length = nearest ? std::max(*nearest - BOX_CLEARANCE, SHORTEST_BOOM) : full;
  return {pivot + length * direction, rotation};
}

glm::vec3 boom_pivot(glm::vec3 position, float yaw) {
  // The camera's +x turned by the yaw alone, so pitching does not move the pivot.
  const glm::vec3 right{std::cos(yaw), 0.0f, -std::sin(yaw)};
  return position + glm::vec3{0.0f, PIVOT_HEIGHT, 0.0f} + PIVOT_RIGHT * right;
}

}  // namespace quillmere::input
