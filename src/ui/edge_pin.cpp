// Edge pinning of screen markers.
#include "ui/edge_pin.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <utility>

namespace quillmere::ui {
namespace {

// A direction component below this is taken as this, so the other side decides.
constexpr float LEAST_COMPONENT = 0.0001f;
// A marker that slides clear of a panel stops this far from it.
constexpr float PANEL_GAP = 2.0f;

glm::vec2 viewport_size(const eng::Window* window) {
  return window != nullptr ? window->size() : HEADLESS_SCREEN;
}

bool inside(glm::vec2 projected, glm::vec2 screen, glm::vec2 margin) {
  return projected.x >= margin.x && projected.x <= screen.x - margin.x && projected.y >= margin.y &&
         projected.y <= screen.y - margin.y;
}

// The open stretch of t over which centre + (at - centre) t puts the box over the panel; empty
// (first >= second) when it never does.
std::pair<float, float> overlap_span(glm::vec2 centre, glm::vec2 at, ScreenRect box,
                                     const ScreenRect& panel) {
  // The box overlaps the panel while its point is inside the panel grown by the box.
  const glm::vec2 low = panel.min - PANEL_GAP - box.max;
  const glm::vec2 high = panel.max + PANEL_GAP - box.min;
  const glm::vec2 step = at - centre;
  float first = -std::numeric_limits<float>::infinity();
  float second = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 2; ++axis) {
    if (std::abs(step[axis]) < LEAST_COMPONENT) {
      if (centre[axis] <= low[axis] || centre[axis] >= high[axis]) return {0.0f, 0.0f};
      continue;
    }
    float a = (low[axis] - centre[axis]) / step[axis];
    float b = (high[axis] - centre[axis]) / step[axis];
    if (a > b) std::swap(a, b);
    first = std::max(first, a);
    second = std::min(second, b);
  }
  return {first, second};
}

}  // namespace

glm::vec2 layout_screen_size(const eng::Window* window, float ui_scale) {
  return viewport_size(window) / ui_scale;
}

glm::vec2 pinned_marker_point(std::optional<glm::vec2> projected, glm::vec3 camera_space,
                              glm::vec2 screen, glm::vec2 margin) {
  if (projected && camera_space.z < 0.0f && inside(*projected, screen, margin)) return *projected;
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

glm::vec2 clear_of_panels(glm::vec2 at, glm::vec2 screen, ScreenRect box,
                          std::span<const ScreenRect> panels) {
  const glm::vec2 centre = screen * 0.5f;
  std::vector<std::pair<float, float>> spans;
  for (const ScreenRect& panel : panels) {
    const auto span = overlap_span(centre, at, box, panel);
    if (span.first < span.second && !(span.first < 0.0f && span.second > 0.0f))
      spans.push_back(span);
  }
  // From the border inward, jump over each panel in the way until none is.
  float t = 1.0f;
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [first, second] : spans) {
      if (first < t && t < second) {
        t = first;
        moved = true;
      }
    }
  }
  return centre + (at - centre) * std::max(t, 0.0f);
}

std::vector<ScreenRect> keep_out_rects(const KeepOutPanels& panels) {
  std::vector<ScreenRect> rects;
  for (auto [entity, node] : panels) {
    if (!node.visible || node.rect().is_empty() || !(node.px_scale > 0.0f)) continue;
    rects.push_back({node.position / node.px_scale, (node.position + node.size) / node.px_scale});
  }
  return rects;
}

glm::vec2 marker_point(const eng::Projection& projection, const eng::GlobalTransform& camera,
                       const eng::Window* window, float ui_scale, glm::vec3 point, glm::vec2 margin,
                       ScreenRect box, std::span<const ScreenRect> panels) {
  std::optional<glm::vec2> projected =
      eng::world_to_viewport(projection, camera, viewport_size(window), point);
  if (projected) *projected /= ui_scale;
  const glm::vec3 camera_space = glm::vec3(eng::view_matrix(camera) * glm::vec4(point, 1.0f));
  const glm::vec2 screen = layout_screen_size(window, ui_scale);
  const glm::vec2 at = pinned_marker_point(projected, camera_space, screen, margin);
  const bool stands = projected && camera_space.z < 0.0f && inside(*projected, screen, margin);
  return stands ? at : clear_of_panels(at, screen, box, panels);
}

}  // namespace quillmere::ui
