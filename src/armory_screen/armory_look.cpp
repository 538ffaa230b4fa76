// The Armory's shared node styles.
#include "armory_screen/armory_look.hpp"

#include <fmt/format.h>

#include <utility>

#include "eng/ui/interaction.hpp"
#include "eng/ui/node.hpp"
#include "ui/menu_button.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::armory_screen {

// The growth works along the parent's main axis, so this style suits a child of a row; in a column
// it would stretch the height and leave the width at 0.
eng::Style growing_panel() {
  eng::Style style;
  style.flex_grow = 1.0f;
  style.width = eng::px(0.0f);
  return style;
}

eng::Entity armory_panel(eng::Commands& cmd, eng::Entity parent, eng::Style style) {
  // Direction and padding are set over whatever the caller passed; its other fields, such as a
  // width or flex_grow, go through unchanged.
  style.flex_direction = eng::FlexDirection::Column;
  style.padding = eng::UiRect::all(eng::px(10.0f));
  return cmd.spawn_child(parent, style, eng::BorderRadius::all(eng::px(10.0f)),
                         eng::BackgroundColor{ui::PANEL});
}

eng::Entity armory_button(eng::Commands& cmd, eng::Entity parent, float width, float min_height,
                          armory::ArmoryAction kind, std::uint8_t value, FocusCounter& counter) {
  eng::Style style;
  style.width = eng::px(width);
  style.min_height = eng::px(min_height);
  style.margin = eng::UiRect::all(eng::px(2.0f));
  // The focus ring stands inside the padding, so the texts keep their place.
  style.border = eng::UiRect::all(eng::px(ui::FOCUS_RING_WIDTH));
  style.padding.left = eng::px(10.0f - ui::FOCUS_RING_WIDTH);
  style.padding.right = eng::px(10.0f - ui::FOCUS_RING_WIDTH);
  style.padding.top = eng::px(0.0f);
  style.padding.bottom = eng::px(0.0f);
  style.flex_direction = eng::FlexDirection::Column;
  style.align_items = eng::AlignItems::FlexStart;
  style.justify_content = eng::JustifyContent::Center;
  // The action travels as two bytes, kind first and value second; preview_focused casts them back
  // in the same order. What the value means depends on the kind: a row index, a slot index or a
  // page step.
  const ui::MenuButton button{
      ui::MenuAction::ArmoryCommand, {static_cast<std::uint8_t>(kind), value}, counter};
  // The caller's counter itself moves on, so once the last button is spawned it equals the number
  // of buttons.
  ++counter;
  return cmd.spawn_child(parent, style, eng::Button{}, button,
                         eng::BorderRadius::all(eng::px(6.0f)),
                         eng::BackgroundColor{ui::BUTTON_IDLE}, eng::BorderColor{});
}

eng::Entity fitted_text(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                        eng::Color colour, std::uint8_t max_lines) {
  const eng::Entity node = ui::text_node(cmd, parent, std::move(text), size, colour);
  cmd.entity(node).insert(ui::label_fit(size, max_lines));
  return node;
}

void spawn_pager(eng::Commands& cmd, eng::Entity parent, armory::ArmoryAction kind,
                 std::uint64_t page, std::uint64_t entries, std::uint64_t per_page,
                 FocusCounter& counter) {
  eng::Style style;
  style.align_items = eng::AlignItems::Center;
  const eng::Entity row = cmd.spawn_child(parent, style);
  // 255 is -1 as a byte, the same step read_armory_keys sends for the left shoulder.
  const eng::Entity previous = armory_button(cmd, row, 70.0f, 28.0f, kind, 255, counter);
  ui::text_node(cmd, previous, "< Prev", 14.0f, NEAR_WHITE);
  // Rounds up, so a part-filled page counts: 13 entries at 6 a page give 18 / 6 = 3, and 12 give
  // 17 / 6 = 2. `per_page` must not be 0. `page` counts from 0 and is not clamped here.
  const std::uint64_t pages = (entries + per_page - 1) / per_page;
  ui::text_node(cmd, row, fmt::format("  {} / {}  ", page + 1, pages), 14.0f, GREY);
  const eng::Entity next = armory_button(cmd, row, 70.0f, 28.0f, kind, 1, counter);
  ui::text_node(cmd, next, "Next >", 14.0f, NEAR_WHITE);
}

}  // namespace quillmere::armory_screen
