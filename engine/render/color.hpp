// sRGB transfer functions and IEEE half floats, shared by materials, image
// uploads and screenshots.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace eng {

float srgb_to_linear(float channel);
float linear_to_srgb(float channel);
// RGB converted, alpha kept.
glm::vec4 srgb_to_linear(glm::vec4 color);
glm::vec4 linear_to_srgb(glm::vec4 color);
// An sRGB colour given as 0-255 channels, in linear RGBA.
glm::vec4 srgb_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha = 1.0f);

// Round-to-nearest-even conversion; overflow gives infinity, NaN stays NaN.
std::uint16_t float_to_half(float value);
float half_to_float(std::uint16_t half);

}  // namespace eng
