// Flexbox solver against hand-computed CSS results.
#include "eng/ui/layout.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace {

// Leaf text stand-in: every character is 10 px wide, lines are 20 px high,
// and lines break at spaces when wider than the limit.
class FakeText final : public LayoutMeasure {
 public:
  // Indexed by node id, so it must stay in step with the tree's nodes. Nodes that are not text
  // hold an empty string.
  std::vector<std::string> texts;
  // Breaks greedily. For "aaaa bbbb cccc" at width 100 the first two words take 40 + 10 + 40 = 90,
  // and the third would make 140, so it starts a second line. The result is 90 by 40: the widest
  // line, not the limit.
  glm::vec2 measure(std::uint32_t node, float max_width) override {
    const std::string& text = texts.at(node);
    float widest = 0.0f;
    float line = 0.0f;
    int lines = 1;
    std::size_t start = 0;
    // The `<=` gives an empty text one pass with a zero-width word. After the last word, start is
    // size + 1 and the loop ends.
    while (start <= text.size()) {
      std::size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      const float word = 10.0f * static_cast<float>(end - start);
      // Requiring a started line lets a word wider than the limit stand on its own line, without
      // counting an empty line before it.
      if (line > 0.0f && line + 10.0f + word > max_width) {
        widest = std::max(widest, line);
        line = word;
        ++lines;
      } else {
        line += (line > 0.0f ? 10.0f : 0.0f) + word;
      }
      start = end + 1;
    }
    // The last line is never closed inside the loop, so it has to be compared here.
    widest = std::max(widest, line);
    return {widest, 20.0f * static_cast<float>(lines)};
  }
};

// Builds the tree and its texts side by side. A node's id is its position in both lists, and also
// the number the expected tables use.
struct Builder {
  LayoutTree tree;
  FakeText text;
  // The parent must already have been added, because its id is used as an index. Leaving it out
  // makes the node a root. Children keep the order in which they are added, and a non-empty leaf
  // marks the node as measured text.
  std::uint32_t add(Style style, std::uint32_t parent = UINT32_MAX, std::string leaf = {}) {
    const auto id = static_cast<std::uint32_t>(tree.nodes.size());
    // The emptiness of the leaf is read here, before the next line moves the string away.
    tree.nodes.push_back(LayoutNode{style, {}, !leaf.empty()});
    text.texts.push_back(std::move(leaf));
    if (parent == UINT32_MAX) {
      tree.roots.push_back(id);
    } else {
      tree.nodes[parent].children.push_back(id);
    }
    return id;
  }
};

Style sized(float w, float h) {
  Style s;
  s.width = px(w);
  s.height = px(h);
  return s;
}
Style abs_sized(float w, float h) {
  Style s = sized(w, h);
  s.position_type = PositionType::Absolute;
  return s;
}

struct Expect {
  std::uint32_t node;
  LayoutBox box;  // relative to the parent's border box
};

// The expected list names just the nodes a case is about; boxes that are not listed go unchecked.
struct Case {
  const char* name;
  std::function<void(Builder&)> build;
  std::vector<Expect> expected;
  float px_scale = 1.0f;
};

const std::vector<Case>& cases() {
  // Built once, on the first call. In each case the root is node 0 and the numbers follow the
  // order of the add calls.
  static const std::vector<Case> table = {
      {"row_stretches_auto_height_keeps_definite",
       [](Builder& b) {
         const auto root = b.add(abs_sized(400, 100));
         b.add(sized(100, 50), root);
         // With no height set, this item is stretched to the root's 100, while its sibling keeps
         // its definite 50.
         Style s;
         s.width = px(50);
         b.add(s, root);
       },
       {{1, {{0, 0}, {100, 50}}}, {2, {{100, 0}, {50, 100}}}}},
      {"column_centred_both_axes",
       [](Builder& b) {
         // The items are 50 + 50 = 100 high in 300, which leaves 100 above them. Each is centred
         // by its own width: (400 - 100) / 2 = 150 and (400 - 200) / 2 = 100.
         Style r = abs_sized(400, 300);
         r.flex_direction = FlexDirection::Column;
         r.align_items = AlignItems::Center;
         r.justify_content = JustifyContent::Center;
         const auto root = b.add(r);
         b.add(sized(100, 50), root);
         b.add(sized(200, 50), root);
       },
       {{1, {{150, 100}, {100, 50}}}, {2, {{100, 150}, {200, 50}}}}},
      {"space_between_and_row_align_centre",
       [](Builder& b) {
         // The items use 150 of the 300 px, and the rest is split into two gaps of 75, so the
         // second starts at 50 + 75 = 125. Being 20 high, it sits at (50 - 20) / 2 = 15.
         Style r = abs_sized(300, 50);
         r.justify_content = JustifyContent::SpaceBetween;
         r.align_items = AlignItems::Center;
         const auto root = b.add(r);
         b.add(sized(50, 50), root);
         b.add(sized(50, 20), root);
         b.add(sized(50, 50), root);
       },
       {{1, {{0, 0}, {50, 50}}}, {2, {{125, 15}, {50, 20}}}, {3, {{250, 0}, {50, 50}}}}},
      {"column_gap_between_items",
       [](Builder& b) {
         Style r = abs_sized(300, 50);
         r.column_gap = px(10);
         const auto root = b.add(r);
         for (int i = 0; i < 3; ++i) b.add(sized(50, 50), root);
       },
       {{2, {{60, 0}, {50, 50}}}, {3, {{120, 0}, {50, 50}}}}},
      {"wrap_breaks_lines_and_sizes_auto_height",
       [](Builder& b) {
         // Two items and the gap take 80 + 10 + 80 = 170 of 200; a third would need 260 and wraps.
         // The auto height is two lines of 30, as a column gap adds nothing between lines.
         Style r;
         r.position_type = PositionType::Absolute;
         r.width = px(200);
         r.flex_wrap = FlexWrap::Wrap;
         r.column_gap = px(10);
         r.align_items = AlignItems::FlexStart;
         const auto root = b.add(r);
         for (int i = 0; i < 3; ++i) b.add(sized(80, 30), root);
       },
       {{0, {{0, 0}, {200, 60}}}, {2, {{90, 0}, {80, 30}}}, {3, {{0, 30}, {80, 30}}}}},
      {"absolute_percent_against_padding_box",
       [](Builder& b) {
         // The base for the percentages is the box inside the border, 180x80, with the padding
         // still in it. Half of 180 is 90 and a quarter of 80 is 20. The left inset is 10% of 180,
         // 18, plus the border's 10, which gives 28.
         Style r = abs_sized(200, 100);
         r.border = UiRect::all(px(10));
         r.padding = UiRect::all(px(5));
         const auto root = b.add(r);
         Style c;
         c.position_type = PositionType::Absolute;
         c.width = percent(50);
         c.height = percent(25);
         c.left = percent(10);
         c.top = px(0);
         b.add(c, root);
       },
       {{1, {{28, 10}, {90, 20}}}}},
      {"in_flow_percent_against_content_box",
       [](Builder& b) {
         // For an item in the flow the padding is taken off first, so the base is 180x80 and the
         // item starts at (10, 10).
         Style r = abs_sized(200, 100);
         r.padding = UiRect::all(px(10));
         const auto root = b.add(r);
         Style c;
         c.width = percent(50);
         c.height = percent(50);
         b.add(c, root);
       },
       {{1, {{10, 10}, {90, 40}}}}},
      {"absolute_right_bottom_insets",
       [](Builder& b) {
         const auto root = b.add(abs_sized(300, 200));
         // Far insets place the box from the opposite edge: 300 - 10 - 50 = 240 and 200 - 20 - 40
         // = 140.
         Style c = abs_sized(50, 40);
         c.right = px(10);
         c.bottom = px(20);
         b.add(c, root);
       },
       {{1, {{240, 140}, {50, 40}}}}},
      {"absolute_auto_insets_sit_at_padding_box_start",
       [](Builder& b) {
         Style r = abs_sized(300, 200);
         r.border = UiRect::all(px(3));
         r.padding = UiRect::all(px(7));
         const auto root = b.add(r);
         b.add(abs_sized(20, 20), root);
       },
       {{1, {{3, 3}, {20, 20}}}}},
      {"negative_margins_centre_a_marker",
       [](Builder& b) {
         const auto root = b.add(abs_sized(300, 200));
         Style c = abs_sized(50, 50);
         c.left = px(100);
         c.top = percent(50);
         // The first and third values are the left and top margins. Each pulls the 50 px box back
         // by half its size, so its centre lands on (100, 100) and its corner on (75, 75).
         c.margin = UiRect{px(-25), px(0), px(-25), px(0)};
         b.add(c, root);
       },
       {{1, {{75, 75}, {50, 50}}}}},
      {"borders_and_padding_take_space",
       [](Builder& b) {
         // Border and padding take 5 + 5 on each side, so the stretched item is 100 - 20 = 80 wide
         // and starts at (10, 10).
         Style r = abs_sized(100, 100);
         r.flex_direction = FlexDirection::Column;
         r.border = UiRect::all(px(5));
         r.padding = UiRect::all(px(5));
         const auto root = b.add(r);
         Style c;
         c.height = px(10);
         b.add(c, root);
       },
       {{1, {{10, 10}, {80, 10}}}}},
      {"flex_grow_takes_the_rest",
       [](Builder& b) {
         // The gap is taken out before growing: 300 - 100 - 20 = 180 is left for the second item.
         Style r = abs_sized(300, 40);
         r.column_gap = px(20);
         const auto root = b.add(r);
         b.add(sized(100, 40), root);
         Style g;
         g.flex_grow = 1.0f;
         b.add(g, root);
       },
       {{2, {{120, 0}, {180, 40}}}}},
      {"min_height_and_max_width_percent",
       [](Builder& b) {
         Style r = abs_sized(400, 300);
         r.flex_direction = FlexDirection::Column;
         r.align_items = AlignItems::FlexStart;
         const auto root = b.add(r);
         // The item has no content. Its automatic height of 0 is raised to the minimum of 40, and
         // its full width of 400 is capped at 70%, which is 280.
         Style c;
         c.min_height = px(40);
         c.width = percent(100);
         c.max_width = percent(70);
         b.add(c, root);
       },
       {{1, {{0, 0}, {280, 40}}}}},
      {"fill_above_100_overflows_below_0_is_empty",
       [](Builder& b) {
         Style r = abs_sized(100, 10);
         r.overflow = Overflow::Clip;
         const auto track = b.add(r);
         Style over;
         over.width = percent(150);
         over.height = percent(100);
         // The first bar must keep its 150 px; if it could shrink, it would be fitted back into
         // the track.
         over.flex_shrink = 0.0f;
         b.add(over, track);
         Style under;
         // A negative percentage counts as zero width. The item still gets a place, right after
         // the overflowing one at x = 150.
         under.width = percent(-20);
         under.height = percent(100);
         b.add(under, track);
       },
       {{1, {{0, 0}, {150, 10}}}, {2, {{150, 0}, {0, 10}}}}},
      {"text_stretched_in_column_wraps_at_container_width",
       [](Builder& b) {
         // Stretched text takes the full container width of 100 although its widest line is only
         // 90, and it wraps to two lines at that width.
         Style r = abs_sized(100, 200);
         r.flex_direction = FlexDirection::Column;
         const auto root = b.add(r);
         b.add(Style{}, root, "aaaa bbbb cccc");
       },
       {{1, {{0, 0}, {100, 40}}}}},
      {"text_align_start_gets_fit_content_width",
       [](Builder& b) {
         // Unstretched text takes the smaller of its one-line width and the space there is. The
         // first would need 140 and gets 100 with two lines; the second needs only 50 and stays on
         // one.
         Style r = abs_sized(100, 200);
         r.flex_direction = FlexDirection::Column;
         r.align_items = AlignItems::FlexStart;
         const auto root = b.add(r);
         b.add(Style{}, root, "aaaa bbbb cccc");
         b.add(Style{}, root, "dd ee");
       },
       {{1, {{0, 0}, {100, 40}}}, {2, {{0, 40}, {50, 20}}}}},
      {"text_in_row_shrinks_to_container_and_wraps",
       [](Builder& b) {
         // The text starts from its one-line width of 140 and shrinks to 100. Its height has to be
         // measured again at the shrunk width to come out as two lines.
         Style r = abs_sized(100, 100);
         r.align_items = AlignItems::FlexStart;
         const auto root = b.add(r);
         b.add(Style{}, root, "aaaa bbbb cccc");
       },
       {{1, {{0, 0}, {100, 40}}}}},
      {"auto_sized_container_wraps_its_text",
       [](Builder& b) {
         // The root's padding leaves 180 px. The first text needs 200 on one line, so its panel is
         // held to 180 and the text gets 170, exactly enough for 80 + 10 + 80; "cc" moves to a
         // second line. The second panel is 50 + 10 = 60 wide and sits at 10 + (180 - 60) / 2 =
         // 70, just below the first panel's 50.
         Style r = abs_sized(200, 100);
         r.flex_direction = FlexDirection::Column;
         r.align_items = AlignItems::Center;
         r.padding = UiRect::all(px(10));
         const auto root = b.add(r);
         Style panel;
         panel.padding = UiRect::all(px(5));
         const auto p = b.add(panel, root);
         b.add(Style{}, p, "aaaaaaaa bbbbbbbb cc");
         const auto q = b.add(panel, root);
         b.add(Style{}, q, "aa bb");
       },
       {{1, {{10, 10}, {180, 50}}},
        {2, {{5, 5}, {170, 40}}},
        {3, {{70, 60}, {60, 30}}},
        {4, {{5, 5}, {50, 20}}}}},
      {"relative_root_fills_viewport_width",
       [](Builder& b) {
         // A root that is not absolute takes the viewport's width of 800, while its height still
         // comes from its child.
         const auto root = b.add(Style{});
         b.add(sized(30, 30), root);
       },
       {{0, {{0, 0}, {800, 30}}}}},
      {"screen_root_centres_panel_vertically_from_the_left",
       [](Builder& b) {
         Style r;
         r.position_type = PositionType::Absolute;
         r.width = percent(100);
         r.height = percent(100);
         r.flex_direction = FlexDirection::Column;
         r.align_items = AlignItems::FlexStart;
         r.justify_content = JustifyContent::Center;
         // The first value is the left padding, so the panel starts at x = 48. Centring in the
         // full height gives (600 - 58) / 2 = 271.
         r.padding = UiRect{px(48), px(0), px(0), px(0)};
         const auto root = b.add(r);
         b.add(sized(380, 58), root);
       },
       {{0, {{0, 0}, {800, 600}}}, {1, {{48, 271}, {380, 58}}}}},
      {"px_lengths_scale_percentages_do_not",
       [](Builder& b) {
         // At scale 2 the root is 200 px wide and the margin 20, but 25% is taken of the scaled
         // width: 50, not 100.
         const auto root = b.add(abs_sized(100, 50));
         Style c;
         c.width = percent(25);
         c.margin.left = px(10);
         b.add(c, root);
       },
       {{0, {{0, 0}, {200, 100}}}, {1, {{20, 0}, {50, 100}}}},
       2.0f},
      {"relative_offsets_shift_without_moving_siblings",
       [](Builder& b) {
         const auto root = b.add(abs_sized(300, 100));
         Style c = sized(50, 50);
         // The offsets move the drawn box after the row is laid out, so the next item still starts
         // at 50 and not at 55.
         c.left = px(5);
         c.top = px(7);
         b.add(c, root);
         b.add(sized(50, 50), root);
       },
       {{1, {{5, 7}, {50, 50}}}, {2, {{50, 0}, {50, 50}}}}},
      // Measuring the first item's minimum lays out its forty children on top of the forty
      // siblings, which outgrows the solver's item list while the item is being read.
      {"shrinking_line_measures_a_large_item",
       [](Builder& b) {
         // The line holds 100 + 40 x 10 = 500 px in a 300 px root. The column cannot go below its
         // content's 100, so the forty clipped items absorb the 200 px, 5 each. They are nodes 42
         // to 81, because the column's children take 2 to 41, and the last starts at 100 + 39 x 5
         // = 295.
         const auto root = b.add(abs_sized(300, 100));
         Style column;
         column.flex_direction = FlexDirection::Column;
         const auto big = b.add(column, root);
         for (int i = 0; i < 40; ++i) b.add(sized(100, 1), big);
         Style clipped = sized(10, 10);
         clipped.overflow = Overflow::Clip;  // no automatic minimum: these take the shrinking
         for (int i = 0; i < 40; ++i) b.add(clipped, root);
       },
       {{1, {{0, 0}, {100, 100}}}, {42, {{100, 0}, {5, 10}}}, {81, {{295, 0}, {5, 10}}}}},
  };
  return table;
}

// Each case gets its own builder, so ids start at 0 again. The 800x600 viewport is what the
// full-size roots in the table are measured against.
TEST(SolveLayout, MatchesCssForEachCase) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Builder b;
    b.tree.viewport = {800, 600};
    b.tree.px_scale = c.px_scale;
    c.build(b);
    // The boxes come back indexed by node id. The builder's text has to outlive this call, since
    // the solver measures leaves through the pointer.
    const std::vector<LayoutBox> boxes = solve_layout(b.tree, &b.text);
    for (const Expect& e : c.expected) {
      // Nested inside the case's trace, so a failure names both the case and the node.
      SCOPED_TRACE(e.node);
      EXPECT_FLOAT_EQ(boxes.at(e.node).position.x, e.box.position.x);
      EXPECT_FLOAT_EQ(boxes.at(e.node).position.y, e.box.position.y);
      EXPECT_FLOAT_EQ(boxes.at(e.node).size.x, e.box.size.x);
      EXPECT_FLOAT_EQ(boxes.at(e.node).size.y, e.box.size.y);
    }
  }
}

}  // namespace
}  // namespace eng
