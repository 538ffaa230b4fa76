// Immediate-mode world lines and flat circles: systems record them each
// frame, the renderer draws and clears them in Last.
#pragma once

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

class Gizmos {
 public:
  void line(glm::vec3 from, glm::vec3 to, glm::vec4 color);
  // A circle of `segments` lines in the plane through centre facing normal.
  void circle(glm::vec3 centre, glm::vec3 normal, float radius, glm::vec4 color,
              std::uint32_t segments = 32);

  GizmoConfig config;
  const std::vector<GizmoVertex>& vertices() const { return vertices_; }
  void clear() { vertices_.clear(); }

 private:
  std::vector<GizmoVertex> vertices_;  // pairs of line ends
};

}  // namespace eng
