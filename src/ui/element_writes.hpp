// Change-aware writes to the HUD's elements through Mut handles: a value that stays the same
// leaves its element unmarked, so the layout and the renderer see a change only when there is one.
#pragma once

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "eng/core/log.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ecs/type_key.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/style.hpp"
#include "eng/ui/text.hpp"

namespace quillmere::ui {

// The elements carrying marker M, by the component a refresher writes.
template <class M>
using TextOf = eng::Query<eng::Mut<eng::Text>, eng::With<M>>;
template <class M>
using StyleOf = eng::Query<eng::Mut<eng::Style>, eng::With<M>>;
template <class M>
using VisibilityOf = eng::Query<eng::Mut<eng::Visibility>, eng::With<M>>;

// The one element the query finds, or none when no element or several carry the marker: such an
// element is left unwritten (the others still are), said once per frame in the debug log.
template <class T, class... Filters>
std::optional<eng::Mut<T>> single_element(const eng::Query<eng::Mut<T>, Filters...>& elements) {
  if (const auto item = elements.single()) return std::get<1>(*item);
  eng::log::logger("quillmere::ui")
      ->debug("{} HUD elements where one is written, left unwritten: {}", elements.count(),
              eng::type_name<eng::Query<eng::Mut<T>, Filters...>>());
  return std::nullopt;
}

// The single element the query finds takes `wanted`.
template <class T, class... Filters>
void set_single(const eng::Query<eng::Mut<T>, Filters...>& elements, T wanted) {
  if (const auto element = single_element(elements)) element->set_if_changed(std::move(wanted));
}

inline void set_text(const eng::Mut<eng::Text>& text, std::string value) {
  text.set_if_changed(eng::Text{std::move(value)});
}

// The width as a percentage of the parent.
inline void set_width(const eng::Mut<eng::Style>& style, float percent) {
  eng::Style wanted = style.read();
  wanted.width = eng::percent(percent);
  style.set_if_changed(std::move(wanted));
}

// The left and top edges in layout units.
inline void set_place(const eng::Mut<eng::Style>& style, glm::vec2 at) {
  eng::Style wanted = style.read();
  wanted.left = eng::px(at.x);
  wanted.top = eng::px(at.y);
  style.set_if_changed(std::move(wanted));
}

template <class... Filters>
void set_single_width(const eng::Query<eng::Mut<eng::Style>, Filters...>& elements, float percent) {
  if (const auto element = single_element(elements)) set_width(*element, percent);
}

template <class... Filters>
void set_single_place(const eng::Query<eng::Mut<eng::Style>, Filters...>& elements, glm::vec2 at) {
  if (const auto element = single_element(elements)) set_place(*element, at);
}

}  // namespace quillmere::ui
