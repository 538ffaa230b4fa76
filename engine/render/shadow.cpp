// Cascade splits and the stable light-space fit of each cascade.
#include "eng/render/shadow.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace eng {

namespace {

// Weight of the logarithmic split against the even one: mostly logarithmic,
// so near cascades stay sharp, with enough of the even split that the far
// ones are not stretched thin.
constexpr float LOG_SPLIT_WEIGHT = 0.9f;

bool finite_positive(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

CascadeSplits cascade_splits(const CascadeShadowConfig& config) {
  CascadeSplits out;
  out.count = std::clamp<std::uint32_t>(config.num_cascades, 1, MAX_SHADOW_CASCADES);
  const float minimum = finite_positive(config.minimum_distance) ? config.minimum_distance : 0.1f;
  const float maximum = std::isfinite(config.maximum_distance)
                            ? std::max(config.maximum_distance, minimum * 2.0f)
                            : minimum * 2.0f;
  const float first = std::isfinite(config.first_cascade_far_bound)
                          ? std::clamp(config.first_cascade_far_bound, minimum * 1.001f, maximum)
                          : maximum;
  const float overlap = std::isfinite(config.overlap_proportion)
                            ? std::clamp(config.overlap_proportion, 0.0f, 0.95f)
                            : 0.0f;
  const std::uint32_t n = out.count;
  for (std::uint32_t i = 0; i < n; ++i) {
    float far = maximum;
    if (n > 1 && i + 1 < n) {
      const float t = float(i) / float(n - 1);
      const float logarithmic = first * std::pow(maximum / first, t);
      const float even = first + (maximum - first) * t;
      far = LOG_SPLIT_WEIGHT * logarithmic + (1.0f - LOG_SPLIT_WEIGHT) * even;
    }
    const float near =
        i == 0 ? minimum
               : out.bounds[i - 1].far - overlap * (out.bounds[i - 1].far - out.bounds[i - 1].near);
    out.bounds[i] = {near, far};
  }
  return out;
}

glm::mat4 light_view_matrix(glm::vec3 toward_light) {
  const glm::vec3 forward = -glm::normalize(toward_light);
  // Any fixed up works; the rotation must only depend on the light.
  const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return glm::lookAt(glm::vec3(0.0f), forward, up);
}

CascadeFit fit_cascade(glm::vec3 toward_light, const glm::mat4& camera_world,
                       const Projection& projection, CascadeBounds bounds, std::uint32_t map_size) {
  const float aspect = projection.aspect_ratio > 0.0f ? projection.aspect_ratio : 1.0f;
  const float tan_half = std::tan(projection.fov_y * 0.5f);
  // Squared slope of the frustum's corner edges.
  const float k2 = tan_half * tan_half * (1.0f + aspect * aspect);
  const float n = bounds.near, f = std::max(bounds.far, bounds.near + 1e-4f);
  // Smallest sphere around the slice: centred on the view axis, or on the far
  // cap when the slice is wide.
  float centre_depth = 0.0f, radius = 0.0f;
  if (k2 >= (f - n) / (f + n)) {
    centre_depth = f;
    radius = f * std::sqrt(k2);
  } else {
    centre_depth = 0.5f * (f + n) * (1.0f + k2);
    radius = 0.5f * std::sqrt((f - n) * (f - n) + 2.0f * (f * f + n * n) * k2 +
                              (f + n) * (f + n) * k2 * k2);
  }
  const glm::vec3 world_centre =
      glm::vec3(camera_world * glm::vec4(0.0f, 0.0f, -centre_depth, 1.0f));
  const float size = float(std::max<std::uint32_t>(map_size, 1));
  const float texel = 2.0f * radius / size;
  const glm::mat4 view = light_view_matrix(toward_light);
  glm::vec3 c = glm::vec3(view * glm::vec4(world_centre, 1.0f));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // Light space looks down -z: the near plane is on the light's side.
  const glm::mat4 ortho = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                     -c.z - radius, -c.z + radius);
  CascadeFit out;
  out.view_projection = ortho * view;
  out.texel_world_size = texel;
  out.centre = glm::vec3(glm::inverse(view) * glm::vec4(c, 1.0f));
  out.radius = radius;
  return out;
}

CascadeFit fit_region(glm::vec3 toward_light, const Aabb& region, std::uint32_t map_size) {
  const glm::mat4 view = light_view_matrix(toward_light);
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 p((corner & 1) ? region.max.x : region.min.x,
                      (corner & 2) ? region.max.y : region.min.y,
                      (corner & 4) ? region.max.z : region.min.z);
    const glm::vec3 v = glm::vec3(view * glm::vec4(p, 1.0f));
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  const float size = float(std::max<std::uint32_t>(map_size, 1));
  CascadeFit out;
  // Light space looks down -z: the near plane is on the light's side.
  out.view_projection = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z, -lo.z) * view;
  out.texel_world_size = std::max(hi.x - lo.x, hi.y - lo.y) / size;
  out.centre = region.center();
  out.radius = glm::length(region.half_extents());
  return out;
}

}  // namespace eng
