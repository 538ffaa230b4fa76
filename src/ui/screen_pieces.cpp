// Screen pieces: node layouts, colours and the loadout summary's texts.
#include "ui/screen_pieces.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "eng/app/state.hpp"
#include "eng/ui/interaction.hpp"
#include "eng/ui/node.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/loadouts.hpp"
#include "profile/progression.hpp"
#include "ui/palette.hpp"

namespace quillmere::ui {
// Turns parents, sizes and a profile into the UI nodes that menu screens share. The pieces build
// on each other: screen_root gives the full-window node, menu_panel the column inside it, and
// text_node and button_node the parts from which labelled buttons, the mode picker and the loadout
// summary are put together. Styles are plain values, adjusted in a local copy and passed on. The
// mode picker's texts are spawned empty and tagged for a later update, while the loadout summary's
// texts are computed at spawn and do not follow later changes to the profile.
eng::Style centred(eng::Style style) {
  style.align_items = eng::AlignItems::Center;
  style.justify_content = eng::JustifyContent::Center;
  return style;
}

eng::UiRect vertical_margin(float top, float bottom) {
  eng::UiRect margin;
  margin.top = eng::px(top);
  margin.bottom = eng::px(bottom);
  return margin;
}

eng::Style full_window() {
  eng::Style style;
  style.position_type = eng::PositionType::Absolute;
  style.width = eng::percent(100.0f);
  style.height = eng::percent(100.0f);
  return style;
}

eng::Entity screen_root(eng::Commands& cmd, AppState state) {
  eng::Style style = full_window();
  style.flex_direction = eng::FlexDirection::Column;
  // In a column the main axis runs downwards, so FlexStart holds the panel at the left, inside the
  // padding, while the Center below acts on its height.
  style.align_items = eng::AlignItems::FlexStart;
  style.justify_content = eng::JustifyContent::Center;
  style.padding.left = eng::px(48.0f);
  return cmd.spawn(MenuRoot{}, eng::StateScoped<AppState>{state}, style);
}

eng::Entity menu_panel(eng::Commands& cmd, eng::Entity parent) {
  eng::Style style;
  style.flex_direction = eng::FlexDirection::Column;
  style.align_items = eng::AlignItems::Center;
  style.padding = eng::UiRect::all(eng::px(26.0f));
  return cmd.spawn_child(parent, style, eng::BorderRadius::all(eng::px(14.0f)),
                         eng::BackgroundColor{PANEL});
}

eng::Entity spacer(eng::Commands& cmd, eng::Entity parent, float height) {
  eng::Style style;
  style.height = eng::px(height);
  return cmd.spawn_child(parent, style);
}

eng::Entity text_node(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                      eng::Color colour, eng::Style style) {
  return cmd.spawn_child(parent, style, eng::Text{std::move(text)},
                         eng::TextFont{eng::FontId{}, size}, eng::TextColor{colour});
}

eng::TextFit label_fit(float size, std::uint8_t max_lines) {
  // A 24 px label may shrink to 24 * 0.8 = 19.2 px before it breaks; a max_lines of 0 sets no
  // limit on the lines.
  return eng::TextFit{size * LABEL_FLOOR, max_lines};
}

eng::Entity fitted_text_node(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                             eng::Color colour, std::uint8_t max_lines, eng::Style style) {
  const eng::Entity node = text_node(cmd, parent, std::move(text), size, colour, style);
  cmd.entity(node).insert(label_fit(size, max_lines), eng::TextLayout{eng::Justify::Center});
  return node;
}

eng::Style button_style(float width, float height, eng::UiRect margin) {
  eng::Style style;
  style.width = eng::px(width);
  style.height = eng::px(height);
  style.margin = margin;
  return style;
}

eng::Entity button_node(eng::Commands& cmd, eng::Entity parent, MenuButton button, eng::Style style,
                        float radius) {
  // The border takes its full width from the start, with a default colour, so showing a focus ring
  // by colour alone does not move the content. It replaces whatever border the caller's style had.
  style.border = eng::UiRect::all(eng::px(FOCUS_RING_WIDTH));
  return cmd.spawn_child(parent, centred(style), eng::Button{}, button,
                         eng::BorderRadius::all(eng::px(radius)), eng::BackgroundColor{BUTTON_IDLE},
                         eng::BorderColor{});
}

eng::Entity menu_button(eng::Commands& cmd, eng::Entity parent, std::string label,
                        MenuAction action, MenuArgument argument, std::uint8_t order) {
  const eng::Entity button =
      button_node(cmd, parent, MenuButton{action, argument, order},
                  button_style(380.0f, 58.0f, vertical_margin(5.0f, 5.0f)), 8.0f);
  // The label is a child of the button; the button itself is returned, so a caller that inserts
  // components reaches the node that carries the MenuButton.
  fitted_text_node(cmd, button, std::move(label), 24.0f, TEXT_BRIGHT);
  return button;
}

eng::Entity letter_button(eng::Commands& cmd, eng::Entity parent, std::string character,
                          MenuAction action, MenuArgument argument, std::uint8_t order) {
  const eng::Entity button =
      button_node(cmd, parent, MenuButton{action, argument, order},
                  button_style(58.0f, 44.0f, eng::UiRect::all(eng::px(2.0f))), 6.0f);
  // Plain text without a fit rule: a single character has nowhere to break.
  text_node(cmd, button, std::move(character), 24.0f, TEXT_BRIGHT);
  return button;
}

void mode_picker(eng::Commands& cmd, eng::Entity parent, std::uint8_t order) {
  constexpr float WIDTH = 380.0f;
  const eng::Entity button =
      button_node(cmd, parent, MenuButton{MenuAction::NextMode, {}, order},
                  button_style(WIDTH, 46.0f, vertical_margin(5.0f, 0.0f)), 8.0f);
  // The button shows no words until a system finds the ModeLabel tag and writes the text.
  cmd.entity(fitted_text_node(cmd, button, "", 21.0f, TEXT_BRIGHT)).insert(ModeLabel{});
  // A long blurb would widen whatever holds the picker, and the buttons beside it with it.
  eng::Style blurb;
  blurb.margin = vertical_margin(0.0f, 4.0f);
  blurb.max_width = eng::px(WIDTH);
  // A child of the parent, not of the button, so it follows the button in the parent's layout and
  // is no part of the clickable area. The 0 leaves the number of lines open, so long rules wrap
  // within WIDTH instead of being cut.
  cmd.entity(fitted_text_node(cmd, parent, "", 14.0f, TEXT_DIM, 0, blurb)).insert(ModeBlurb{});
}

LoadoutSummary loadout_summary_texts(const profile::Profile& profile) {
  const profile::SavedLoadout& active = profile::active_loadout(profile);
  const catalogue::LoadoutItems items = profile::active_loadout_items(profile, profile.active);
  const std::uint32_t level = profile::player_level(profile);
  const std::uint32_t points = profile::player_points(profile);
  LoadoutSummary summary;
  // The points part is left out entirely at zero points.
  summary.header = fmt::format("LOADOUTS & ARMORY   -   Level {} {}{}", level,
                               profile::reforge_mark(profile.reforges),
                               points > 0 ? fmt::format("   -   {} pts", points) : "");
  // The top level has no next threshold to measure against, so the bar is simply full.
  if (level >= profile::MAX_PLAYER_LEVEL) {
    summary.progress_percent = 100.0f;
  } else {
    const std::uint64_t from = profile::xp_for_level(level);
    const std::uint64_t to = profile::xp_for_level(level + 1);
    // With thresholds of 1000 and 1500 and 1200 xp, the bar stands at 200 / 500 * 100 = 40
    // percent. The casts come before the division to keep the fraction. As the thresholds are
    // unsigned, level must be the one that profile.xp has reached: a smaller xp would wrap round
    // to a huge difference.
    summary.progress_percent =
        static_cast<float>(profile.xp - from) / static_cast<float>(to - from) * 100.0f;
  }
  // The remainder keeps a stored index inside its table: in a table of four, index 5 would name
  // entry 1. The table must not be empty.
  summary.loadout_line =
      fmt::format("{}:  {}  |  {}", active.name,
                  catalogue::primary_def(items.primary % catalogue::PRIMARIES.size()).name,
                  catalogue::secondary_def(items.secondary % catalogue::SECONDARIES.size()).name);
  summary.special_line =
      std::string(catalogue::special_def(items.special % catalogue::SPECIALS.size()).name);
  return summary;
}

eng::Entity loadout_summary(eng::Commands& cmd, eng::Entity parent, const profile::Profile& profile,
                            std::uint8_t order) {
  const LoadoutSummary summary = loadout_summary_texts(profile);
  // The button is itself a column, so the header, the bar and the two lines stack inside its fixed
  // height.
  eng::Style column = button_style(SUMMARY_WIDTH, 104.0f, vertical_margin(5.0f, 5.0f));
  column.flex_direction = eng::FlexDirection::Column;
  const eng::Entity button =
      button_node(cmd, parent, MenuButton{MenuAction::OpenArmory, {}, order}, column, 8.0f);
  // Sized so a new player's header fits the button on one line at every UI scale; a longer one
  // (more points, Reforge marks) shrinks, then breaks between its parts.
  fitted_text_node(cmd, button, summary.header, SUMMARY_HEADER_SIZE, TEXT_BRIGHT);
  eng::Style track;
  track.width = eng::px(300.0f);
  track.height = eng::px(5.0f);
  track.margin = vertical_margin(4.0f, 4.0f);
  // Clips the square-cornered fill to its track.
  track.overflow = eng::Overflow::Clip;
  const eng::Entity bar =
      cmd.spawn_child(button, track, eng::BorderRadius::all(eng::px(3.0f)),
                      eng::BackgroundColor{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.6f)});
  eng::Style fill;
  // A share of the track's 300 px: 40 percent draws 120 px.
  fill.width = eng::percent(summary.progress_percent);
  fill.height = eng::percent(100.0f);
  cmd.spawn_child(bar, fill, eng::BackgroundColor{ACCENT});
  // One line at most, so a long loadout name is cut instead of pushing the other rows about in the
  // 104 px button. The header has no such limit.
  fitted_text_node(cmd, button, summary.loadout_line, 16.0f, TEXT_BRIGHT, 1);
  fitted_text_node(cmd, button, summary.special_line, 14.0f, TEXT_DIM, 1);
  return button;
}

}  // namespace quillmere::ui
