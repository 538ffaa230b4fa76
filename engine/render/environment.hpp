// Image-based surroundings of the 3-D camera: a skybox drawn behind the scene
// and an environment light filtered from the same cube image.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "eng/asset/handle.hpp"
#include "eng/asset/image.hpp"

namespace eng {

// On the camera: the cube image fills every pixel no opaque geometry covers,
// at `brightness` cd/m^2 per unit texel value, scaled by the camera's exposure
// like lights are. Never fogged.
struct Skybox {
  Handle<Image> image;
  float brightness = 1000.0f;
};

// On the camera: light from the surroundings, filtered by the renderer from a
// cube image (diffuse irradiance and specular reflections by roughness). It
// replaces the uniform AmbientLight for lit materials while the image is ready.
struct EnvironmentMapLight {
  Handle<Image> image;
  float intensity = 1000.0f;  // cd/m^2 per unit texel value, before exposure
};

// Sizes of the filtered maps: small, as they are filtered again whenever the
// cube image changes and must stay cheap on software renderers.
inline constexpr std::uint32_t IRRADIANCE_MAP_SIZE = 32;
inline constexpr std::uint32_t SPECULAR_MAP_SIZE = 128;
inline constexpr std::uint32_t SPECULAR_MAP_MIPS = 6;  // perceptual roughness 0, 0.2, ... 1
inline constexpr std::uint32_t IRRADIANCE_SAMPLES = 64;
inline constexpr std::uint32_t SPECULAR_SAMPLES = 48;

// A cube face in the GL layout: the texel at face coordinates (u, v) in
// [-1, 1] (u along a row, v down the rows) looks along axis + u * s + v * t.
struct CubeFace {
  glm::vec3 axis;
  glm::vec3 s;
  glm::vec3 t;
};

// Faces in layer order +X, -X, +Y, -Y, +Z, -Z.
inline constexpr std::array<CubeFace, 6> CUBE_FACES{{
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
}};

// Unnormalised direction of the face point (u, v); face must be below 6.
glm::vec3 cube_face_direction(std::uint32_t face, glm::vec2 uv);
// Face coordinates of the centre of texel (column, row) on a face `size` texels wide.
glm::vec2 cube_texel_uv(std::uint32_t column, std::uint32_t row, std::uint32_t size);

// Perceptual roughness the specular map holds at `mip`.
float specular_mip_roughness(std::uint32_t mip);

}  // namespace eng
