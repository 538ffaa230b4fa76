// sRGB transfer functions and half-float conversion.
#include "eng/render/color.hpp"

#include <bit>
#include <cmath>

namespace eng {

// Dark values use a straight segment and the rest a power curve. The cut-offs match across
// directions: 0.04045 / 12.92 is about 0.0031308, where linear_to_srgb switches. Negative input
// takes the straight branch, so pow never gets a negative base.
float srgb_to_linear(float c) {
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float c) {
  if (c <= 0.0031308f) return c * 12.92f;
  return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

glm::vec4 srgb_to_linear(glm::vec4 c) {
  return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a};
}

glm::vec4 linear_to_srgb(glm::vec4 c) {
  return {linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b), c.a};
}

glm::vec4 srgb_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha) {
  return srgb_to_linear(glm::vec4(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, alpha));
}

std::uint16_t float_to_half(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = (bits >> 16) & 0x8000u;
  const std::uint32_t exponent = (bits >> 23) & 0xffu;
  std::uint32_t mantissa = bits & 0x7fffffu;
  if (exponent == 0xffu) {  // infinity or NaN (keep a mantissa bit so NaN stays NaN)
    return static_cast<std::uint16_t>(sign | 0x7c00u | (mantissa != 0 ? 0x200u : 0u));
  }
  // Moves the exponent from bias 127 to bias 15: 1.0f has exponent 127 and gets e = 15, a normal
  // half.
  const int e = int(exponent) - 127 + 15;
  if (e >= 31) return static_cast<std::uint16_t>(sign | 0x7c00u);
  if (e <= 0) {  // subnormal half, or zero
    if (e < -10) return static_cast<std::uint16_t>(sign);
    mantissa |= 0x800000u;
    // The implicit leading one is now explicit in the mantissa, so e = 0 shifts by 14 rather than
    // 13. At e = -10 the shift is 24 and half_m starts at 0: exactly 2^-25 ties to even and gives
    // zero, while anything larger rounds up to the smallest subnormal.
    const int shift = 14 - e;
    std::uint32_t half_m = mantissa >> shift;
    const std::uint32_t rest = mantissa & ((1u << shift) - 1u);
    const std::uint32_t halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (half_m & 1u))) ++half_m;
    return static_cast<std::uint16_t>(sign | half_m);
  }
  std::uint32_t half = sign | (std::uint32_t(e) << 10) | (mantissa >> 13);
  const std::uint32_t rest = mantissa & 0x1fffu;
  // A carry out of the mantissa correctly bumps the exponent (up to infinity).
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;
  return static_cast<std::uint16_t>(half);
}

float half_to_float(std::uint16_t half) {
  const std::uint32_t sign = std::uint32_t(half & 0x8000u) << 16;
  const std::uint32_t exponent = (half >> 10) & 0x1fu;
  const std::uint32_t mantissa = half & 0x3ffu;
  if (exponent == 0) {
    // Covers zero and subnormals, which have no implicit one: 0x0001 is 2^-24. Negating afterwards
    // keeps the sign of zero, so 0x8000 gives -0.0f.
    const float magnitude = std::ldexp(float(mantissa), -24);
    return sign ? -magnitude : magnitude;
  }
  if (exponent == 31) return std::bit_cast<float>(sign | 0x7f800000u | (mantissa << 13));
  return std::bit_cast<float>(sign | ((exponent - 15 + 127) << 23) | (mantissa << 13));
}

}  // namespace eng
