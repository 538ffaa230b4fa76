// UI colours with their colour space, so sRGB design values and linear
// values both reach the renderer as linear RGBA.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace eng {

enum class ColorSpace : std::uint8_t { Srgb, Linear };

struct Color {
  glm::vec4 value{0.0f};  // RGB in `space`, alpha straight
  ColorSpace space = ColorSpace::Srgb;

  static constexpr Color srgb(float r, float g, float b, float a = 1.0f) {
    return Color{{r, g, b, a}, ColorSpace::Srgb};
  }
  static constexpr Color linear(float r, float g, float b, float a = 1.0f) {
    return Color{{r, g, b, a}, ColorSpace::Linear};
  }
  // Team colours and the like arrive as bytes.
  static constexpr Color srgb_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float a = 1.0f) {
    return srgb(r / 255.0f, g / 255.0f, b / 255.0f, a);
  }
  Color with_alpha(float a) const { return Color{{value.r, value.g, value.b, a}, space}; }
  glm::vec4 to_linear() const;

  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color TRANSPARENT = Color::srgb(0.0f, 0.0f, 0.0f, 0.0f);
inline constexpr Color WHITE = Color::srgb(1.0f, 1.0f, 1.0f, 1.0f);
inline constexpr Color BLACK = Color::srgb(0.0f, 0.0f, 0.0f, 1.0f);

float srgb_channel_to_linear(float c);
float linear_channel_to_srgb(float c);

}  // namespace eng
