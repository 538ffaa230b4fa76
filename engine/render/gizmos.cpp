// Gizmo line recording.
#include "eng/render/gizmos.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <optional>

namespace eng {

// Adds two vertices and one stroke together, so stroke i belongs to vertices 2i and 2i + 1;
// stroke_vertices relies on that pairing.
void Gizmos::line(glm::vec3 from, glm::vec3 to, glm::vec4 color, GizmoStroke stroke) {
  if (!config.enabled) return;
  vertices_.push_back({from, color});
  vertices_.push_back({to, color});
  strokes_.push_back(stroke);
}

void Gizmos::cover(GizmoCover rect) {
  if (covers_.size() < MAX_GIZMO_COVERS) covers_.push_back(rect);
}

void Gizmos::circle(glm::vec3 centre, glm::vec3 normal, float radius, glm::vec4 color,
                    std::uint32_t segments, GizmoStroke stroke) {
  // The negated comparison turns away NaN as well as a zero normal, which could not be normalized.
  if (!config.enabled || !(glm::dot(normal, normal) > 0.0f)) return;
  segments = std::max(segments, 3u);
  const glm::vec3 n = glm::normalize(normal);
  // Any vector not parallel to n gives the circle's in-plane axes.
  const glm::vec3 helper = std::abs(n.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 u = glm::normalize(glm::cross(helper, n)) * radius;
  // n is a unit vector at right angles to u, so v has length radius as well and needs no scaling.
  const glm::vec3 v = glm::cross(n, u);
  glm::vec3 previous = centre + u;
  // The last step, k == segments, reaches a full turn and closes the circle. With 4 segments the
  // angles are 90, 180, 270 and 360 degrees.
  for (std::uint32_t k = 1; k <= segments; ++k) {
    const float a = float(k) / float(segments) * glm::two_pi<float>();
    const glm::vec3 next = centre + u * std::cos(a) + v * std::sin(a);
    line(previous, next, color, stroke);
    previous = next;
  }
}

namespace {

// The edge is dark but keeps some of the line's see-through-ness.
constexpr float EDGE_DARKNESS = 0.8f;

// Each corner takes its end's colour unless `color` is given.
void push_quad(std::vector<StrokeVertex>& out, const GizmoVertex& from, const GizmoVertex& to,
               std::optional<glm::vec4> color, float width) {
  constexpr glm::vec2 CORNERS[6] = {{0, -1}, {1, -1}, {1, 1}, {0, -1}, {1, 1}, {0, 1}};
  for (const glm::vec2 corner : CORNERS) {
    const glm::vec4 own = corner.x == 0.0f ? from.color : to.color;
    out.push_back({from.position, to.position, color.value_or(own), corner, width});
  }
}

}  // namespace

void stroke_vertices(const Gizmos& gizmos, std::vector<StrokeVertex>& out) {
  const std::vector<GizmoVertex>& ends = gizmos.vertices();
  const std::vector<GizmoStroke>& strokes = gizmos.strokes();
  const std::size_t lines = std::min(ends.size() / 2, strokes.size());
  out.clear();
  // At most 12 vertices a line: six for the edge quad and six for the line itself.
  out.reserve(lines * 12);
  for (std::size_t i = 0; i < lines; ++i) {
    const GizmoStroke& s = strokes[i];
    if (!(s.edge > 0.0f)) continue;
    // The more opaque end sets the edge's alpha: ends of 1.0 and 0.5 give 0.8 along the whole
    // edge.
    const float alpha = std::max(ends[2 * i].color.a, ends[2 * i + 1].color.a) * EDGE_DARKNESS;
    // The edge shows on both sides, so width 2 with edge 1 makes a dark quad 4 pixels wide.
    push_quad(out, ends[2 * i], ends[2 * i + 1], glm::vec4(0.0f, 0.0f, 0.0f, alpha),
              s.width + 2.0f * s.edge);
  }
  for (std::size_t i = 0; i < lines; ++i)
    push_quad(out, ends[2 * i], ends[2 * i + 1], std::nullopt, strokes[i].width);
}

std::vector<StrokeVertex> stroke_vertices(const Gizmos& gizmos) {
  std::vector<StrokeVertex> out;
  stroke_vertices(gizmos, out);
  return out;
}

}  // namespace eng
