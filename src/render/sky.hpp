// The procedural sky around the arena: the sun's direction, the radiance of a view direction
// (gradient, sun glow and disc, value-noise clouds) and the cube image filled from it once at
// start-up.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "eng/asset/image.hpp"

namespace quillmere::render {

inline constexpr std::uint32_t SKY_FACE_SIZE = 256;

// Yaw 0.85 rad about y applied after a pitch of -0.62 rad about x: the sun light's rotation.
glm::quat sun_rotation();
// Unit direction toward the sun: the opposite of the light's forward.
glm::vec3 sun_direction();

// Linear RGB radiance seen along the unit direction `view` with the sun along the unit `sun`.
glm::vec3 sky_color(glm::vec3 view, glm::vec3 sun);

// The lattice value of the cloud noise, 0..1, in wrapping 32-bit arithmetic.
float lattice_hash(std::int32_t i, std::int32_t j);

// Half-float bits by truncating the mantissa to 10 bits: magnitudes below 2^-14 become a signed
// zero, those of 65536 or more a signed infinity.
std::uint16_t half_by_truncation(float value);

// Direction of texel (column, row) of a sky face before normalising; faces in the order +X, -X,
// +Y, -Y, +Z, -Z.
glm::vec3 sky_texel_direction(std::uint32_t face, std::uint32_t column, std::uint32_t row);

// Six faces of SKY_FACE_SIZE squared RGBA16F texels (alpha 1), viewed as a cube, kept on the GPU
// only once uploaded.
eng::Image sky_cubemap();

}  // namespace quillmere::render
