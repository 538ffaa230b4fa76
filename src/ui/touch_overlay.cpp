// Touch discs, labels, stick and hints.
#include "ui/touch_overlay.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "catalogue/catalogue.hpp"
#include "eng/core/check.hpp"
#include "input/player_input.hpp"
#include "sim/local_champion.hpp"
#include "ui/element_writes.hpp"
#include "ui/hud_common.hpp"

namespace quillmere::ui {
namespace {

// Gives the touch controls their colours, words and positions from the local champion, the held
// flags and the stick's view. Each update system first asks touch_champion for the champion and
// returns on null, which leaves the elements as they were. The values come from touch_disc_colour,
// touch_label_text and stick_place, which work on plain arguments without queries, and the systems
// write them to the elements. The indices on discs and labels are rows of input::TOUCH_BUTTONS,
// and touch_row checks them before use.
constexpr eng::Color DISC_AT_REST = eng::Color::srgb(0.03f, 0.04f, 0.07f, 0.42f);
constexpr eng::Color DISC_DIMMED = eng::Color::srgb(0.03f, 0.04f, 0.07f, 0.68f);
constexpr eng::Color DISC_HELD = eng::Color::srgb(1.0f, 1.0f, 1.0f, 0.5f);
constexpr eng::Color SPECIAL_FULL = eng::Color::srgb(1.0f, 0.68f, 0.1f, 0.8f);
constexpr float STICK_REACH = 90.0f;
constexpr float KNOB_HALF = 32.0f;
// The resting stick's centre: 48 px from the left edge and 50 px above the bottom edge.
constexpr float REST_X = 138.0f;
// Measured to the centre: 50 + 90 = 140, which leaves the ring's lower edge 50 above the bottom,
// just as 138 - 90 leaves 48 at the left.
constexpr float REST_ABOVE_BOTTOM = 50.0f + STICK_REACH;
constexpr float HINT_SECONDS = 12.0f;

const input::TouchButton& touch_row(std::size_t row) {
  CHECK(row < input::TOUCH_BUTTONS.size(), "a touch button names no row of the button table");
  return input::TOUCH_BUTTONS[row];
}

// Unlike the weapons line, a diving champion's secondary is not ready here: the button would
// do nothing while the dive is held.
bool secondary_ready(const sim::Champion& c) {
  // Ink equal to the cost is enough, and a cooldown of exactly 0 counts as over.
  return !c.submerged && !c.knocked_out && c.ink >= c.stats.secondary.ink_cost &&
         c.secondary_cooldown <= 0.0f;
}

// Puts each word on its own line, so a name of two words takes two lines on the disc.
std::string on_lines(std::string_view name) {
  std::string text(name);
  std::replace(text.begin(), text.end(), ' ', '\n');
  return text;
}

// The local champion while touch controls are on; none else.
const sim::Champion* touch_champion(const TouchControls& touch,
                                    const eng::Query<const sim::Champion&>& champions) {
  return touch.shown ? sim::local_champion(champions) : nullptr;
}

}  // namespace

eng::Color touch_disc_colour(std::size_t row, bool held, const sim::Champion& c) {
  const input::TouchAction action = touch_row(row).action;
  // Held wins over the other states, so pressing a secondary that is not ready still lights its
  // disc.
  if (held) return DISC_HELD;
  if (action == input::TouchAction::Secondary)
    return secondary_ready(c) ? DISC_AT_REST : DISC_DIMMED;
  if (action == input::TouchAction::Special) return c.meter >= 1.0f ? SPECIAL_FULL : DISC_DIMMED;
  return DISC_AT_REST;
}

std::string touch_label_text(std::size_t row, const sim::Champion& c) {
  const input::TouchButton& button = touch_row(row);
  if (button.action == input::TouchAction::Secondary)
    return on_lines(catalogue::secondary_def(c.secondary % catalogue::SECONDARIES.size()).name);
  if (button.action != input::TouchAction::Special) return std::string(button.label);
  // A running special shows its time instead of its name. Rounding up makes 2.1 seconds read "3s",
  // so "0s" does not appear while time remains.
  if (c.active_special != sim::NO_SPECIAL)
    return fmt::format("{}s", saturating_u32(std::ceil(c.special_left)));
  const std::string name =
      on_lines(catalogue::special_def(c.special % catalogue::SPECIALS.size()).name);
  if (c.meter >= 1.0f) return fmt::format("{}\nREADY", name);
  return fmt::format("{}\n{:.0f}%", name, c.meter * 100.0f);
}

StickPlace stick_place(const std::optional<std::pair<glm::vec2, glm::vec2>>& stick_view,
                       float height) {
  const glm::vec2 rest{REST_X, height - REST_ABOVE_BOTTOM};
  const glm::vec2 origin = stick_view ? stick_view->first : rest;
  // The pair holds the origin first and the thumb's point second. Without it the offset is zero
  // and the knob sits centred in the ring.
  glm::vec2 offset = stick_view ? stick_view->second - origin : glm::vec2(0.0f);
  // Comparing squared lengths avoids a root and means normalize never gets a zero vector. A thumb
  // 120 right and 160 down is 200 away, so the offset becomes (54, 72), which is 90 long.
  if (glm::dot(offset, offset) > STICK_REACH * STICK_REACH)
    offset = glm::normalize(offset) * STICK_REACH;
  // Turns centres into top-left corners. At rest in a layout 720 high the centre is (138, 580),
  // which puts the ring at (48, 490) and the knob at (106, 548).
  return StickPlace{origin - glm::vec2(STICK_REACH), origin + offset - glm::vec2(KNOB_HALF)};
}

void update_touch_discs(eng::Res<TouchControls> touch, eng::Query<const sim::Champion&> champions,
                        eng::Query<const TouchButtonView&, eng::Mut<eng::BackgroundColor>> discs) {
  const sim::Champion* local = touch_champion(*touch, champions);
  if (local == nullptr) return;
  for (auto [entity, view, background] : discs) {
    // An index beyond the held flags counts as not held.
    const bool held = view.index < touch->held.size() && touch->held[view.index];
    background.set_if_changed(eng::BackgroundColor{touch_disc_colour(view.index, held, *local)});
  }
}

void update_touch_stick(eng::Res<TouchControls> touch, eng::Res<eng::Window> window,
                        eng::Res<eng::UiScale> ui_scale, eng::Query<const sim::Champion&> champions,
                        StyleOf<TouchStickRing> ring, StyleOf<TouchStickKnob> knob) {
  if (touch_champion(*touch, champions) == nullptr) return;
  // Dividing by the scale turns window height into layout units: 540 at a scale of 0.75 gives 720.
  const StickPlace place = stick_place(touch->stick_view, window->height() / ui_scale->value);
  set_single_place(ring, place.ring);
  set_single_place(knob, place.knob);
}

void update_touch_hints(eng::Res<TouchControls> touch, eng::Res<sim::MatchClock> clock,
                        eng::Query<const sim::Champion&> champions, VisibilityOf<TouchHint> hints) {
  if (touch_champion(*touch, champions) == nullptr) return;
  // Nothing is remembered between runs: a clock set back below 12 seconds shows the hints again.
  for (auto [entity, visibility] : hints)
    visibility.set_if_changed(shown_or_hidden(clock->elapsed < HINT_SECONDS));
}

void update_touch_labels(eng::Res<TouchControls> touch, eng::Query<const sim::Champion&> champions,
                         eng::Query<const TouchButtonLabel&, eng::Mut<eng::Text>> labels) {
  const sim::Champion* local = touch_champion(*touch, champions);
  if (local == nullptr) return;
  for (auto [entity, label, text] : labels) set_text(text, touch_label_text(label.index, *local));
}

}  // namespace quillmere::ui
