// The pieces menu screens are built from: the screen root, the panel, texts, the standard and
// the letter button, the mode picker and the loadout summary. Each spawns under a parent and
// holds no state; every button it makes is driven by navigate_menu.
#pragma once

#include <cstdint>
#include <string>

#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ui/color.hpp"
#include "eng/ui/style.hpp"
#include "eng/ui/text.hpp"
#include "eng/ui/text_fit.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "ui/menu_button.hpp"

namespace quillmere::ui {

// The mode picker's two texts, kept up to date by update_mode_label.
struct ModeLabel {};
struct ModeBlurb {};

// The style with its content centred both ways.
eng::Style centred(eng::Style style);
// Absolute, over the whole window.
eng::Style full_window();
// A full-window root, despawned with everything under it when `state` is left; its panel sits
// 48 px from the left edge, vertically centred.
eng::Entity screen_root(eng::Commands& cmd, AppState state);
// The centred column on the dark panel that every menu screen puts its content on.
eng::Entity menu_panel(eng::Commands& cmd, eng::Entity parent);
// A node `height` px high.
eng::Entity spacer(eng::Commands& cmd, eng::Entity parent, float height);
// Text in the default font; `style` places its node.
eng::Entity text_node(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                      eng::Color colour, eng::Style style = {});

// How far a label shrinks to fit its box before it breaks, as a share of its size.
inline constexpr float LABEL_FLOOR = 0.8f;
// The fit rule of a `size` px label: down to LABEL_FLOOR of its size, then broken between its
// parts; with `max_lines`, what still does not fit (a long loadout name) is cut with "…".
eng::TextFit label_fit(float size, std::uint8_t max_lines = 0);
// Text that fits its box by label_fit, its lines centred.
eng::Entity fitted_text_node(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                             eng::Color colour, std::uint8_t max_lines = 0, eng::Style style = {});

// Margins above and below only.
eng::UiRect vertical_margin(float top, float bottom);
// A node of the given size in px and margin.
eng::Style button_style(float width, float height, eng::UiRect margin);
// A button on `style` with its content centred: rounded, at rest, carrying its MenuButton.
eng::Entity button_node(eng::Commands& cmd, eng::Entity parent, MenuButton button, eng::Style style,
                        float radius);
// 380 x 58 with a 24 px label.
eng::Entity menu_button(eng::Commands& cmd, eng::Entity parent, std::string label,
                        MenuAction action, MenuArgument argument, std::uint8_t order);
// 58 x 44 with a one-character 24 px label.
eng::Entity letter_button(eng::Commands& cmd, eng::Entity parent, std::string character,
                          MenuAction action, MenuArgument argument, std::uint8_t order);
// The mode button (NextMode) and the rules under it, no wider than the button.
void mode_picker(eng::Commands& cmd, eng::Entity parent, std::uint8_t order);

// What the loadout summary shows, from the profile as it is when the screen is built.
struct LoadoutSummary {
  std::string header;
  // Of the way from this level to the next; 100 at the top level.
  float progress_percent = 0.0f;
  std::string loadout_line;
  std::string special_line;
};
LoadoutSummary loadout_summary_texts(const profile::Profile& profile);
// The summary button's width and its header's font size, logical px.
inline constexpr float SUMMARY_WIDTH = 380.0f;
inline constexpr float SUMMARY_HEADER_SIZE = 16.0f;
// The button that opens the Armory, summarising the level and the active loadout.
eng::Entity loadout_summary(eng::Commands& cmd, eng::Entity parent, const profile::Profile& profile,
                            std::uint8_t order);

}  // namespace quillmere::ui
