// The 3-D camera: its components, perspective projection, physical exposure,
// view frustum and the projection of world points to the viewport.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <optional>

#include "eng/render/mesh.hpp"
#include "eng/transform/transform.hpp"

namespace eng {

// Colour the HDR target is cleared to before a camera draws (linear RGB,
// in the same pre-exposed units as emissive light).
struct ClearColor {
  glm::vec4 color{0.028f, 0.028f, 0.028f, 1.0f};
};

// A camera entity has Camera3d, Projection and Transform/GlobalTransform;
// Exposure, Tonemapping and DistanceFog are optional. The active camera with
// the lowest order draws the 3-D scene.
struct Camera3d {
  int order = 0;
  bool is_active = true;
  std::optional<glm::vec4> clear_color;  // overrides ClearColor
};

// Perspective projection; the renderer keeps aspect_ratio equal to the
// window's drawable aspect.
struct Projection {
  float fov_y = glm::quarter_pi<float>();  // vertical field of view, radians
  float aspect_ratio = 1.0f;
  float near = 0.1f;
  float far = 1000.0f;
};

// Physical exposure as EV100. Lights in lux and lumens are scaled by the
// exposure; emissive colours are not, so glow factors read the same at any EV.
struct Exposure {
  static constexpr float DEFAULT_EV100 = 9.7f;
  float ev100 = DEFAULT_EV100;
};

enum class Tonemapping { None, Reinhard, AcesFitted };

// Exponential distance fog; looking toward a directional light the fog
// takes that light's colour, weighted by (view . light)^exponent times its alpha.
struct DistanceFog {
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 directional_light_color{0.0f};
  float directional_light_exponent = 8.0f;
  float density = 0.0f;  // per metre: fog amount is 1 - exp(-density * distance)
};

glm::mat4 projection_matrix(const Projection& projection);
glm::mat4 view_matrix(const GlobalTransform& camera);
// Scale from physical light units to the HDR target: 1 / (1.2 * 2^ev100).
float exposure_scale(float ev100);

// Where a world point lands in a viewport of `viewport_size` pixels (origin
// at the top left, y down). None for points behind the camera, nearer than
// the near plane, past the far plane or outside the view; points exactly on
// the edge of the view count as inside.
std::optional<glm::vec2> world_to_viewport(const Projection& projection,
                                           const GlobalTransform& camera, glm::vec2 viewport_size,
                                           glm::vec3 world_point);

// Planes of a view frustum, each as (normal, distance) with the inside where
// dot(normal, p) + distance >= 0.
struct Frustum {
  std::array<glm::vec4, 6> planes{};
};

Frustum frustum_from_view_projection(const glm::mat4& view_projection);
// Whether the box, placed by `model`, may be seen (conservative: boxes near a
// frustum corner can pass).
bool intersects(const Frustum& frustum, const Aabb& box, const glm::mat4& model);

}  // namespace eng
