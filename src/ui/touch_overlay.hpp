// The touch layer while touch controls are on: discs tinted by state (held, secondary ready,
// special full), the secondary and special labels, the virtual stick under the thumb or at
// rest, and the drag hints for the first seconds of play.
#pragma once

#include <cstddef>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <utility>

#include "eng/app/system_param.hpp"
#include "eng/ui/color.hpp"
#include "eng/window/window.hpp"
#include "shared/touch_controls.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "ui/hud_common.hpp"
#include "ui/hud_layout.hpp"

namespace quillmere::ui {

// The disc of a row of input::TOUCH_BUTTONS.
eng::Color touch_disc_colour(std::size_t row, bool held, const sim::Champion& champion);
// The label of a row: the secondary's and special's names and state, the table's label else.
std::string touch_label_text(std::size_t row, const sim::Champion& champion);

// Top-left corners of the stick's ring and knob, layout units.
struct StickPlace {
  glm::vec2 ring{0.0f};
  glm::vec2 knob{0.0f};
};
// Under the thumb while held (the knob at most 90 px from the origin), otherwise at rest near
// the bottom-left corner of a layout `height` units high.
StickPlace stick_place(const std::optional<std::pair<glm::vec2, glm::vec2>>& stick_view,
                       float height);

// Post-update in Match; changes nothing while touch controls are off or without a local
// champion.
void update_touch_labels(eng::Res<TouchControls> touch, eng::Res<sim::MatchClock> clock,
                         eng::Res<eng::Window> window, eng::Res<eng::UiScale> ui_scale,
                         eng::Query<const sim::Champion&> champions,
                         eng::Query<const TouchButtonView&, const eng::BackgroundColor&> discs,
                         eng::Query<eng::BackgroundColor&> backgrounds,
                         eng::Query<const TouchButtonLabel&, const eng::Text&> labels,
                         eng::Query<eng::Text&> texts, ShownStyle<TouchStickRing> ring,
                         ShownStyle<TouchStickKnob> knob, eng::Query<eng::Style&> styles,
                         eng::Query<const eng::Visibility&, eng::With<TouchHint>> hints,
                         eng::Query<eng::Visibility&> visibilities);

}  // namespace quillmere::ui
