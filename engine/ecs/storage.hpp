// Sparse-set component storage. Values sit densely in insertion order; a
// removal leaves a hole that iteration skips, and holes are compacted in order
// once they are many, so queries keep visiting entities in the order their
// components were added (spawn order for components spawned together).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "eng/ecs/change_tick.hpp"
#include "eng/ecs/entity.hpp"

namespace eng {

class StorageBase {
 public:
  virtual ~StorageBase() = default;
  virtual bool remove(Entity e) = 0;
  virtual bool contains(Entity e) const = 0;
  virtual std::size_t size() const = 0;
  // Moves ticks older than MAX_CHANGE_AGE at now up to that age.
  virtual void clamp_ticks(Tick now) = 0;
};

namespace detail {
// Values sit in place; a hole holds a default value (so a removed
// component's resources are released at once). Types without a default
// constructor sit in an optional instead.
template <class T>
inline constexpr bool stored_plain =
    std::is_default_constructible_v<T>&& std::is_move_assignable_v<T>;
template <class T>
using StoredSlot = std::conditional_t<stored_plain<T>, T, std::optional<T>>;

template <class T>
T& unwrap(StoredSlot<T>& slot) {
  if constexpr (stored_plain<T>) {
    return slot;
  } else {
    return *slot;
  }
}
}  // namespace detail

template <class T>
class Storage final : public StorageBase {
 public:
  using Slot = detail::StoredSlot<T>;

  static constexpr std::uint32_t absent = 0;

  // Dense slot of e, or npos.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t slot_of(Entity e) const {
    if (e.index >= sparse_.size()) return npos;
    const std::uint32_t s = sparse_[e.index];
    if (s == absent) return npos;
    const std::size_t slot = s - 1;
    return entities_[slot] == e ? slot : npos;
  }

  bool contains(Entity e) const override { return slot_of(e) != npos; }
  std::size_t size() const override { return values_.size() - holes_; }

  // Inserts or replaces; returns the stored value. A replacement counts as a
  // change, not as an addition.
  T& insert(Entity e, T value, Tick tick) {
    if (const std::size_t slot = slot_of(e); slot != npos) {
      detail::unwrap<T>(values_[slot]) = std::move(value);
      changed_[slot] = tick;
      return detail::unwrap<T>(values_[slot]);
    }
    if (e.index >= sparse_.size()) sparse_.resize(e.index + 1, absent);
    sparse_[e.index] = static_cast<std::uint32_t>(values_.size() + 1);
    entities_.push_back(e);
    values_.emplace_back(std::move(value));
    added_.push_back(tick);
    changed_.push_back(tick);
    return detail::unwrap<T>(values_.back());
  }

  bool remove(Entity e) override {
    const std::size_t slot = slot_of(e);
    if (slot == npos) return false;
    sparse_[e.index] = absent;
    entities_[slot] = Entity::null();
    if constexpr (detail::stored_plain<T>) {
      values_[slot] = T{};
    } else {
      values_[slot].reset();
    }
    ++holes_;
    if (holes_ > 64 && holes_ * 2 > values_.size()) compact();
    return true;
  }

  // Raw dense access for queries; a slot whose entity is null is a hole.
  std::size_t dense_size() const { return entities_.size(); }
  Entity entity_at(std::size_t slot) const { return entities_[slot]; }
  T& value_at(std::size_t slot) { return detail::unwrap<T>(values_[slot]); }
  const T& value_at(std::size_t slot) const {
    return detail::unwrap<T>(const_cast<Slot&>(values_[slot]));
  }
  Tick added_at(std::size_t slot) const { return added_[slot]; }
  Tick changed_at(std::size_t slot) const { return changed_[slot]; }
  void mark_changed(std::size_t slot, Tick tick) { changed_[slot] = tick; }
  void clamp_ticks(Tick now) override {
    for (Tick& tick : added_) tick = clamp_change_tick(tick, now);
    for (Tick& tick : changed_) tick = clamp_change_tick(tick, now);
  }

  // Raw arrays for query iteration, valid until the next structural change.
  struct View {
    Storage* storage = nullptr;
    const std::uint32_t* sparse = nullptr;
    std::size_t sparse_size = 0;
    const Entity* entities = nullptr;
    Slot* values = nullptr;
    const Tick* added = nullptr;
    Tick* changed = nullptr;
    std::size_t dense_size = 0;

    // Slot of the live entity with this index (queries only meet live ones).
    std::size_t find(std::uint32_t index) const {
      if (index >= sparse_size) return npos;
      const std::uint32_t s = sparse[index];
      return s == absent ? npos : s - 1;
    }
  };
  View view() {
    return View{this,           sparse_.data(), sparse_.size(),  entities_.data(),
                values_.data(), added_.data(),  changed_.data(), entities_.size()};
  }

 private:
  void compact() {
    std::size_t out = 0;
    for (std::size_t in = 0; in < entities_.size(); ++in) {
      if (entities_[in].is_null()) continue;
      if (out != in) {
        entities_[out] = entities_[in];
        values_[out] = std::move(values_[in]);
        added_[out] = added_[in];
        changed_[out] = changed_[in];
      }
      sparse_[entities_[out].index] = static_cast<std::uint32_t>(out + 1);
      ++out;
    }
    entities_.resize(out);
    values_.resize(out);
    added_.resize(out);
    changed_.resize(out);
    holes_ = 0;
  }

  std::vector<std::uint32_t> sparse_;  // entity index -> dense slot + 1
  std::vector<Entity> entities_;
  std::vector<Slot> values_;
  std::vector<Tick> added_;
  std::vector<Tick> changed_;
  std::size_t holes_ = 0;
};

}  // namespace eng
