// Type identity without global counters: every type has one static tag whose
// address names it, and a readable name for messages.
#pragma once

#include <string_view>
#include <type_traits>

namespace eng {

using TypeKey = const void*;

namespace detail {
template <class T>
struct TypeTag {
  static constexpr char id = 0;
};

template <class T>
constexpr std::string_view pretty_type_name() {
  return __PRETTY_FUNCTION__;
}
}  // namespace detail

template <class T>
constexpr TypeKey type_key() {
  return &detail::TypeTag<std::remove_cvref_t<T>>::id;
}

// "eng::Transform" for eng::Transform; used only in diagnostics.
template <class T>
constexpr std::string_view type_name() {
  std::string_view name = detail::pretty_type_name<std::remove_cvref_t<T>>();
  const auto start = name.find("T = ");
  if (start == std::string_view::npos) return name;
  name.remove_prefix(start + 4);
  const auto end = name.find_first_of(";]");
  return name.substr(0, end);
}

}  // namespace eng
