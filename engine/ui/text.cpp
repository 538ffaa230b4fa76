// UTF-8 decoding, greedy line breaking at spaces and "\n", and glyph
// placement with per-line justification.
#include "eng/ui/text.hpp"

#include <cmath>
#include <limits>

namespace eng {

// Bytes become code points, shaping looks up an advance and a kern for each, and line breaking
// sums these into lines that are measured or filled with glyphs. The arrays in ShapedText share
// one index, and a Line is a half-open range of it. Measuring and placement break lines through
// the same function, so the same max_width gives the same size. Measuring needs no FontStore, so
// one ShapedText can be measured at several widths without new lookups.
std::vector<char32_t> decode_utf8(std::string_view text) {
  constexpr char32_t REPLACEMENT = 0xFFFD;
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      out.push_back(REPLACEMENT);
      ++i;
      continue;
    }
    // A broken sequence is replaced once, lead byte and the continuation
    // bytes that came with it.
    std::size_t k = 1;
    // Stops at the first byte that is no continuation, which is then decoded afresh: E2 82 41
    // gives U+FFFD, then "A".
    while (k <= static_cast<std::size_t>(extra) && i + k < text.size() &&
           (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      ++k;
    }
    // Also rejects overlong forms and surrogates: C0 80 decodes to 0, below min 0x80, and becomes
    // one U+FFFD.
    if (k <= static_cast<std::size_t>(extra) || cp < min || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(REPLACEMENT);
      i += k;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

struct Line {
  std::size_t begin = 0, end = 0;
  float width = 0.0f;
};

// Leaves out the kern at a, since it pairs with a code point outside the span.
float span_width(const ShapedText& s, std::size_t a, std::size_t b) {
  float w = 0.0f;
  for (std::size_t k = a; k < b; ++k) w += s.advance[k] + (k > a ? s.kern[k] : 0.0f);
  return w;
}

void break_paragraph(const ShapedText& s, std::size_t begin, std::size_t end, float max_width,
                     std::vector<Line>& lines) {
  // Absorbs float rounding in the sums, so text exactly as wide as its limit does not wrap.
  constexpr float EPSILON = 1e-3f;
  Line line{begin, begin, 0.0f};
  bool has_word = false;
  std::size_t i = begin;
  while (i < end) {
    const std::size_t space_begin = i;
    while (i < end && s.cps[i] == U' ') ++i;
    const std::size_t word_begin = i;
    while (i < end && s.cps[i] != U' ') ++i;
    const float spaces = span_width(s, space_begin, word_begin);
    const float word = span_width(s, word_begin, i);
    // Kern between the last space and the word's first letter, which neither span_width call
    // counts.
    const float joint = (word_begin > space_begin && word_begin < i) ? s.kern[word_begin] : 0.0f;
    // With max_width 100, a line of 60, spaces 5 and a word of 40 make 105, so the line closes at
    // 60 and the word opens the next; the spaces belong to neither. Spaces ending a paragraph have
    // no word after them and stay in the width.
    if (has_word && word_begin < i && line.width + spaces + joint + word > max_width + EPSILON) {
      lines.push_back(line);
      line = Line{word_begin, i, word};
    } else {
      line.width += spaces + joint + word;
      line.end = i;
      has_word = has_word || word_begin < i;
    }
  }
  // Runs for an empty paragraph too, so a blank line keeps its height.
  lines.push_back(line);
}

float break_lines(const ShapedText& s, float max_width, std::vector<Line>& lines) {
  std::size_t begin = 0;
  // Goes one past the last index to close the final paragraph; "a\n" therefore gives two lines.
  for (std::size_t k = 0; k <= s.cps.size(); ++k) {
    if (k == s.cps.size() || s.cps[k] == U'\n') {
      break_paragraph(s, begin, k, max_width, lines);
      begin = k + 1;
    }
  }
  float widest = 0.0f;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  return widest;
}

}  // namespace

ShapedText shape_text(FontStore& fonts, FontId font, float size_px, std::string_view text) {
  ShapedText s;
  s.font = font;
  s.size_px = size_px;
  s.cps = decode_utf8(text);
  s.advance.resize(s.cps.size());
  s.kern.resize(s.cps.size(), 0.0f);
  for (std::size_t k = 0; k < s.cps.size(); ++k) {
    // A newline keeps zero advance and kern, so the indices stay aligned with cps.
    if (s.cps[k] == U'\n') continue;
    s.advance[k] = fonts.advance(font, size_px, 0, s.cps[k]);
    if (k > 0 && s.cps[k - 1] != U'\n') {
      s.kern[k] = fonts.advance(font, size_px, s.cps[k - 1], s.cps[k]) - s.advance[k];
    }
  }
  return s;
}

glm::vec2 measure_shaped(const ShapedText& shaped, float max_width) {
  std::vector<Line> lines;
  const float widest = break_lines(shaped, max_width, lines);
  return {widest, static_cast<float>(lines.size()) * shaped.size_px * LINE_HEIGHT};
}

TextBlock layout_shaped(FontStore& fonts, const ShapedText& s, float max_width, float box_width,
                        Justify justify) {
  std::vector<Line> lines;
  const float widest = break_lines(s, max_width, lines);
  const float line_height = s.size_px * LINE_HEIGHT;
  const FontMetrics m = fonts.metrics(s.font, s.size_px);
  // May be negative for tall fonts. At size 20 the line height is 24; ascent 16 and descent 4
  // leave 2 above, so the first baseline is 18.
  const float half_leading = (line_height - (m.ascent + m.descent)) / 2.0f;
  const float align = justify == Justify::Left ? 0.0f : justify == Justify::Center ? 0.5f : 1.0f;
  TextBlock block;
  block.size = {widest, static_cast<float>(lines.size()) * line_height};
  block.glyphs.reserve(s.cps.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    const float baseline =
        std::round(static_cast<float>(l) * line_height + half_leading + m.ascent);
    // The max keeps a line wider than the box starting at 0 instead of left of it.
    float pen = (std::max(box_width, line.width) - line.width) * align;
    for (std::size_t k = line.begin; k < line.end; ++k) {
      if (k > line.begin) pen += s.kern[k];
      const AtlasGlyph& g = fonts.glyph(s.font, s.size_px, s.cps[k]);
      if (g.size.x > 0) {
        // Only the placed position is rounded; pen stays fractional, so rounding errors do not add
        // up along the line.
        block.glyphs.push_back(PlacedGlyph{{std::round(pen + g.bearing.x), baseline + g.bearing.y},
                                           glm::vec2(g.size),
                                           g.atlas_pos});
      }
      pen += s.advance[k];
    }
  }
  return block;
}

glm::vec2 measure_text(FontStore& fonts, FontId font, float size_px, std::string_view text,
                       float max_width) {
  return measure_shaped(shape_text(fonts, font, size_px, text), max_width);
}

TextBlock layout_text(FontStore& fonts, FontId font, float size_px, std::string_view text,
                      float max_width, float box_width, Justify justify) {
  return layout_shaped(fonts, shape_text(fonts, font, size_px, text), max_width, box_width,
                       justify);
}

}  // namespace eng
