// Label fitting: shrinking to the floor, breaks only between parts and never
// inside a word or after a number, cuts with an ellipsis, and the layout
// pass drawing a fitted node within its box.
#include "eng/ui/text_fit.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/ui/layout_pass.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "eng/ui/ui_plugin.hpp"
#include "ui_test_font.hpp"

namespace eng {
namespace {

// Checks fit_text against real glyph widths and then the layout pass that applies it to a node.
// The table tests give fit_text a label, a size, a floor and a box, split the result with
// lines_of, and compare the size, the lines and the cut flag. breaks_only_between_words walks the
// original label alongside those lines to show that only separators went missing. Most boxes in
// the first table are measured from the font itself, so those cases follow its metrics. The last
// fixture sends a label through an App and compares the node with a direct fit_text call.
const std::string ELLIPSIS = "\xE2\x80\xA6";

// The loop runs one step past the last character so that the final line is pushed without a
// newline after it. The result has one line more than the text has newlines: empty text gives one
// empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t k = 0; k <= text.size(); ++k) {
    if (k == text.size() || text[k] == '\n') {
      lines.push_back(text.substr(begin, k - begin));
      begin = k + 1;
    }
  }
  return lines;
}

// Looks at one character after an optional sign, so "23", "+5" and "4th" count as numbers, while
// "x4", a lone "-" and an empty word do not.
bool is_number_word(const std::string& word) {
  std::size_t k = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  return k < word.size() && word[k] >= '0' && word[k] <= '9';
}

// The lines are the label in order with only spaces (and a lone mark between
// them) or a line break taken out at each break, and no break takes a number
// from the word after it.
::testing::AssertionResult breaks_only_between_words(const std::string& label,
                                                     const std::vector<std::string>& lines) {
  // Offset of the first label byte not yet accounted for. Each line must match right here, and at
  // the end it must equal the label's length.
  std::size_t at = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string& line = lines[l];
    if (label.compare(at, line.size(), line) != 0)
      return ::testing::AssertionFailure() << "line " << l << " \"" << line << "\" is not next";
    at += line.size();
    if (l + 1 == lines.size()) break;
    // A newline already in the label is consumed one at a time and skips the number rule below,
    // because the label itself asked for that break.
    if (at < label.size() && label[at] == '\n') {
      ++at;
      continue;
    }
    if (at >= label.size() || label[at] != ' ')
      return ::testing::AssertionFailure() << "line " << l << " ends inside a word";
    const std::size_t word = line.rfind(' ');
    // A number is tied to the next word by a single space only. "Distance 23 m" may not break
    // after 23, but "Level 55   -   320 pts" may break after 55, since a wider gap separates
    // parts.
    const bool single_space = at + 1 < label.size() && label[at + 1] != ' ';
    if (single_space && is_number_word(line.substr(word == std::string::npos ? 0 : word + 1)))
      return ::testing::AssertionFailure() << "line " << l << " parts a number from its unit";
    while (at < label.size() && label[at] == ' ') ++at;
    // A lone mark after the gap may have been dropped with the break. It is skipped only when the
    // next line does not start with it; otherwise it was kept and must match as text. In "Level 55
    // -   320 pts" the next line starts with 3, so the offset jumps over the dash to "320 pts".
    const std::size_t mark_end = label.find(' ', at);
    if (mark_end == at + 1 && std::string("-|/").find(label[at]) != std::string::npos &&
        lines[l + 1].compare(0, 1, label, at, 1) != 0) {
      at = mark_end;
      while (at < label.size() && label[at] == ' ') ++at;
    }
  }
  if (at != label.size()) return ::testing::AssertionFailure() << "text left over";
  return ::testing::AssertionSuccess();
}

class TextFitting : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so nothing is measured without the
  // font.
  void SetUp() override { ASSERT_TRUE(fonts.set_default(test::dejavu_sans_bytes())); }
  // The infinite limit turns wrapping off, which gives the natural width of a single line.
  float width(const std::string& s, float size) {
    return measure_text(fonts, FontId{}, size, s, INFINITY).x;
  }
  // Measures at the fitted size, not the requested one, since a shrunk label is narrower.
  float widest(const FittedText& f) {
    float w = 0.0f;
    for (const std::string& l : lines_of(f.text)) w = std::max(w, width(l, f.size_px));
    return w;
  }
  FontStore fonts;
};

TEST_F(TextFitting, LabelsTableOfBoxes) {
  const std::string header = "LOADOUTS & ARMORY   -   Level 20   -   116 pts";
  const std::string top_header = "LOADOUTS & ARMORY   -   Level 55   -   320 pts";
  const std::string hint =
      "[F / Middle Click] to call them out   |   Next life: Vanguard  [C] to change";
  const std::string status = "Light Machine Gun   Needs level 13";
  const std::string headline = "Champion 2   Long Rifle   31 m   Northeast Yard";
  const std::string detail = "Champion 2   Wasp x4   68 damage\nChampion 8   Ranger   37 damage";
  const std::string blurb = "KOs drop cores. Grab enemy cores to score, your own to deny.";
  struct Case {
    const char* name;
    std::string label;
    float size, floor, box;
    float want_size;                 // 0: anywhere from the floor to the size
    std::vector<std::string> lines;  // empty: not checked line by line
    std::size_t line_count;
  };
  // Widths scale roughly with size, which explains the wanted sizes. A box of 0.9 times the width
  // at 16 is too narrow for 15 (0.94) and wide enough for 14 (0.88). At 11 the same box refuses 10
  // (0.91) and takes 9 (0.82), still above the floor of 8.8.
  const std::vector<Case> cases = {
      {"fits as it is", "Practice vs Bots", 24, 19.2f, 380, 24, {"Practice vs Bots"}, 1},
      {"shrinks a whole pixel at a time",
       header,
       16,
       12.8f,
       0.9f * width(header, 16),
       14,
       {header},
       1},
      {"shrinks no further than it must",
       status,
       11,
       8.8f,
       0.9f * width(status, 11),
       9,
       {status},
       1},
      {"breaks between parts at its own size",
       top_header,
       16,
       12.8f,
       width("LOADOUTS & ARMORY   -   Level 55", 16) + 1,
       16,
       {"LOADOUTS & ARMORY   -   Level 55", "320 pts"},
       2},
      {"drops the mark at the break",
       status,
       11,
       8.8f,
       width("Light Machine Gun", 11) + 1,
       11,
       {"Light Machine Gun", "Needs level 13"},
       2},
      {"breaks at the widest separator that fits",
       hint,
       15,
       12,
       std::max(width("[F / Middle Click] to call them out", 15),
                width("Next life: Vanguard  [C] to change", 15)) +
           1,
       15,
       {"[F / Middle Click] to call them out", "Next life: Vanguard  [C] to change"},
       2},
      {"keeps a place name whole",
       headline,
       24,
       19.2f,
       width("Champion 2   Long Rifle   31 m", 24) + 1,
       24,
       {"Champion 2   Long Rifle   31 m", "Northeast Yard"},
       2},
      {"keeps a number with its unit",
       "Distance 23 m",
       20,
       20,
       width("Distance 23", 20) + 1,
       20,
       {"Distance", "23 m"},
       2},
      {"shrinks every line alike",
       detail,
       16,
       12.8f,
       width("Champion 2   Wasp x4   68 damage", 16) - 4,
       0,
       {"Champion 2   Wasp x4   68 damage", "Champion 8   Ranger   37 damage"},
       2},
      {"a sentence breaks between words", blurb, 14, 11.2f, 200, 0, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FittedText f = fit_text(fonts, FontId{}, c.size, c.floor, c.label, c.box);
    const std::vector<std::string> lines = lines_of(f.text);
    if (c.want_size > 0) {
      EXPECT_FLOAT_EQ(f.size_px, c.want_size);
    } else {
      // Cases without an exact size must still have shrunk. The two-line detail misses its box by
      // 4 pixels, so it has to end below 16 but not below 12.8.
      EXPECT_LT(f.size_px, c.size);
      EXPECT_GE(f.size_px, c.floor);
    }
    if (!c.lines.empty()) {
      EXPECT_EQ(lines, c.lines);
    }
    EXPECT_EQ(lines.size(), c.line_count);
    EXPECT_FALSE(f.cut);
    EXPECT_LE(widest(f), c.box + 0.01f);
    EXPECT_TRUE(breaks_only_between_words(c.label, lines));
  }
}

TEST_F(TextFitting, WhatCannotFitIsCutWithAnEllipsis) {
  std::string name;
  while (name.size() < 500) name += "Midnight Harbour Raiders of the Eastern Stairs ";
  // Eleven copies of the 47-character phrase make 517 characters, trimmed to 500, so the name may
  // end in the middle of a word.
  name.resize(500);
  const std::string word(60, 'W');
  struct Case {
    const char* name;
    std::string label;
    float size, floor, box;
    std::size_t max_lines;
    std::string starts, ends;
    std::size_t line_count;
  };
  // The expected endings show where the cut falls: in the widest part, with its neighbours kept.
  // The two-line hint keeps its first line whole and "[C] to change" after the shortened name.
  const std::vector<Case> cases = {
      {"a word wider than the box", word, 20, 16, 200, 0, "WWW", ELLIPSIS, 1},
      {"a name in a one-line row keeps the rest", "Loadout: " + name + "   >", 20, 16, 320, 1,
       "Loadout: Midnight", ELLIPSIS + "   >", 1},
      {"a name without spaces", "Loadout: " + word + "   >", 20, 16, 320, 1, "Loadout: WWW",
       ELLIPSIS + "   >", 1},
      {"a name among other parts", name + ":  Spitfire  |  Splash Grenade", 16, 12.8f, 380, 1,
       "Midnight", ELLIPSIS + "  Spitfire  |  Splash Grenade", 1},
      {"the widest part of two lines",
       "[F / Middle Click] to call them out   |   Next life: " + name + "  [C] to change", 15, 12,
       524, 2, "[F / Middle Click] to call them out\nNext life: Midnight",
       ELLIPSIS + "  [C] to change", 2},
      {"a title", name, 28, 22.4f, 700, 1, "Midnight Harbour", ELLIPSIS, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FittedText f = fit_text(fonts, FontId{}, c.size, c.floor, c.label, c.box, c.max_lines);
    EXPECT_TRUE(f.cut);
    // Cutting is the last resort, so the size must already be down at the floor.
    EXPECT_FLOAT_EQ(f.size_px, c.floor);
    EXPECT_EQ(f.text.rfind(c.starts, 0), 0u) << f.text;
    // Stops the test before the subtraction below, which is unsigned and would wrap round for a
    // text shorter than the ending.
    ASSERT_GE(f.text.size(), c.ends.size());
    EXPECT_EQ(f.text.substr(f.text.size() - c.ends.size()), c.ends) << f.text;
    EXPECT_EQ(lines_of(f.text).size(), c.line_count);
    EXPECT_LE(widest(f), c.box + 0.01f);
    // Cut as little as fits: one more code point would not.
    EXPECT_GT(widest(f), c.box - 2.0f * c.floor);
  }
}

TEST_F(TextFitting, NoWidthOrNoTextLeavesTheLabelAlone) {
  for (const std::string& label : {std::string(), std::string("a b\nc")}) {
    // The result holds size, text and cut flag but not the box, so a NaN box can still be compared
    // for equality with the infinite one.
    const FittedText unbounded = fit_text(fonts, FontId{}, 20, 10, label, INFINITY);
    EXPECT_EQ(unbounded, (FittedText{20.0f, label, false}));
    EXPECT_EQ(fit_text(fonts, FontId{}, 20, 10, label, NAN), unbounded);
  }
  EXPECT_EQ(fit_text(fonts, FontId{}, 20, 10, "", 0.0f), (FittedText{20.0f, "", false}));
  // No floor: the size stays and the label breaks.
  const FittedText kept = fit_text(fonts, FontId{}, 20, 0, "Needs level 13", 60);
  EXPECT_FLOAT_EQ(kept.size_px, 20.0f);
  EXPECT_GT(lines_of(kept.text).size(), 1u);
}

class FittedNode : public ::testing::Test {
 protected:
  // The plugin goes in first because the font store is then fetched from the world. The check is
  // EXPECT because a fatal gtest assertion cannot be used in a constructor.
  FittedNode() {
    app.add_plugin(UiPlugin{});
    world().insert_resource(UiSurface{{1280.0f, 720.0f}, 1.0f});
    EXPECT_TRUE(world().resource_mut<FontStore>()->set_default(test::dejavu_sans_bytes()));
  }
  World& world() { return app.world(); }
  App app;
};

TEST_F(FittedNode, IsDrawnWithinItsBoxAtTheFittedSize) {
  Style column;
  column.width = px(200.0f);
  column.flex_direction = FlexDirection::Column;
  column.align_items = AlignItems::Center;
  const Entity root = world().spawn(column);
  const std::string label = "Light Machine Gun   Needs level 13";
  const Entity text = world().spawn(Style{}, Text{label}, TextFont{FontId{}, 15.0f},
                                    TextFit{12.0f, 0}, TextLayout{Justify::Center});
  world().add_child(root, text);
  app.update();
  // Computed from the same label, size, floor and width as the node, so no fitted size has to be
  // written down here.
  const FittedText expected =
      fit_text(*world().resource_mut<FontStore>(), FontId{}, 15.0f, 12.0f, label, 200.0f);
  // The height check below multiplies by two lines, so it means nothing unless the label really
  // breaks in two.
  ASSERT_EQ(lines_of(expected.text).size(), 2u);
  const ComputedNode& node = *world().get<ComputedNode>(text);
  EXPECT_FLOAT_EQ(node.size.x, 200.0f);
  EXPECT_FLOAT_EQ(node.size.y, 2.0f * expected.size_px * LINE_HEIGHT);
  const TextLayoutInfo& info = *world().get<TextLayoutInfo>(text);
  // One pixel of slack on each side, as a glyph's bitmap can reach slightly past its advance box.
  for (const PlacedGlyph& g : info.glyphs) {
    EXPECT_GE(g.position.x, -1.0f);
    EXPECT_LE(g.position.x + g.size.x, 201.0f);
  }

  // Without the rule the same node wraps at spaces; a changed rule is laid out again.
  world().remove<TextFit>(text);
  app.update();
  EXPECT_FLOAT_EQ(world().get<ComputedNode>(text)->size.y, 2.0f * 15.0f * LINE_HEIGHT);
  world().insert(text, TextFit{10.0f, 0});
  app.update();
  // Tells the new rule from the previous frame: two lines left at 15 would be 30 times
  // LINE_HEIGHT, over the limit of 24 times.
  EXPECT_LT(world().get<ComputedNode>(text)->size.y, 2.0f * 12.0f * LINE_HEIGHT);
}

}  // namespace
}  // namespace eng
