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
#include "eng/ecs/mut.hpp"
#include "eng/ui/color.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "eng/window/window.hpp"
#include "shared/touch_controls.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "ui/element_writes.hpp"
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

// Post-update in Match, one system per kind of element; each changes nothing while touch
// controls are off or without a local champion, and writes an element only when its value
// changes.
void update_touch_discs(eng::Res<TouchControls> touch, eng::Query<const sim::Champion&> champions,
                        eng::Query<const TouchButtonView&, eng::Mut<eng::BackgroundColor>> discs);
// The ring and the knob where stick_place puts them.
void update_touch_stick(eng::Res<TouchControls> touch, eng::Res<eng::Window> window,
                        eng::Res<eng::UiScale> ui_scale, eng::Query<const sim::Champion&> champions,
                        StyleOf<TouchStickRing> ring, StyleOf<TouchStickKnob> knob);
// The drag hints show for the first seconds of play.
void update_touch_hints(eng::Res<TouchControls> touch, eng::Res<sim::MatchClock> clock,
                        eng::Query<const sim::Champion&> champions, VisibilityOf<TouchHint> hints);
void update_touch_labels(eng::Res<TouchControls> touch, eng::Query<const sim::Champion&> champions,
                         eng::Query<const TouchButtonLabel&, eng::Mut<eng::Text>> labels);

}  // namespace quillmere::ui
