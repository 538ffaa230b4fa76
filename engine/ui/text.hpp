// Text nodes: content, font, colour, shadow and justification components, and
// the pure line breaking and glyph placement the layout and renderer share.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ui/color.hpp"
#include "eng/ui/font.hpp"

namespace eng {

// UTF-8; compared byte for byte. Lines break at "\n" and, when the node is
// narrower than the text, at spaces, or as its TextFit (text_fit.hpp) says.
struct Text {
  std::string value;
  friend bool operator==(const Text&, const Text&) = default;
};

struct TextFont {
  FontId font;
  float size = 20.0f;  // logical px, scaled like every px length
  friend bool operator==(const TextFont&, const TextFont&) = default;
};

struct TextColor {
  Color color = WHITE;
  friend bool operator==(const TextColor&, const TextColor&) = default;
};

struct TextShadow {
  Color color = Color::srgb(0.0f, 0.0f, 0.0f, 0.7f);
  glm::vec2 offset{1.5f, 1.5f};  // logical px
};

enum class Justify : std::uint8_t { Left, Center, Right };

struct TextLayout {
  Justify justify = Justify::Left;
  friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

// Line height as a multiple of the font size.
inline constexpr float LINE_HEIGHT = 1.2f;

// Decodes UTF-8; malformed sequences become U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

// One glyph quad relative to the text's content box, physical pixels.
struct PlacedGlyph {
  glm::vec2 position{0.0f};  // top-left of the bitmap
  glm::vec2 size{0.0f};
  glm::ivec2 atlas_pos{0};
};

struct TextBlock {
  glm::vec2 size{0.0f};  // widest line x number of lines x line height
  std::vector<PlacedGlyph> glyphs;
};

// Code points with their advances at one size: the costly half of text
// layout, kept while the text and size stay the same.
struct ShapedText {
  FontId font;
  float size_px = 0.0f;
  std::vector<char32_t> cps;
  std::vector<float> advance;  // plain advance of each code point
  std::vector<float> kern;     // kerning against the previous code point
};

ShapedText shape_text(FontStore& fonts, FontId font, float size_px, std::string_view text);
glm::vec2 measure_shaped(const ShapedText& shaped, float max_width);
TextBlock layout_shaped(FontStore& fonts, const ShapedText& shaped, float max_width,
                        float box_width, Justify justify);

// Breaks and measures text at size_px within max_width (infinite: only at
// "\n"). Empty text is zero wide and one line high. A word wider than the
// limit overflows its line.
glm::vec2 measure_text(FontStore& fonts, FontId font, float size_px, std::string_view text,
                       float max_width);

// measure_text plus glyph placement, each line justified within box_width.
TextBlock layout_text(FontStore& fonts, FontId font, float size_px, std::string_view text,
                      float max_width, float box_width, Justify justify);

// Glyph quads of a text node, kept by the layout pass for drawing.
struct TextLayoutInfo {
  std::vector<PlacedGlyph> glyphs;
  glm::vec2 size{0.0f};
  std::uint64_t font_generation = 0;
};

}  // namespace eng
