// Entity lifetime and the parent/child relation of the world.
#include "eng/ecs/world.hpp"

#include <algorithm>

namespace eng {

World::~World() {
  // Resources may own handles into components; drop them first.
  resource_slots_.clear();
  storages_.clear();
}

// A key not seen before gets the deque's current size as its number, so the empty slot must be
// appended in the same call to match it.
std::uint32_t World::slot_index(TypeKey key) {
  const auto [it, added] =
      resource_index_.try_emplace(key, static_cast<std::uint32_t>(resource_slots_.size()));
  if (added) resource_slots_.emplace_back();
  return it->second;
}

bool World::check_change_ticks() {
  if (static_cast<Tick>(change_tick_ - last_check_tick_) < CHECK_TICK_THRESHOLD) return false;
  for (StorageBase* storage : storage_order_) storage->clamp_ticks(change_tick_);
  for (ResourceSlot& slot : resource_slots_) {
    slot.ticks.added = clamp_change_tick(slot.ticks.added, change_tick_);
    slot.ticks.changed = clamp_change_tick(slot.ticks.changed, change_tick_);
  }
  last_run_tick_ = clamp_change_tick(last_run_tick_, change_tick_);
  last_check_tick_ = change_tick_;
  return true;
}

Entity World::spawn() {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(generations_.size());
    CHECK(index != Entity::null().index, "entity index space exhausted");
    generations_.push_back(0);
    alive_.push_back(false);
  }
  alive_[index] = true;
  ++live_count_;
  // A reused index carries a raised generation: after {0, 0} is despawned, the next spawn gives
  // {0, 1}, and is_alive rejects the old handle.
  return Entity{index, generations_[index]};
}

bool World::despawn(Entity e) {
  if (!is_alive(e)) return false;
  // Only the root needs unlinking, because the lists that name its descendants are destroyed along
  // with it.
  detach_from_parent(e);
  despawn_one(e);
  return true;
}

void World::despawn_one(Entity e) {
  if (const Children* children = get<Children>(e)) {
    // Copied because the recursive calls remove components, which may compact the Children storage
    // and move the list being walked.
    const std::vector<Entity> list = children->entities;
    for (Entity child : list) {
      if (is_alive(child)) despawn_one(child);
    }
  }
  for (StorageBase* s : storage_order_) s->remove(e);
  for (auto& [type, by_entity] : observers_) by_entity.erase(e);
  alive_[e.index] = false;
  ++generations_[e.index];
  free_.push_back(e.index);
  --live_count_;
}

void World::detach_from_parent(Entity child) {
  const Parent* parent = get<Parent>(child);
  if (parent == nullptr) return;
  // An emptied list stays on the parent, so children_of then returns an empty vector, not nullptr.
  if (Children* siblings = get_mut<Children>(parent->entity)) {
    auto& list = siblings->entities;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
  }
  // Comes last, since parent points into this storage and removal overwrites or destroys its
  // value.
  storage<Parent>()->remove(child);
}

void World::add_child(Entity parent, Entity child) {
  CHECK(parent != child, "an entity cannot be its own parent");
  if (!is_alive(parent) || !is_alive(child)) return;
  // Walks up from the new parent before anything changes. With A above B above C, add_child(C, A)
  // visits C, B, then A and fails the check.
  for (Entity up = parent; !up.is_null(); up = parent_of(up)) {
    CHECK(up != child, "add_child would make a cycle in the hierarchy");
  }
  // Keeps the child in one list at most; adding it again to the same parent moves it to the end.
  detach_from_parent(child);
  storage_or_create<Parent>().insert(child, Parent{parent}, change_tick_);
  auto& children = storage_or_create<Children>();
  if (Children* existing = get_mut<Children>(parent)) {
    existing->entities.push_back(child);
  } else {
    children.insert(parent, Children{{child}}, change_tick_);
  }
}

void World::remove_parent(Entity child) { detach_from_parent(child); }

Entity World::parent_of(Entity child) const {
  const Parent* p = get<Parent>(child);
  return p == nullptr ? Entity::null() : p->entity;
}

const std::vector<Entity>* World::children_of(Entity parent) const {
  const Children* c = get<Children>(parent);
  return c == nullptr ? nullptr : &c->entities;
}

std::vector<Entity> World::descendants_breadth_first(Entity e) const {
  std::vector<Entity> out;
  if (const std::vector<Entity>* children = children_of(e)) out = *children;
  // The result doubles as the queue: children A, B with A holding C and B holding D grow it from
  // A, B to A, B, C, D. An index is used because insert may reallocate.
  for (std::size_t next = 0; next < out.size(); ++next) {
    if (const std::vector<Entity>* children = children_of(out[next])) {
      out.insert(out.end(), children->begin(), children->end());
    }
  }
  return out;
}

}  // namespace eng
