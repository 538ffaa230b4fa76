// Fitting a label to a box narrower than the label: a smaller size down to a
// floor, then line breaks only between the label's parts, then an ellipsis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "eng/ui/font.hpp"

namespace eng {

// On a text node: the text is fitted to its box instead of wrapping at every
// space. A label wider than the box steps down in size (whole pixels) to
// `min_size`; still too wide, it breaks between its parts, which are parted by
// runs of two or more spaces (a lone "-", "|" or "/" between two such runs
// goes with them), and a part wider than the box breaks between its words,
// never after a number, so "116 pts" stays whole. A word wider than the box
// is cut with "…", and with more lines than `max_lines` the widest part is cut
// with "…" until the label fits. The node's Text stays as it is.
struct TextFit {
  float min_size = 0.0f;       // logical px; 0 or at least the size: the size stays
  std::uint8_t max_lines = 0;  // 0: as many as the parts need
  friend bool operator==(const TextFit&, const TextFit&) = default;
};

// How far a line may run over its box (px) and still count as fitting it, as
// the glyph layout allows.
inline constexpr float TEXT_SLACK = 0.01f;

// What a label becomes in a box: the size it is drawn at and its lines, joined
// by "\n"; `cut` when some of it gave way to "…".
struct FittedText {
  float size_px = 0.0f;
  std::string text;
  bool cut = false;
  friend bool operator==(const FittedText&, const FittedText&) = default;
};

// Fits `text`, at `size_px` and down to `min_size_px`, to `max_width` (px,
// the same scale). Text that fits comes back as it is, at its size. Among the
// broken forms the one with the fewest lines wins, at the largest size that
// keeps that count.
FittedText fit_text(FontStore& fonts, FontId font, float size_px, float min_size_px,
                    std::string_view text, float max_width, std::size_t max_lines = 0);

}  // namespace eng
