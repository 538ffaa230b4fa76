// The world: entities, their components in sparse sets, resources by type,
// change ticks, the parent/child relation and entity-targeted observers.
//
// Structural changes (spawn, insert, remove, despawn) must not happen while a
// query over the same component is being iterated; systems make them through
// Commands, which are applied between systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "eng/core/check.hpp"
#include "eng/ecs/entity.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/storage.hpp"
#include "eng/ecs/type_key.hpp"

namespace eng {

// Change ticks of one resource.
struct ResourceTicks {
  Tick added = 0;
  Tick changed = 0;
};

class World {
 public:
  World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // ---- entities
  Entity spawn();
  template <class... Cs>
  Entity spawn(Cs&&... components) {
    const Entity e = spawn();
    (insert(e, std::forward<Cs>(components)), ...);
    return e;
  }
  // Despawns e and, first, all its descendants. False when e is not alive.
  bool despawn(Entity e);
  bool is_alive(Entity e) const {
    return e.index < generations_.size() && generations_[e.index] == e.generation &&
           alive_[e.index];
  }
  std::size_t entity_count() const { return live_count_; }

  // ---- components
  // Inserts or replaces. Ignored (returns nullptr) when e is not alive.
  template <class T>
  std::remove_cvref_t<T>* insert(Entity e, T&& value) {
    using C = std::remove_cvref_t<T>;
    static_assert(!std::is_same_v<C, Parent> && !std::is_same_v<C, Children>,
                  "use add_child / remove_parent for the hierarchy");
    if (!is_alive(e)) return nullptr;
    return &storage_or_create<C>().insert(e, std::forward<T>(value), change_tick_);
  }
  template <class T>
  bool remove(Entity e) {
    static_assert(!std::is_same_v<T, Parent> && !std::is_same_v<T, Children>,
                  "use remove_parent for the hierarchy");
    Storage<T>* s = storage<T>();
    return s != nullptr && s->remove(e);
  }
  template <class T>
  bool has(Entity e) const {
    const Storage<T>* s = storage<T>();
    return s != nullptr && s->contains(e);
  }
  // Read access; never marks the component changed.
  template <class T>
  const T* get(Entity e) const {
    const Storage<T>* s = storage<T>();
    if (s == nullptr) return nullptr;
    const std::size_t slot = s->slot_of(e);
    return slot == Storage<T>::npos ? nullptr : &s->value_at(slot);
  }
  // Write access; marks the component changed.
  template <class T>
  T* get_mut(Entity e) {
    Storage<T>* s = storage<T>();
    if (s == nullptr) return nullptr;
    const std::size_t slot = s->slot_of(e);
    if (slot == Storage<T>::npos) return nullptr;
    s->mark_changed(slot, change_tick_);
    return &s->value_at(slot);
  }

  template <class T>
  Storage<T>* storage() {
    auto it = storages_.find(type_key<T>());
    return it == storages_.end() ? nullptr : static_cast<Storage<T>*>(it->second.get());
  }
  template <class T>
  const Storage<T>* storage() const {
    auto it = storages_.find(type_key<T>());
    return it == storages_.end() ? nullptr : static_cast<const Storage<T>*>(it->second.get());
  }
  template <class T>
  Storage<T>& storage_or_create() {
    auto& slot = storages_[type_key<T>()];
    if (!slot) {
      slot = std::make_unique<Storage<T>>();
      storage_order_.push_back(slot.get());
    }
    return *static_cast<Storage<T>*>(slot.get());
  }

  // ---- hierarchy
  // Makes child a child of parent (moving it from any previous parent).
  void add_child(Entity parent, Entity child);
  void remove_parent(Entity child);
  Entity parent_of(Entity child) const;
  const std::vector<Entity>* children_of(Entity parent) const;
  // Every descendant of e, level by level (children in their order), e itself not included.
  std::vector<Entity> descendants_breadth_first(Entity e) const;

  // ---- resources
  template <class T>
  T& insert_resource(T value) {
    ResourceSlot& slot = resource_slots_[slot_index(type_key<T>())];
    if (slot.holder) {
      static_cast<Holder<T>*>(slot.holder.get())->value = std::move(value);
      slot.ticks.changed = change_tick_;
    } else {
      slot.holder = std::make_unique<Holder<T>>(std::move(value));
      slot.ticks = ResourceTicks{change_tick_, change_tick_};
    }
    return static_cast<Holder<T>*>(slot.holder.get())->value;
  }
  // Inserts T{} unless T is already there.
  template <class T>
  T& init_resource() {
    if (T* existing = resource_mut_quiet<T>()) return *existing;
    return insert_resource<T>(T{});
  }
  template <class T>
  bool remove_resource() {
    ResourceSlot* slot = find_slot(type_key<T>());
    if (slot == nullptr) return false;
    slot->holder.reset();
    slot->ticks = ResourceTicks{};
    return true;
  }
  template <class T>
  bool has_resource() const {
    return find_slot(type_key<T>()) != nullptr;
  }
  // Read access; nullptr when missing. Never marks the resource changed.
  template <class T>
  const T* resource() const {
    const ResourceSlot* slot = find_slot(type_key<T>());
    return slot == nullptr ? nullptr : &static_cast<Holder<T>*>(slot->holder.get())->value;
  }
  // Write access; marks the resource changed.
  template <class T>
  T* resource_mut() {
    ResourceSlot* slot = find_slot(type_key<T>());
    if (slot == nullptr) return nullptr;
    slot->ticks.changed = change_tick_;
    return &static_cast<Holder<T>*>(slot->holder.get())->value;
  }
  // Write access that leaves the change tick alone (for system parameters,
  // which mark on first mutable use).
  template <class T>
  T* resource_mut_quiet() {
    ResourceSlot* slot = find_slot(type_key<T>());
    return slot == nullptr ? nullptr : &static_cast<Holder<T>*>(slot->holder.get())->value;
  }
  template <class T>
  ResourceTicks* resource_ticks() {
    ResourceSlot* slot = find_slot(type_key<T>());
    return slot == nullptr ? nullptr : &slot->ticks;
  }
  // The number of T's resource slot in this world, given at the first ask (present or not) and
  // kept for the world's life through removal and re-insertion: a system resolves its resources
  // once and then reads them by number, with no hashing per run.
  template <class T>
  std::uint32_t resource_index() {
    return slot_index(type_key<T>());
  }
  // The resource in slot `index`, which resource_index<T>() of this world gave; nullptr while
  // it is missing. Leaves the change tick alone.
  template <class T>
  T* resource_at(std::uint32_t index) {
    ResourceSlot& slot = resource_slots_[index];
    return slot.holder ? &static_cast<Holder<T>*>(slot.holder.get())->value : nullptr;
  }
  ResourceTicks* resource_ticks_at(std::uint32_t index) { return &resource_slots_[index].ticks; }

  // ---- change ticks
  Tick change_tick() const { return change_tick_; }
  // Starts a system run: returns the run's tick and moves the world past it,
  // so changes made after the run (by later systems, commands or code
  // outside systems) are newer than anything the run saw.
  Tick increment_change_tick() { return change_tick_++; }
  // The last tick at which the currently running system ran before; systems
  // that take the world directly read it for their change filters.
  Tick last_run_tick() const { return last_run_tick_; }
  void set_last_run_tick(Tick tick) { last_run_tick_ = tick; }
  // Once CHECK_TICK_THRESHOLD ticks have passed since the last time, moves every component and
  // resource tick older than MAX_CHANGE_AGE up to that age and returns true; whoever keeps
  // ticks of its own (the schedules' systems) then clamps them too. The app calls it each frame.
  bool check_change_ticks();
  // Moves the tick on as that many system runs would, at once (for tests of long sessions).
  void advance_change_tick(Tick runs) { change_tick_ += runs; }

  // ---- observers: callbacks tied to one entity, fired by trigger().
  template <class E>
  void observe(Entity target, std::function<void(World&, Entity, const E&)> callback) {
    auto& list = observers_[type_key<E>()][target];
    list.push_back([cb = std::move(callback)](World& w, Entity e, const void* event) {
      cb(w, e, *static_cast<const E*>(event));
    });
  }
  // Runs every observer of E registered on target, in registration order.
  template <class E>
  void trigger(Entity target, const E& event) {
    auto by_type = observers_.find(type_key<E>());
    if (by_type == observers_.end()) return;
    auto by_entity = by_type->second.find(target);
    if (by_entity == by_type->second.end()) return;
    // Copy: an observer may add observers or despawn its entity.
    const auto callbacks = by_entity->second;
    for (const auto& cb : callbacks) cb(*this, target, &event);
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    explicit Holder(T v) : value(std::move(v)) {}
    T value;
  };
  struct ResourceSlot {
    std::unique_ptr<HolderBase> holder;
    ResourceTicks ticks;
  };
  using ErasedObserver = std::function<void(World&, Entity, const void*)>;

  std::uint32_t slot_index(TypeKey key);
  // The slot of a present resource, else nullptr.
  ResourceSlot* find_slot(TypeKey key) {
    const auto it = resource_index_.find(key);
    if (it == resource_index_.end()) return nullptr;
    ResourceSlot& slot = resource_slots_[it->second];
    return slot.holder ? &slot : nullptr;
  }
  const ResourceSlot* find_slot(TypeKey key) const {
    return const_cast<World*>(this)->find_slot(key);
  }

  void despawn_one(Entity e);
  void detach_from_parent(Entity child);

  std::vector<std::uint32_t> generations_;
  std::vector<bool> alive_;
  std::vector<std::uint32_t> free_;
  std::size_t live_count_ = 0;

  std::unordered_map<TypeKey, std::unique_ptr<StorageBase>> storages_;
  std::vector<StorageBase*> storage_order_;
  // Slots are never taken away, and a deque keeps the ones given out in place while others are
  // added, so the pointers a running system holds stay good.
  std::deque<ResourceSlot> resource_slots_;
  std::unordered_map<TypeKey, std::uint32_t> resource_index_;
  std::unordered_map<TypeKey, std::unordered_map<Entity, std::vector<ErasedObserver>>> observers_;

  Tick change_tick_ = 1;
  Tick last_run_tick_ = 0;
  Tick last_check_tick_ = 0;
};

}  // namespace eng
