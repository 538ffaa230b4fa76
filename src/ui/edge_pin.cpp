// Edge pinning of screen markers.
#include "ui/edge_pin.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace quillmere::ui {
namespace {

// A direction component below this is taken as this, so the other side decides.
constexpr float LEAST_COMPONENT = 0.0001f;

glm::vec2 viewport_size(const eng::Window* window) {
  return window != nullptr ? window->size() : HEADLESS_SCREEN;
}

}  // namespace

glm::vec2 layout_screen_size(const eng::Window* window, float ui_scale) {
  return viewport_size(window) / ui_scale;
}

glm::vec2 pinned_marker_point(std::optional<glm::vec2> projected, glm::vec3 camera_space,
                              glm::vec2 screen, glm::vec2 margin) {
  if (projected && camera_space.z < 0.0f && projected->x >= margin.x &&
      projected->x <= screen.x - margin.x && projected->y >= margin.y &&
      projected->y <= screen.y - margin.y)
    return *projected;
  // Screen y runs down, camera y up. Behind the camera x keeps its side, so nothing mirrors.
  glm::vec2 direction{camera_space.x, -camera_space.y};
  const float length = glm::length(direction);
  direction = length > 0.0f && std::isfinite(length) ? direction / length : glm::vec2(0.0f, -1.0f);
  const glm::vec2 half = screen * 0.5f;
  const float scale =
      std::min((half.x - margin.x) / std::max(std::abs(direction.x), LEAST_COMPONENT),
               (half.y - margin.y) / std::max(std::abs(direction.y), LEAST_COMPONENT));
  return half + direction * scale;
}

glm::vec2 marker_point(const eng::Projection& projection, const eng::GlobalTransform& camera,
                       const eng::Window* window, float ui_scale, glm::vec3 point,
                       glm::vec2 margin) {
  std::optional<glm::vec2> projected =
      eng::world_to_viewport(projection, camera, viewport_size(window), point);
  if (projected) *projected /= ui_scale;
  const glm::vec3 camera_space = glm::vec3(eng::view_matrix(camera) * glm::vec4(point, 1.0f));
  return pinned_marker_point(projected, camera_space, layout_screen_size(window, ui_scale), margin);
}

}  // namespace quillmere::ui
