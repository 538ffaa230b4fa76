// Queries: iterate the entities that have a set of components, with optional
// components and With / Without / Added / Changed filters.
//
//   Query<Champion&, const Transform&, Option<Shield&>, Without<Dead>> q(...);
//   for (auto [entity, champion, transform, shield] : q) { ... }
//
// Terms: `T&` (write: marks the component changed as it is handed out),
// `const T&` (read), `Option<T&>` / `Option<const T&>` (a pointer, null when
// absent); filters contribute no item. Iteration follows the insertion order
// of the first required term's components.
#pragma once

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>

#include "eng/ecs/storage.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

template <class T>
struct With {};
template <class T>
struct Without {};
template <class T>
struct Added {};
template <class T>
struct Changed {};
// Optional query term (Option<T&>, Option<const T&>) and optional resource
// parameter (Option<Res<T>>, Option<ResMut<T>>).
template <class T>
struct Option;

// Ticks a query compares change filters against: changes made after
// last_run and up to this_run are new to the running system.
struct ChangeWindow {
  Tick last_run = 0;
  Tick this_run = 0;
  bool is_new(Tick tick) const { return tick > last_run && tick <= this_run; }
};

namespace detail {

enum class TermRole { Data, Filter };

template <class Term>
struct TermTraits;

template <class T>
struct TermTraits<T&> {
  using Component = T;
  using Item = T&;
  static constexpr bool required = true, is_data = true, writes = true, excluded = false;
  static bool accepts(const Storage<T>*, std::size_t, const ChangeWindow&) { return true; }
  static Item fetch(Storage<T>* s, std::size_t slot, const ChangeWindow& w) {
    s->mark_changed(slot, w.this_run);
    return s->value_at(slot);
  }
};

template <class T>
struct TermTraits<const T&> {
  using Component = T;
  using Item = const T&;
  static constexpr bool required = true, is_data = true, writes = false, excluded = false;
  static bool accepts(const Storage<T>*, std::size_t, const ChangeWindow&) { return true; }
  static Item fetch(Storage<T>* s, std::size_t slot, const ChangeWindow&) {
    return s->value_at(slot);
  }
};

template <class T>
struct TermTraits<Option<T&>> {
  using Component = T;
  using Item = T*;
  static constexpr bool required = false, is_data = true, writes = true, excluded = false;
  static Item fetch(Storage<T>* s, std::size_t slot, const ChangeWindow& w) {
    if (slot == Storage<T>::npos) return nullptr;
    s->mark_changed(slot, w.this_run);
    return &s->value_at(slot);
  }
};

template <class T>
struct TermTraits<Option<const T&>> {
  using Component = T;
  using Item = const T*;
  static constexpr bool required = false, is_data = true, writes = false, excluded = false;
  static Item fetch(Storage<T>* s, std::size_t slot, const ChangeWindow&) {
    return slot == Storage<T>::npos ? nullptr : &s->value_at(slot);
  }
};

template <class T>
struct TermTraits<With<T>> {
  using Component = T;
  static constexpr bool required = true, is_data = false, writes = false, excluded = false;
  static bool accepts(const Storage<T>*, std::size_t, const ChangeWindow&) { return true; }
};

template <class T>
struct TermTraits<Without<T>> {
  using Component = T;
  static constexpr bool required = false, is_data = false, writes = false, excluded = true;
};

template <class T>
struct TermTraits<Added<T>> {
  using Component = T;
  static constexpr bool required = true, is_data = false, writes = false, excluded = false;
  static bool accepts(const Storage<T>* s, std::size_t slot, const ChangeWindow& w) {
    return w.is_new(s->added_at(slot));
  }
};

template <class T>
struct TermTraits<Changed<T>> {
  using Component = T;
  static constexpr bool required = true, is_data = false, writes = false, excluded = false;
  static bool accepts(const Storage<T>* s, std::size_t slot, const ChangeWindow& w) {
    return w.is_new(s->changed_at(slot));
  }
};

template <class... Ts>
struct TypeList {};

// The data terms of a query, as a type list, for building its item tuple.
template <class List, class... Terms>
struct DataTerms;
template <class... Done>
struct DataTerms<TypeList<Done...>> {
  using type = TypeList<Done...>;
};
template <class... Done, class Head, class... Rest>
struct DataTerms<TypeList<Done...>, Head, Rest...> {
  using type = std::conditional_t<TermTraits<Head>::is_data,
                                  typename DataTerms<TypeList<Done..., Head>, Rest...>::type,
                                  typename DataTerms<TypeList<Done...>, Rest...>::type>;
};

template <class List>
struct ItemTuple;
template <class... Data>
struct ItemTuple<TypeList<Data...>> {
  using type = std::tuple<Entity, typename TermTraits<Data>::Item...>;
};

template <class... Terms>
constexpr std::size_t first_required() {
  constexpr bool flags[] = {TermTraits<Terms>::required...};
  for (std::size_t i = 0; i < sizeof...(Terms); ++i) {
    if (flags[i]) return i;
  }
  return sizeof...(Terms);
}

}  // namespace detail

template <class... Terms>
class Query {
  static_assert(sizeof...(Terms) > 0, "a query needs at least one term");
  static constexpr std::size_t driver = detail::first_required<Terms...>();
  static_assert(driver < sizeof...(Terms),
                "a query needs a required term (T&, const T&, With, Added or Changed)");

  using Storages = std::tuple<Storage<typename detail::TermTraits<Terms>::Component>*...>;
  using DataList = typename detail::DataTerms<detail::TypeList<>, Terms...>::type;

 public:
  using Item = typename detail::ItemTuple<DataList>::type;

  Query(World& world, ChangeWindow window)
      : storages_{world.storage<typename detail::TermTraits<Terms>::Component>()...},
        window_(window) {}

  class Iterator {
   public:
    Iterator(const Query* q, std::size_t slot) : q_(q), slot_(slot) { skip(); }
    Item operator*() const { return q_->item_at_driver_slot(slot_); }
    Iterator& operator++() {
      ++slot_;
      skip();
      return *this;
    }
    bool operator==(const Iterator& other) const { return slot_ == other.slot_; }

   private:
    void skip() {
      while (slot_ < q_->end_slot_ && !q_->matches_driver_slot(slot_)) ++slot_;
    }
    const Query* q_;
    std::size_t slot_;
  };

  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, end_slot_); }

  bool is_empty() const { return begin() == end(); }
  std::size_t count() const {
    std::size_t n = 0;
    for (auto it = begin(); it != end(); ++it) ++n;
    return n;
  }
  // The one matching entity; nullopt when none or several match.
  std::optional<Item> single() const {
    auto it = begin();
    if (it == end()) return std::nullopt;
    auto next = it;
    if (++next != end()) return std::nullopt;
    return *it;
  }
  std::optional<Item> get(Entity e) const {
    auto* d = std::get<driver>(storages_);
    if (d == nullptr) return std::nullopt;
    const std::size_t slot = d->slot_of(e);
    if (slot == std::remove_pointer_t<decltype(d)>::npos || !matches_driver_slot(slot)) {
      return std::nullopt;
    }
    return item_at_driver_slot(slot);
  }
  bool contains(Entity e) const {
    auto* d = std::get<driver>(storages_);
    if (d == nullptr) return false;
    const std::size_t slot = d->slot_of(e);
    return slot != std::remove_pointer_t<decltype(d)>::npos && matches_driver_slot(slot);
  }

 private:
  template <std::size_t I>
  bool term_matches(Entity e, std::size_t driver_slot) const {
    using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
    using Traits = detail::TermTraits<Term>;
    const auto* s = std::get<I>(storages_);
    if constexpr (Traits::excluded) {
      return s == nullptr || !s->contains(e);
    } else if constexpr (!Traits::required) {
      return true;
    } else {
      if (s == nullptr) return false;
      const std::size_t slot = I == driver ? driver_slot : s->slot_of(e);
      if (slot == std::remove_cvref_t<decltype(*s)>::npos) return false;
      return Traits::accepts(s, slot, window_);
    }
  }

  template <std::size_t... I>
  bool matches_all(Entity e, std::size_t driver_slot, std::index_sequence<I...>) const {
    return (term_matches<I>(e, driver_slot) && ...);
  }

  bool matches_driver_slot(std::size_t slot) const {
    const Entity e = std::get<driver>(storages_)->entity_at(slot);
    if (e.is_null()) return false;
    return matches_all(e, slot, std::index_sequence_for<Terms...>{});
  }

  template <std::size_t I>
  auto fetch_term(Entity e, std::size_t driver_slot) const {
    using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
    auto* s = std::get<I>(storages_);
    if constexpr (!detail::TermTraits<Term>::required) {
      const std::size_t slot =
          s == nullptr ? std::remove_pointer_t<decltype(s)>::npos : s->slot_of(e);
      return std::tuple<typename detail::TermTraits<Term>::Item>(
          detail::TermTraits<Term>::fetch(s, slot, window_));
    } else {
      const std::size_t slot = I == driver ? driver_slot : s->slot_of(e);
      return std::tuple<typename detail::TermTraits<Term>::Item>(
          detail::TermTraits<Term>::fetch(s, slot, window_));
    }
  }

  template <std::size_t I>
  auto fetch_if_data(Entity e, std::size_t driver_slot) const {
    using Term = std::tuple_element_t<I, std::tuple<Terms...>>;
    if constexpr (detail::TermTraits<Term>::is_data) {
      return fetch_term<I>(e, driver_slot);
    } else {
      return std::tuple<>{};
    }
  }

  template <std::size_t... I>
  Item item_at(Entity e, std::size_t driver_slot, std::index_sequence<I...>) const {
    return std::tuple_cat(std::tuple<Entity>(e), fetch_if_data<I>(e, driver_slot)...);
  }

  Item item_at_driver_slot(std::size_t slot) const {
    const Entity e = std::get<driver>(storages_)->entity_at(slot);
    return item_at(e, slot, std::index_sequence_for<Terms...>{});
  }

  std::size_t driver_size() const {
    const auto* d = std::get<driver>(storages_);
    return d == nullptr ? 0 : d->dense_size();
  }

  Storages storages_;
  ChangeWindow window_;
  std::size_t end_slot_ = driver_size();
};

}  // namespace eng
