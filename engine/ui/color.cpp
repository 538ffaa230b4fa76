// The sRGB transfer function for UI colours.
#include "eng/ui/color.hpp"

#include <cmath>

namespace eng {

// Converts single colour channels between sRGB and linear light, with a straight segment near
// black and a power curve above it; a whole Color keeps its alpha unchanged.
float srgb_channel_to_linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_channel_to_srgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

glm::vec4 Color::to_linear() const {
  if (space == ColorSpace::Linear) return value;
  return {srgb_channel_to_linear(value.r), srgb_channel_to_linear(value.g),
          srgb_channel_to_linear(value.b), value.a};
}

}  // namespace eng
