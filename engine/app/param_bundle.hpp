// Parameter bundles: a plain struct of system parameters that a system takes as one parameter.
// The engine reads the fields' types off the struct, so a bundle declares nothing but its
// fields; they are fetched in declaration order and declare their access as they would alone.
//
//   struct CombatParams : eng::ParamBundle {
//     eng::Res<Arena> arena;
//     eng::ResMut<MatchClock> clock;
//   };
#pragma once

#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "eng/app/system_param.hpp"

namespace eng {

// The base that makes a struct a parameter bundle; it holds nothing.
struct ParamBundle {};

namespace detail {

// Converts to any field type; only ever named in unevaluated contexts.
struct AnyField {
  template <class T>
  operator T() const;
};

template <class P, std::size_t... I>
constexpr bool initializable_from(std::index_sequence<I...>) {
  return requires { P{{}, (static_cast<void>(I), AnyField{})...}; };
}

inline constexpr std::size_t MAX_BUNDLE_FIELDS = 12;

// The number of fields: the most initialisers the struct takes after its empty base (fields
// without a default constructor make every smaller count fail, so the largest is taken).
template <class P, std::size_t N = MAX_BUNDLE_FIELDS>
constexpr std::size_t bundle_field_count() {
  if constexpr (initializable_from<P>(std::make_index_sequence<N>{})) {
    return N;
  } else if constexpr (N == 0) {
    static_assert(N != 0, "a parameter bundle holds between 1 and MAX_BUNDLE_FIELDS fields");
    return 0;
  } else {
    return bundle_field_count<P, N - 1>();
  }
}

template <class... Fields>
TypeList<std::remove_cvref_t<Fields>...> types_of(Fields&...) {
  return {};
}

// The list of a bundle's field types in declaration order, read off its structured bindings
// (named only in decltype).
template <class P>
auto bundle_field_types(P& p) {
  constexpr std::size_t n = bundle_field_count<P>();
  static_assert(n > 0 && n <= MAX_BUNDLE_FIELDS);
  if constexpr (n == 1) {
    auto& [a] = p;
    return types_of(a);
  } else if constexpr (n == 2) {
    auto& [a, b] = p;
    return types_of(a, b);
  } else if constexpr (n == 3) {
    auto& [a, b, c] = p;
    return types_of(a, b, c);
  } else if constexpr (n == 4) {
    auto& [a, b, c, d] = p;
    return types_of(a, b, c, d);
  } else if constexpr (n == 5) {
    auto& [a, b, c, d, e] = p;
    return types_of(a, b, c, d, e);
  } else if constexpr (n == 6) {
    auto& [a, b, c, d, e, f] = p;
    return types_of(a, b, c, d, e, f);
  } else if constexpr (n == 7) {
    auto& [a, b, c, d, e, f, g] = p;
    return types_of(a, b, c, d, e, f, g);
  } else if constexpr (n == 8) {
    auto& [a, b, c, d, e, f, g, h] = p;
    return types_of(a, b, c, d, e, f, g, h);
  } else if constexpr (n == 9) {
    auto& [a, b, c, d, e, f, g, h, i] = p;
    return types_of(a, b, c, d, e, f, g, h, i);
  } else if constexpr (n == 10) {
    auto& [a, b, c, d, e, f, g, h, i, j] = p;
    return types_of(a, b, c, d, e, f, g, h, i, j);
  } else if constexpr (n == 11) {
    auto& [a, b, c, d, e, f, g, h, i, j, k] = p;
    return types_of(a, b, c, d, e, f, g, h, i, j, k);
  } else {
    auto& [a, b, c, d, e, f, g, h, i, j, k, l] = p;
    return types_of(a, b, c, d, e, f, g, h, i, j, k, l);
  }
}

template <class P>
using BundleFields = decltype(bundle_field_types(std::declval<P&>()));

template <class P, class Fields>
struct BundleTraits;

template <class P, class... Fields>
struct BundleTraits<P, TypeList<Fields...>> {
  using State = std::tuple<typename ParamTraits<Fields>::State...>;
  static void access(SystemAccess& a) { (ParamTraits<Fields>::access(a), ...); }
  static P fetch(World& w, State& s, const SystemMeta& m) {
    return fetch_each(w, s, m, std::index_sequence_for<Fields...>{});
  }
  static void apply(World& w, State& s) { apply_each(w, s, std::index_sequence_for<Fields...>{}); }

 private:
  // Braced initialisation fetches in field order, so a missing resource is named in that order.
  template <std::size_t... I>
  static P fetch_each(World& w, State& s, const SystemMeta& m, std::index_sequence<I...>) {
    return P{{}, ParamTraits<Fields>::fetch(w, std::get<I>(s), m)...};
  }
  template <std::size_t... I>
  static void apply_each(World& w, State& s, std::index_sequence<I...>) {
    (ParamTraits<Fields>::apply(w, std::get<I>(s)), ...);
  }
};

template <class P>
requires std::derived_from<P, ParamBundle>
struct ParamTraits<P> : BundleTraits<P, BundleFields<P>> {
  static_assert(std::is_aggregate_v<P>, "a parameter bundle is a plain struct of parameters");
};

}  // namespace detail
}  // namespace eng
