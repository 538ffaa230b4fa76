// The Armory's colours and the node styles its views share: the panel and the Armory button.
#pragma once

#include <cstdint>
#include <string>

#include "armory/armory_state.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ui/color.hpp"
#include "eng/ui/style.hpp"
#include "ui/palette.hpp"

namespace quillmere::armory_screen {

inline constexpr eng::Color NEAR_WHITE = ui::TEXT_BRIGHT;
inline constexpr eng::Color GREY = ui::TEXT_DIM;
inline constexpr eng::Color DIM_GREY = eng::Color::srgb(0.45f, 0.47f, 0.53f);
inline constexpr eng::Color GOLD = eng::Color::srgb(1.0f, 0.86f, 0.3f);
inline constexpr eng::Color TEAL = eng::Color::srgb(0.0f, 0.77f, 0.8f);
inline constexpr eng::Color ORANGE = ui::ACCENT;
inline constexpr eng::Color RED = eng::Color::srgb(1.0f, 0.4f, 0.3f);

// Every button a rebuild spawns takes the counter as its focus order, then advances it.
using FocusCounter = std::uint8_t;

// Takes the body's room left beside the other panels: from no width of its own, so that a
// wrapping row inside wraps at the panel's edge instead of widening the panel.
eng::Style growing_panel();
// A column with 10 px padding and rounded corners on the panel colour; `style` gives its size.
eng::Entity armory_panel(eng::Commands& cmd, eng::Entity parent, eng::Style style = {});
// A menu button of menu action 7 carrying (kind, value), `width` px wide and at least
// `min_height` px high, its texts (the caller's children) stacked from the left.
eng::Entity armory_button(eng::Commands& cmd, eng::Entity parent, float width, float min_height,
                          armory::ArmoryAction kind, std::uint8_t value, FocusCounter& counter);
// A text that fits its box by ui::label_fit, its lines stacked from the left like the rest of
// the Armory's texts.
eng::Entity fitted_text(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                        eng::Color colour, std::uint8_t max_lines = 0);
// "< Prev", the page label "  {page + 1} / {pages}  " and "Next >", stepping `kind` by -1 and 1.
void spawn_pager(eng::Commands& cmd, eng::Entity parent, armory::ArmoryAction kind,
                 std::uint64_t page, std::uint64_t entries, std::uint64_t per_page,
                 FocusCounter& counter);

}  // namespace quillmere::armory_screen
