// Transform propagation: only subtrees with a change are recomputed.
#include "eng/transform/propagate.hpp"

#include <vector>

#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"

namespace eng {
namespace {

void propagate_down(World& world, Entity e, const glm::mat4& parent, bool parent_dirty,
                    const ChangeWindow& window) {
  Storage<Transform>* locals = world.storage<Transform>();
  Storage<GlobalTransform>* globals = world.storage<GlobalTransform>();
  const std::size_t local_slot = locals->slot_of(e);
  const std::size_t global_slot = globals->slot_of(e);
  if (local_slot == Storage<Transform>::npos || global_slot == Storage<GlobalTransform>::npos) {
    return;
  }
  const Storage<Parent>* parents = world.storage<Parent>();
  const std::size_t parent_slot = parents == nullptr ? Storage<Parent>::npos : parents->slot_of(e);
  const bool dirty =
      parent_dirty || window.is_new(locals->changed_at(local_slot)) ||
      window.is_new(globals->added_at(global_slot)) ||
      (parent_slot != Storage<Parent>::npos && window.is_new(parents->added_at(parent_slot)));
  glm::mat4 matrix;
  if (dirty) {
    matrix = parent * locals->value_at(local_slot).matrix();
    globals->mark_changed(global_slot, window.this_run);
    globals->value_at(global_slot).matrix = matrix;
  } else {
    matrix = globals->value_at(global_slot).matrix;
  }
  if (const std::vector<Entity>* children = world.children_of(e)) {
    for (Entity child : *children) propagate_down(world, child, matrix, dirty, window);
  }
}

}  // namespace

void propagate_transforms(World& world) {
  const ChangeWindow window{world.last_run_tick(), world.change_tick()};
  Storage<Transform>* locals = world.storage<Transform>();
  if (locals == nullptr) return;

  // Inserting into another storage leaves the Transform slots in place, so no list of the
  // missing ones is needed (a frame that spawns effects would allocate one).
  for (std::size_t slot = 0; slot < locals->dense_size(); ++slot) {
    const Entity e = locals->entity_at(slot);
    if (!e.is_null() && !world.has<GlobalTransform>(e)) world.insert(e, GlobalTransform{});
  }

  // Roots first; the dense order is stable, so the walk is deterministic.
  const glm::mat4 identity(1.0f);
  for (std::size_t slot = 0; slot < locals->dense_size(); ++slot) {
    const Entity e = locals->entity_at(slot);
    if (e.is_null() || !world.parent_of(e).is_null()) continue;
    propagate_down(world, e, identity, false, window);
  }
}

void TransformPlugin::build(App& app) {
  app.add_systems(PostUpdate, system<propagate_transforms>()).in_set(TRANSFORM_PROPAGATE);
  app.add_systems(
      PostUpdate,
      system<propagate_visibility>().in_set(VISIBILITY_PROPAGATE).after(TRANSFORM_PROPAGATE));
}

}  // namespace eng
