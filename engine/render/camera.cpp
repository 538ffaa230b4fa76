// Camera projection, exposure, frustum culling and viewport projection.
#include "eng/render/camera.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

// Turns a camera's projection and placement into matrices, and uses them to map world points to
// viewport positions and to cull boxes. world_to_viewport goes through view, clip and normalised
// device space, and gives nothing for a point outside the view. Culling takes two steps: planes
// are extracted once from a combined matrix, then each box is tested against them.
glm::mat4 projection_matrix(const Projection& projection) {
  const float aspect = projection.aspect_ratio > 0.0f ? projection.aspect_ratio : 1.0f;
  return glm::perspective(projection.fov_y, aspect, projection.near, projection.far);
}

glm::mat4 view_matrix(const GlobalTransform& camera) { return glm::inverse(camera.matrix); }

// Each extra stop halves the scale: 0.833 at 0, 0.104 at 3.
float exposure_scale(float ev100) { return 1.0f / (1.2f * std::exp2(ev100)); }

std::optional<glm::vec2> world_to_viewport(const Projection& projection,
                                           const GlobalTransform& camera, glm::vec2 viewport_size,
                                           glm::vec3 world_point) {
  const glm::vec4 view = view_matrix(camera) * glm::vec4(world_point, 1.0f);
  // Forward is -z in view space; the near plane check also rejects points behind.
  if (-view.z < projection.near || -view.z > projection.far) return std::nullopt;
  const glm::vec4 clip = projection_matrix(projection) * view;
  // For this projection clip.w equals -view.z, which the depth check has bounded below by near.
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // A little slack so a point computed on the edge is not lost to rounding.
  constexpr float EDGE = 1.0f + 1e-5f;
  // Written as a negated pass so that NaN coordinates are rejected too.
  if (!(std::abs(ndc.x) <= EDGE && std::abs(ndc.y) <= EDGE)) return std::nullopt;
  // Takes the slack back, so the result never leaves the viewport.
  const glm::vec2 clamped = glm::clamp(ndc, glm::vec2(-1.0f), glm::vec2(1.0f));
  // y is flipped, as the viewport's origin is top left: (0.5, 0.5) in 800x600 lands at (600, 150).
  return glm::vec2((clamped.x + 1.0f) * 0.5f * viewport_size.x,
                   (1.0f - clamped.y) * 0.5f * viewport_size.y);
}

Frustum frustum_from_view_projection(const glm::mat4& m) {
  // glm indexes column first, so a row is gathered across the columns.
  const glm::vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
  const glm::vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
  const glm::vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
  const glm::vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
  Frustum f;
  // Each plane is one clip inequality, such as x >= -w for row3 + row0, so normals point inwards.
  f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  for (glm::vec4& p : f.planes) p /= glm::length(glm::vec3(p));
  return f;
}

bool intersects(const Frustum& frustum, const Aabb& box, const glm::mat4& model) {
  const glm::vec3 centre = glm::vec3(model * glm::vec4(box.center(), 1.0f));
  const glm::vec3 half = box.half_extents();
  const glm::mat3 abs_basis{glm::abs(glm::vec3(model[0])), glm::abs(glm::vec3(model[1])),
                            glm::abs(glm::vec3(model[2]))};
  const glm::vec3 extent = abs_basis * half;  // world-space half extents of the placed box
  for (const glm::vec4& plane : frustum.planes) {
    const glm::vec3 n(plane);
    // The farthest the box extends along the normal. With n = (1, 0, 0), w = 5 and centre x = -6,
    // an extent of 2 gives 1 and passes; 0.5 gives -0.5 and is culled.
    const float reach = glm::dot(glm::abs(n), extent);
    if (glm::dot(n, centre) + plane.w + reach < 0.0f) return false;
  }
  // Conservative: a box outside near a corner can still pass, if no single plane excludes it.
  return true;
}

}  // namespace eng
