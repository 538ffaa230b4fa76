// Queries: iterate the entities that have a set of components, with optional
// components and With / Without / Added / Changed filters.
//
//   Query<Champion&, const Transform&, Option<Shield&>, Without<Dead>> q(...);
//   for (auto [entity, champion, transform, shield] : q) { ... }
//
// Terms: `T&` (write: marks the component changed as it is handed out),
// `Mut<T>` (write: marks it only when written through the handle, see mut.hpp),
// `const T&` (read), `Option<T&>` / `Option<const T&>` (a pointer, null when
// absent); filters contribute no item. Iteration follows the insertion order
// of the first required term's components. A query reads raw storage arrays
// taken when it is made, so no structural change may happen while it lives
// (systems defer those through Commands).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>

#include "eng/ecs/mut.hpp"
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
// last_run and up to this_run are new to the running system. Measured as
// wrapped distances from last_run, so the window holds across a wrap.
struct ChangeWindow {
  Tick last_run = 0;
  Tick this_run = 0;
  bool is_new(Tick tick) const {
    return static_cast<Tick>(tick - last_run - 1) < static_cast<Tick>(this_run - last_run);
  }
};

namespace detail {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

enum class Presence { Required, Optional, Excluded };
enum class Check { None, Added, Changed };

template <class Term>
struct TermTraits;

template <class T>
struct TermTraits<T&> {
  using Component = T;
  using Item = T&;
  static constexpr Presence presence = Presence::Required;
  static constexpr Check check = Check::None;
  static constexpr bool is_data = true, writes = true;
  static Item fetch(const typename Storage<T>::View& v, std::size_t slot, Tick now) {
    v.changed[slot] = now;
    return detail::unwrap<T>(v.values[slot]);
  }
};

template <class T>
struct TermTraits<Mut<T>> {
  using Component = T;
  using Item = Mut<T>;
  static constexpr Presence presence = Presence::Required;
  static constexpr Check check = Check::None;
  static constexpr bool is_data = true, writes = true;
  static Item fetch(const typename Storage<T>::View& v, std::size_t slot, Tick now) {
    return Item(detail::unwrap<T>(v.values[slot]), v.changed[slot], now);
  }
};

template <class T>
struct TermTraits<const T&> {
  using Component = T;
  using Item = const T&;
  static constexpr Presence presence = Presence::Required;
  static constexpr Check check = Check::None;
  static constexpr bool is_data = true, writes = false;
  static Item fetch(const typename Storage<T>::View& v, std::size_t slot, Tick) {
    return detail::unwrap<T>(v.values[slot]);
  }
};

template <class T>
struct TermTraits<Option<T&>> {
  using Component = T;
  using Item = T*;
  static constexpr Presence presence = Presence::Optional;
  static constexpr Check check = Check::None;
  static constexpr bool is_data = true, writes = true;
  static Item fetch(const typename Storage<T>::View& v, std::size_t slot, Tick now) {
    if (slot == npos) return nullptr;
    v.changed[slot] = now;
    return &detail::unwrap<T>(v.values[slot]);
  }
};

template <class T>
struct TermTraits<Option<const T&>> {
  using Component = T;
  using Item = const T*;
  static constexpr Presence presence = Presence::Optional;
  static constexpr Check check = Check::None;
  static constexpr bool is_data = true, writes = false;
  static Item fetch(const typename Storage<T>::View& v, std::size_t slot, Tick) {
    return slot == npos ? nullptr : &detail::unwrap<T>(v.values[slot]);
  }
};

template <class T, Presence P, Check C>
struct FilterTraits {
  using Component = T;
  static constexpr Presence presence = P;
  static constexpr Check check = C;
  static constexpr bool is_data = false, writes = false;
};

template <class T>
struct TermTraits<With<T>> : FilterTraits<T, Presence::Required, Check::None> {};
template <class T>
struct TermTraits<Without<T>> : FilterTraits<T, Presence::Excluded, Check::None> {};
template <class T>
struct TermTraits<Added<T>> : FilterTraits<T, Presence::Required, Check::Added> {};
template <class T>
struct TermTraits<Changed<T>> : FilterTraits<T, Presence::Required, Check::Changed> {};

template <class... Ts>
struct TypeList {};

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
  constexpr bool flags[] = {TermTraits<Terms>::presence == Presence::Required...};
  for (std::size_t i = 0; i < sizeof...(Terms); ++i) {
    if (flags[i]) return i;
  }
  return sizeof...(Terms);
}

template <class T>
typename Storage<T>::View view_of(World& world) {
  Storage<T>* s = world.storage<T>();
  return s == nullptr ? typename Storage<T>::View{} : s->view();
}

}  // namespace detail

template <class... Terms>
class Query {
  static constexpr std::size_t term_count = sizeof...(Terms);
  static constexpr std::size_t driver = detail::first_required<Terms...>();
  static_assert(term_count > 0, "a query needs at least one term");
  static_assert(driver < term_count,
                "a query needs a required term (T&, const T&, With, Added or Changed)");

  using Views =
      std::tuple<typename Storage<typename detail::TermTraits<Terms>::Component>::View...>;
  using DataList = typename detail::DataTerms<detail::TypeList<>, Terms...>::type;
  using Slots = std::array<std::size_t, term_count>;

 public:
  using Item = typename detail::ItemTuple<DataList>::type;

  Query(World& world, ChangeWindow window)
      : views_{detail::view_of<typename detail::TermTraits<Terms>::Component>(world)...},
        window_(window) {}

  // The end of the matches. Comparing an iterator with it first moves the iterator on to the
  // next match, so a range-for tests each slot once, as for_each does (searching on increment
  // made the loop test the end twice per entity); dereference an iterator only after such a
  // comparison said it is not at the end.
  struct Sentinel {};

  class Iterator {
   public:
    Iterator(const Query* q, std::size_t slot) : q_(q), slot_(slot), end_(q->end_slot()) {}
    Item operator*() const { return q_->item(slots_); }
    Iterator& operator++() {
      ++slot_;
      return *this;
    }
    bool operator==(Sentinel) const {
      for (; slot_ != end_; ++slot_) {
        if (q_->match(slot_, slots_)) return false;
      }
      return true;
    }

   private:
    const Query* q_;
    mutable std::size_t slot_;
    std::size_t end_;
    mutable Slots slots_{};
  };

  Iterator begin() const { return Iterator(this, 0); }
  Sentinel end() const { return {}; }

  // fn(entity, items...) for every match: the tightest loop, for hot paths.
  template <class F>
  void for_each(F&& fn) const {
    const std::size_t n = end_slot();
    Slots slots{};
    for (std::size_t slot = 0; slot < n; ++slot) {
      if (match(slot, slots)) std::apply(fn, item(slots));
    }
  }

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
    Slots slots{};
    if (!find(e, slots)) return std::nullopt;
    return item(slots);
  }
  bool contains(Entity e) const {
    Slots slots{};
    return find(e, slots);
  }

 private:
  std::size_t end_slot() const { return std::get<driver>(views_).dense_size; }

  bool find(Entity e, Slots& slots) const {
    const auto& d = std::get<driver>(views_);
    if (d.storage == nullptr) return false;
    const std::size_t slot = d.find(e.index);
    if (slot == detail::npos || d.entities[slot] != e) return false;
    return match(slot, slots);
  }

  template <std::size_t I>
  bool match_term(Entity e, std::size_t driver_slot, Slots& slots) const {
    using Traits = detail::TermTraits<std::tuple_element_t<I, std::tuple<Terms...>>>;
    const auto& v = std::get<I>(views_);
    const std::size_t slot = I == driver ? driver_slot : v.find(e.index);
    slots[I] = slot;
    if constexpr (Traits::presence == detail::Presence::Excluded) {
      return slot == detail::npos;
    } else if constexpr (Traits::presence == detail::Presence::Optional) {
      return true;
    } else {
      // The driver's slot is the one being visited, never npos.
      if (I != driver && slot == detail::npos) return false;
      if constexpr (Traits::check == detail::Check::Added) return window_.is_new(v.added[slot]);
      if constexpr (Traits::check == detail::Check::Changed) return window_.is_new(v.changed[slot]);
      return true;
    }
  }

  template <std::size_t... I>
  bool match_all(Entity e, std::size_t driver_slot, Slots& slots, std::index_sequence<I...>) const {
    return (match_term<I>(e, driver_slot, slots) && ...);
  }

  bool match(std::size_t slot, Slots& slots) const {
    const Entity e = std::get<driver>(views_).entities[slot];
    if (e.is_null()) return false;
    return match_all(e, slot, slots, std::index_sequence_for<Terms...>{});
  }

  // Positions of the data terms among all terms, in order.
  static constexpr auto data_positions = [] {
    constexpr bool is_data[] = {detail::TermTraits<Terms>::is_data...};
    std::array<std::size_t, std::tuple_size_v<Item> - 1> positions{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < term_count; ++i) {
      if (is_data[i]) positions[n++] = i;
    }
    return positions;
  }();

  template <std::size_t I>
  decltype(auto) fetch(const Slots& slots) const {
    using Traits = detail::TermTraits<std::tuple_element_t<I, std::tuple<Terms...>>>;
    return Traits::fetch(std::get<I>(views_), slots[I], window_.this_run);
  }

  template <std::size_t... J>
  Item item_at(const Slots& slots, std::index_sequence<J...>) const {
    const Entity e = std::get<driver>(views_).entities[slots[driver]];
    return Item(e, fetch<data_positions[J]>(slots)...);
  }

  Item item(const Slots& slots) const {
    return item_at(slots, std::make_index_sequence<std::tuple_size_v<Item> - 1>{});
  }

  Views views_;
  ChangeWindow window_;
};

}  // namespace eng
