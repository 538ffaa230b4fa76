// UTF-8 decoding, font loading, line breaking, justification and the glyph atlas.
#include "eng/ui/text.hpp"

#include <gtest/gtest.h>

#include "ui_test_font.hpp"

namespace eng {
namespace {

// Checks text handling from raw bytes to placed glyphs: decoding, font loading, measuring,
// wrapping and justifying. Each malformed sequence in the decoding table becomes a single U+FFFD,
// and decoding resumes with the next character. The tests after it share a fixture that installs a
// real font first. They take expected widths from that font through width_of, while line heights
// are fixed numbers, 24 for size 20.
TEST(DecodeUtf8, DecodesValidAndReplacesMalformed) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<char32_t> expected;
  };
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\x80a"
  // would be read as one escape, not as a byte and a letter.
  const std::vector<Case> cases = {
      {"ascii", "Ab 1", {U'A', U'b', U' ', U'1'}},
      {"reforge_diamond", "\xE2\x97\x86", {0x25C6}},
      {"multiplication_sign",
       "\xC3\x97"
       "4",
       {0xD7, U'4'}},
      {"four_bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"stray_continuation",
       "\x80"
       "a",
       {0xFFFD, U'a'}},
      {"truncated_at_end", "a\xE2\x97", {U'a', 0xFFFD}},
      {"overlong_slash", "\xC0\xAF", {0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_utf8(c.bytes), c.expected);
  }
}

class TextWithFont : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts.set_default(test::dejavu_sans_bytes())); }
  float width_of(std::string_view s) { return measure_text(fonts, FontId{}, 20.0f, s, INFINITY).x; }
  FontStore fonts;
};

TEST_F(TextWithFont, RejectsBytesThatAreNotAFontAndKeepsTheDefault) {
  const auto loaded = fonts.load({1, 2, 3, 4});
  EXPECT_FALSE(loaded.font.has_value());
  EXPECT_FALSE(loaded.error.empty());
  EXPECT_FALSE(fonts.set_default({0, 0, 0}));
  // Measured after both failed loads, so it shows that neither disturbed the font installed in
  // SetUp.
  EXPECT_GT(width_of("abc"), 0.0f);
}

TEST_F(TextWithFont, ReforgeMarkAndTimesSignHaveGlyphs) {
  // Read before any glyph is requested from this fresh store, so that adding the two glyphs must
  // raise it.
  const std::uint64_t before = fonts.atlas().revision();
  for (char32_t cp : {char32_t{0x25C6}, char32_t{0xD7}}) {
    const AtlasGlyph& g = fonts.glyph(FontId{}, 24.0f, cp);
    EXPECT_GT(g.size.x, 0);
    EXPECT_GT(g.size.y, 0);
  }
  EXPECT_GT(fonts.atlas().revision(), before);
  const TextBlock block = layout_text(fonts, FontId{}, 24.0f,
                                      "\xE2\x97\x86\xC3\x97"
                                      "2",
                                      INFINITY, 0.0f, Justify::Left);
  // Six bytes make three characters, so the count follows code points and not bytes.
  EXPECT_EQ(block.glyphs.size(), 3u);
}

TEST_F(TextWithFont, LinesAreTwelveTenthsOfTheSizeAndEmptyTextIsOneLine) {
  EXPECT_FLOAT_EQ(measure_text(fonts, FontId{}, 20.0f, "Hg", INFINITY).y, 24.0f);
  EXPECT_FLOAT_EQ(measure_text(fonts, FontId{}, 20.0f, "a\nb\nc", INFINITY).y, 72.0f);
  const glm::vec2 empty = measure_text(fonts, FontId{}, 20.0f, "", INFINITY);
  EXPECT_FLOAT_EQ(empty.x, 0.0f);
  EXPECT_FLOAT_EQ(empty.y, 24.0f);
}

TEST_F(TextWithFont, WrapsAtWordBoundariesOnlyWhenNarrower) {
  const float one = width_of("alpha");
  const float two = width_of("alpha beta");
  const float all = width_of("alpha beta gamma");
  struct Case {
    float limit;
    float lines;
  };
  // The limits sit on either side of a measured width. One pixel more than "alpha beta" leaves
  // only "gamma" to wrap, one pixel less puts each word on its own line, and a limit narrower than
  // "alpha" still gives three lines.
  for (const Case c : {Case{INFINITY, 1}, Case{all, 1}, Case{two + 1.0f, 2}, Case{two - 1.0f, 3},
                       Case{one - 5.0f, 3}}) {
    SCOPED_TRACE(c.limit);
    const glm::vec2 size = measure_text(fonts, FontId{}, 20.0f, "alpha beta gamma", c.limit);
    EXPECT_FLOAT_EQ(size.y, c.lines * 24.0f);
  }
  // A single word never breaks; it overflows.
  EXPECT_FLOAT_EQ(measure_text(fonts, FontId{}, 20.0f, "alpha", 1.0f).x, one);
  // Width is that of the widest line, without the space at the break.
  EXPECT_NEAR(measure_text(fonts, FontId{}, 20.0f, "alpha beta gamma", two + 1.0f).x, two, 0.01f);
}

TEST_F(TextWithFont, JustifiesEachLineInTheBox) {
  const float wide = width_of("wide line");
  const float narrow = width_of("ab");
  // Finds the leftmost glyph of each line. Lines are 24 high at size 20, so a y below 24 means the
  // first one.
  const auto first_x_per_line = [&](Justify j) {
    const TextBlock b = layout_text(fonts, FontId{}, 20.0f, "wide line\nab", INFINITY, 200.0f, j);
    float top_min = 1e9f, bottom_min = 1e9f;
    for (const PlacedGlyph& g : b.glyphs) {
      float& m = g.position.y < 24.0f ? top_min : bottom_min;
      m = std::min(m, g.position.x);
    }
    return std::pair{top_min, bottom_min};
  };
  const auto [left_top, left_bottom] = first_x_per_line(Justify::Left);
  const auto [centre_top, centre_bottom] = first_x_per_line(Justify::Center);
  const auto [right_top, right_bottom] = first_x_per_line(Justify::Right);
  // Comparing with the left-justified positions cancels the gap before the first glyph. A line of
  // width w then moves by (200 - w) / 2 when centred and by 200 - w when set right.
  EXPECT_NEAR(centre_top - left_top, (200.0f - wide) / 2.0f, 1.0f);
  EXPECT_NEAR(centre_bottom - left_bottom, (200.0f - narrow) / 2.0f, 1.0f);
  EXPECT_NEAR(right_top - left_top, 200.0f - wide, 1.0f);
  EXPECT_NEAR(right_bottom - left_bottom, 200.0f - narrow, 1.0f);
}

}  // namespace
}  // namespace eng
