// What the HUD's refreshers share: whole numbers from floats, and writes that leave an element
// unmarked when its value stays the same.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "eng/ecs/query.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "sim/champion.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {

// The one float-to-integer conversion of the HUD's numbers: NaN and values at or below 0 give
// 0, values past the range the largest value. Callers round first (up for times, to nearest for
// damage).
std::uint32_t saturating_u32(float value);

inline bool same_value(const eng::BackgroundColor& a, const eng::BackgroundColor& b) {
  return a.color == b.color;
}
inline bool same_value(const eng::BorderColor& a, const eng::BorderColor& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}
inline bool same_value(const eng::TextColor& a, const eng::TextColor& b) {
  return a.color == b.color;
}
template <class T>
bool same_value(const T& a, const T& b) {
  return a == b;
}

// Writes `wanted` only when it differs from `shown` (the value as read), so the layout and the
// renderer see a change only when there is one; `items` is the writing query.
template <class T>
void write_component(eng::Query<T&>& items, eng::Entity entity, const T& shown, const T& wanted) {
  if (same_value(shown, wanted)) return;
  if (auto item = items.get(entity)) std::get<1>(*item) = wanted;
}

template <class M>
using ShownText = eng::Query<const eng::Text&, eng::With<M>>;
template <class M>
using ShownStyle = eng::Query<const eng::Style&, eng::With<M>>;
template <class M>
using ShownVisibility = eng::Query<const eng::Visibility&, eng::With<M>>;

// The single element with marker M (none or several: nothing) gets the text.
template <class M>
void show_text(const ShownText<M>& shown, eng::Query<eng::Text&>& texts, std::string text) {
  if (const auto item = shown.single()) {
    const auto& [entity, current] = *item;
    write_text(texts, entity, current, std::move(text));
  }
}

// The single element with marker M gets the width, as a percentage of its parent.
template <class M>
void show_width(const ShownStyle<M>& shown, eng::Query<eng::Style&>& styles, float percent) {
  if (const auto item = shown.single()) {
    const auto& [entity, current] = *item;
    eng::Style wanted = current;
    wanted.width = eng::percent(percent);
    write_component(styles, entity, current, wanted);
  }
}

inline eng::Visibility shown_or_hidden(bool shown) {
  return shown ? eng::Visibility::Inherited : eng::Visibility::Hidden;
}

// The single element with marker M is shown (as its parent is) or hidden.
template <class M>
void show_visible(const ShownVisibility<M>& shown, eng::Query<eng::Visibility&>& visibilities,
                  bool visible) {
  if (const auto item = shown.single()) {
    const auto& [entity, current] = *item;
    write_component(visibilities, entity, current, shown_or_hidden(visible));
  }
}

}  // namespace quillmere::ui
