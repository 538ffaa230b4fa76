// Immediate-mode world lines and flat circles: systems record them each
// frame, the renderer draws and clears them in Last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace eng {

// Switches the gizmo group on and off; recording is ignored while it is off.
struct GizmoConfig {
  bool enabled = true;
  bool depth_test = true;  // off: lines show through geometry
};

struct GizmoVertex {
  glm::vec3 position;
  glm::vec4 color;  // linear RGBA, drawn as is (not scaled by exposure)
};

// How wide a line is drawn, in window pixels whatever the line's depth, and an optional dark
// edge of `edge` pixels on each side that keeps it readable over bright ground.
struct GizmoStroke {
  float width = 1.0f;
  float edge = 0.0f;
  friend bool operator==(const GizmoStroke&, const GizmoStroke&) = default;
};

// One corner of the quad a line is drawn as: the shader projects both ends and widens the line
// across its direction on screen, so the width holds at any distance.
struct StrokeVertex {
  glm::vec3 from;
  glm::vec3 to;
  glm::vec4 color;
  glm::vec2 corner;  // x: 0 at `from`, 1 at `to`; y: -1 or +1 across the line
  float width;       // window pixels
};

// A window rectangle, in window pixels from the top-left corner, that this frame's lines are not
// drawn under: a panel over the world hides the marks behind it, however see-through it is.
struct GizmoCover {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
};
inline constexpr std::size_t MAX_GIZMO_COVERS = 4;

class Gizmos;

// Two triangles a line: every dark edge first, then the lines over them, so one line's edge
// never covers another line. The second form refills `out`, keeping its storage between frames.
void stroke_vertices(const Gizmos& gizmos, std::vector<StrokeVertex>& out);
std::vector<StrokeVertex> stroke_vertices(const Gizmos& gizmos);

class Gizmos {
 public:
  void line(glm::vec3 from, glm::vec3 to, glm::vec4 color, GizmoStroke stroke = {});
  // A circle of `segments` lines in the plane through centre facing normal.
  void circle(glm::vec3 centre, glm::vec3 normal, float radius, glm::vec4 color,
              std::uint32_t segments = 32, GizmoStroke stroke = {});

  // At most MAX_GIZMO_COVERS a frame; later ones are ignored.
  void cover(GizmoCover rect);

  GizmoConfig config;
  const std::vector<GizmoVertex>& vertices() const { return vertices_; }
  const std::vector<GizmoCover>& covers() const { return covers_; }
  // One per line, in the order of the vertex pairs.
  const std::vector<GizmoStroke>& strokes() const { return strokes_; }
  void clear() {
    vertices_.clear();
    strokes_.clear();
    covers_.clear();
  }

 private:
  std::vector<GizmoVertex> vertices_;  // pairs of line ends
  std::vector<GizmoStroke> strokes_;
  std::vector<GizmoCover> covers_;
};

}  // namespace eng
