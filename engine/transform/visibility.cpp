// Visibility propagation down the hierarchy.
#include "eng/transform/visibility.hpp"

#include <utility>
#include <vector>

#include "eng/ecs/hierarchy.hpp"
#include "eng/transform/transform.hpp"

namespace eng {

namespace {

bool resolve(const Visibility* own, bool parent_visible) {
  if (own == nullptr || *own == Visibility::Inherited) return parent_visible;
  return *own == Visibility::Visible;
}

}  // namespace

void propagate_visibility(World& world) {
  Storage<Transform>* locals = world.storage<Transform>();
  if (locals == nullptr) return;
  std::vector<Entity> missing;
  for (std::size_t slot = 0; slot < locals->dense_size(); ++slot) {
    const Entity e = locals->entity_at(slot);
    if (!e.is_null() && !world.has<InheritedVisibility>(e)) missing.push_back(e);
  }
  for (Entity e : missing) world.insert(e, InheritedVisibility{});

  const Storage<Visibility>* own = world.storage<Visibility>();
  Storage<InheritedVisibility>* computed = world.storage<InheritedVisibility>();
  if (computed == nullptr) return;
  std::vector<std::pair<Entity, bool>> stack;
  for (std::size_t slot = 0; slot < locals->dense_size(); ++slot) {
    const Entity root = locals->entity_at(slot);
    if (root.is_null() || !world.parent_of(root).is_null()) continue;
    stack.emplace_back(root, true);
    while (!stack.empty()) {
      const auto [e, parent_visible] = stack.back();
      stack.pop_back();
      const std::size_t own_slot = own == nullptr ? Storage<Visibility>::npos : own->slot_of(e);
      const bool visible =
          resolve(own_slot == Storage<Visibility>::npos ? nullptr : &own->value_at(own_slot),
                  parent_visible);
      const std::size_t at = computed->slot_of(e);
      // Written only on a change, so Changed<InheritedVisibility> means shown or hidden.
      if (at != Storage<InheritedVisibility>::npos && computed->value_at(at).visible != visible) {
        computed->value_at(at).visible = visible;
        computed->mark_changed(at, world.change_tick());
      }
      if (const std::vector<Entity>* children = world.children_of(e)) {
        for (auto it = children->rbegin(); it != children->rend(); ++it)
          stack.emplace_back(*it, visible);
      }
    }
  }
}

}  // namespace eng
