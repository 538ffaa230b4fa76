// Visibility propagation down the hierarchy.
#include "eng/transform/visibility.hpp"

#include <vector>

#include "eng/ecs/hierarchy.hpp"
#include "eng/transform/transform.hpp"

namespace eng {

namespace {

bool resolve(const Visibility* own, bool parent_visible) {
  if (own == nullptr || *own == Visibility::Inherited) return parent_visible;
  return *own == Visibility::Visible;
}

struct VisibilityWalk {
  World& world;
  const Storage<Visibility>* own;
  Storage<InheritedVisibility>* computed;
};

// Parents before children, children in order; recursive like the transform walk, so a frame
// keeps no stack on the heap.
void resolve_down(VisibilityWalk& walk, Entity e, bool parent_visible) {
  const std::size_t own_slot =
      walk.own == nullptr ? Storage<Visibility>::npos : walk.own->slot_of(e);
  const bool visible =
      resolve(own_slot == Storage<Visibility>::npos ? nullptr : &walk.own->value_at(own_slot),
              parent_visible);
  const std::size_t at = walk.computed->slot_of(e);
  // Written only on a change, so Changed<InheritedVisibility> means shown or hidden.
  if (at != Storage<InheritedVisibility>::npos && walk.computed->value_at(at).visible != visible) {
    walk.computed->value_at(at).visible = visible;
    walk.computed->mark_changed(at, walk.world.change_tick());
  }
  if (const std::vector<Entity>* children = walk.world.children_of(e)) {
    for (Entity child : *children) resolve_down(walk, child, visible);
  }
}

}  // namespace

void propagate_visibility(World& world) {
  Storage<Transform>* locals = world.storage<Transform>();
  if (locals == nullptr) return;
  // Inserting into another storage leaves the Transform slots in place, so no list of the
  // missing ones is needed (a frame that spawns effects would allocate one).
  for (std::size_t slot = 0; slot < locals->dense_size(); ++slot) {
    const Entity e = locals->entity_at(slot);
    if (!e.is_null() && !world.has<InheritedVisibility>(e)) world.insert(e, InheritedVisibility{});
  }

  VisibilityWalk walk{world, world.storage<Visibility>(), world.storage<InheritedVisibility>()};
  if (walk.computed == nullptr) return;
  for (std::size_t slot = 0; slot < locals->dense_size(); ++slot) {
    const Entity root = locals->entity_at(slot);
    if (root.is_null() || !world.parent_of(root).is_null()) continue;
    resolve_down(walk, root, true);
  }
}

}  // namespace eng
