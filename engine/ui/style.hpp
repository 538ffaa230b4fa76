// Layout style of a UI node: the flexbox subset the screens use, with CSS
// meaning (border-box sizes, padding-box containing block for absolutes).
#pragma once

#include <cstdint>

namespace eng {

enum class ValKind : std::uint8_t { Auto, Px, Percent };

// A length: automatic, logical pixels (scaled to physical at layout time) or
// a percentage of the containing block.
struct Val {
  ValKind kind = ValKind::Auto;
  float value = 0.0f;

  bool is_auto() const { return kind == ValKind::Auto; }
  friend bool operator==(const Val&, const Val&) = default;
};

constexpr Val px(float v) { return Val{ValKind::Px, v}; }
constexpr Val percent(float v) { return Val{ValKind::Percent, v}; }

// Per-side lengths (margin, padding, border).
struct UiRect {
  Val left = px(0.0f);
  Val right = px(0.0f);
  Val top = px(0.0f);
  Val bottom = px(0.0f);

  static constexpr UiRect all(Val v) { return UiRect{v, v, v, v}; }
  static constexpr UiRect axes(Val horizontal, Val vertical) {
    return UiRect{horizontal, horizontal, vertical, vertical};
  }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

enum class PositionType : std::uint8_t { Relative, Absolute };
enum class FlexDirection : std::uint8_t { Row, Column };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap };
enum class JustifyContent : std::uint8_t { FlexStart, FlexEnd, Center, SpaceBetween };
enum class AlignItems : std::uint8_t { Stretch, FlexStart, FlexEnd, Center };
enum class Overflow : std::uint8_t { Visible, Clip };

// The node component: every UI entity carries one. Sizes are border-box.
struct Style {
  PositionType position_type = PositionType::Relative;
  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  JustifyContent justify_content = JustifyContent::FlexStart;
  AlignItems align_items = AlignItems::Stretch;
  float flex_grow = 0.0f;
  float flex_shrink = 1.0f;
  Val column_gap = px(0.0f);
  Val row_gap = px(0.0f);
  Val width;
  Val height;
  Val min_height;
  Val max_width;
  // Insets: placement of absolute nodes, offsets of relative ones.
  Val left;
  Val right;
  Val top;
  Val bottom;
  UiRect margin;
  UiRect padding;
  UiRect border;
  // Clips the subtree to this node's padding box on both axes.
  Overflow overflow = Overflow::Visible;

  friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace eng
