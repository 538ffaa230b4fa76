// Cascaded shadow maps of a directional light: the cascade settings, the
// marker that keeps a mesh out of shadow maps, and the maths that splits the
// camera's view into cascades and fits each one into a stable light-space box.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "eng/render/camera.hpp"
#include "eng/render/mesh.hpp"

namespace eng {

inline constexpr std::uint32_t MAX_SHADOW_CASCADES = 4;

// On a DirectionalLight entity with shadows on; a light without one uses the defaults.
struct CascadeShadowConfig {
  std::uint32_t num_cascades = 4;
  float minimum_distance = 0.1f;    // metres from the camera where the first cascade starts
  float maximum_distance = 170.0f;  // nothing is shadowed beyond it
  float first_cascade_far_bound = 16.0f;
  float overlap_proportion = 0.2f;  // of each cascade's depth that the next one also covers
};

// On a shadowed light with a CascadeShadowConfig: the world box that a quality with shadow_cache
// on shadows with one map that does not follow the camera, so what stands still is drawn into it
// once. Without it the cascades follow the camera at every quality.
struct CachedShadowRegion {
  Aabb box;
};

// A mesh entity with this casts no shadow (it still receives them).
struct NotShadowCaster {};

// View distances (along the camera's forward) one cascade covers.
struct CascadeBounds {
  float near = 0.0f;
  float far = 0.0f;
};

struct CascadeSplits {
  std::uint32_t count = 0;
  std::array<CascadeBounds, MAX_SHADOW_CASCADES> bounds{};
};

// The first cascade ends at first_cascade_far_bound and the last at
// maximum_distance; the bounds between follow a blend of logarithmic and even
// splits. Each cascade after the first starts overlap_proportion of the
// previous cascade's depth before that one ends, where the two are blended.
// Out-of-range settings are clamped (1..4 cascades, bounds ordered).
CascadeSplits cascade_splits(const CascadeShadowConfig& config);

// One cascade's light-space box: an orthographic projection around the
// bounding sphere of the camera's frustum slice. The sphere depends only on
// the projection and the bounds, and its centre is snapped to whole shadow
// texels, so the box slides texel by texel and shadow edges do not shimmer.
struct CascadeFit {
  glm::mat4 view_projection{1.0f};  // world to light clip space
  float texel_world_size = 0.0f;    // width of one shadow texel in metres
  glm::vec3 centre{0.0f};           // of the bounding sphere, snapped
  float radius = 0.0f;
};

// `toward_light` is the unit direction to the light; `camera_world` the
// camera's global matrix. Casters between the light and the box are kept by
// depth clamping when the map is drawn.
CascadeFit fit_cascade(glm::vec3 toward_light, const glm::mat4& camera_world,
                       const Projection& projection, CascadeBounds bounds, std::uint32_t map_size);

// The light-space box around the eight corners of a world box: a fit that never moves, for
// the cached map. Its centre and radius are the box's bounding sphere; texel_world_size is
// the wider of the two texel sides.
CascadeFit fit_region(glm::vec3 toward_light, const Aabb& region, std::uint32_t map_size);

// The rotation-only view of a light looking along -toward_light.
glm::mat4 light_view_matrix(glm::vec3 toward_light);

}  // namespace eng
