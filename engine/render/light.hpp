// Lights in physical units: directional lights in lux, point lights in
// lumens, and a uniform ambient term in candela per square metre.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace eng {

// Shines along the entity's forward (-z of its GlobalTransform).
struct DirectionalLight {
  glm::vec3 color{1.0f};         // linear RGB
  float illuminance = 10000.0f;  // lux
  // Cascaded shadow maps (see CascadeShadowConfig); only the first light with them on casts.
  bool shadows_enabled = false;
  float shadow_depth_bias = 0.02f;  // metres toward the light
  float shadow_normal_bias = 1.8f;  // shadow texels along the surface normal
};

// Omnidirectional light at the entity's position: inverse-square falloff times
// the window (1 - (d/range)^4)^2, so it reaches nothing at range.
struct PointLight {
  glm::vec3 color{1.0f};         // linear RGB
  float intensity = 1000000.0f;  // lumens
  float range = 20.0f;           // metres
  float radius = 0.0f;           // metres; kept for settings, shading treats every light as a point
};

// Light reaching every surface from everywhere, so faces turned from every
// light are not black. Brightness in cd/m^2 before exposure.
struct AmbientLight {
  glm::vec3 color{1.0f};
  float brightness = 80.0f;
};

// Point lights beyond this many (nearest to the camera first) are left out of a frame.
inline constexpr int MAX_POINT_LIGHTS = 64;
inline constexpr int MAX_DIRECTIONAL_LIGHTS = 4;

// An isotropic emitter of `lumens` has an intensity of lumens / 4 pi candela.
inline float point_light_candela(float lumens) { return lumens / (4.0f * glm::pi<float>()); }

}  // namespace eng
