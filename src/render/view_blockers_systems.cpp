// The view blockers' systems and their spawning: layers with their blockers, props' meshes marked
// once spawned, every blocker faded in and out each frame by where the camera and the local
// champion are, and the layers merging their opaque blockers again.
#include "render/view_blockers.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::render {

// Spawns merged layers and keeps them in step with what blocks the view. A layer is one mesh
// entity plus a hidden entity per share, while prop meshes get the same blocker component once
// their scene is there. Each frame the fade tests blockers against the lines from the camera to
// the champion and eases their opacity; the merge must follow it, because it reads that opacity to
// decide which shares the merged mesh holds and which blockers show themselves. Index i means the
// same blocker, share and flag in all three lists of a layer.
std::vector<eng::Entity> spawn_sight_layer_meshes(eng::Commands& commands,
                                                  eng::Assets<eng::Mesh>& meshes, eng::Mesh fixed,
                                                  std::vector<LayerShare> shares, LayerLook look) {
  // Every flag starts true, matching the blockers spawned hidden below and the first merge, which
  // takes in all shares.
  SightLayer layer{std::move(fixed), {}, {}, std::vector<bool>(shares.size(), true)};
  // The first slot is held for the layer's own entity, which can be spawned only after its
  // blockers because it carries their ids.
  std::vector<eng::Entity> spawned{eng::Entity{}};
  for (LayerShare& share : shares) {
    // What is laid on a box may reach past it (trims hang under a bridge, lips overhang its
    // edge): the blocker stands wherever its share is drawn.
    if (const std::optional<eng::Aabb> drawn = eng::compute_aabb(share.mesh)) {
      share.bounds = {glm::min(share.bounds.min, drawn->min),
                      glm::max(share.bounds.max, drawn->max)};
    }
    // About its centre, so that see-through blockers sort back to front among the blended draws.
    const glm::vec3 centre = share.bounds.center();
    // A copy, since the layer keeps the share itself in world space for merging. The shift by
    // -centre and the blocker's translation cancel out, so it is drawn exactly where the merged
    // mesh had it.
    eng::Mesh own = share.mesh;
    eng::translate_mesh(own, -centre);
    const eng::Entity blocker =
        commands.spawn(eng::Mesh3d{meshes.add(std::move(own))},
                       eng::Transform::from_translation(centre), eng::Visibility::Hidden,
                       SightBlocker{share.bounds, look.kind, look.faded}, eng::SeeThrough{});
    if (!look.casts_shadows) commands.entity(blocker).insert(eng::NotShadowCaster{});
    layer.blockers.push_back(blocker);
    layer.shares.push_back(std::move(share.mesh));
    spawned.push_back(blocker);
  }
  // Must come before the layer is moved into its entity.
  const eng::Handle<eng::Mesh> merged = meshes.add(merged_shares(layer));
  spawned.front() = commands.spawn(eng::Mesh3d{merged}, eng::Transform{},
                                   eng::Visibility::Inherited, std::move(layer));
  if (!look.casts_shadows) commands.entity(spawned.front()).insert(eng::NotShadowCaster{});
  return spawned;
}

void mark_prop_sight_blockers(
    eng::Commands commands,
    eng::Query<const eng::SceneInstance&, const SightBlockingProp&, eng::Added<eng::SceneInstance>>
        props,
    eng::Query<const eng::Children&> nodes, eng::Query<const eng::Mesh3d&> meshes) {
  for (auto [root, instance, prop] : props) {
    // With a box, every mesh of the prop is judged by that one box, so they fade together. Without
    // one the defaults apply, and the empty bounds are measured from each mesh by the fade.
    const SightBlocker blocker =
        prop.box ? SightBlocker{prop.box, SightKind::ArenaBox, BOX_SEE_THROUGH_OPACITY}
                 : SightBlocker{};
    for (const eng::Entity node : instance.nodes) {
      const auto children = nodes.get(node);
      if (!children) continue;
      // Only direct children of the instance's nodes are looked at; those without a mesh are
      // passed over.
      for (const eng::Entity child : std::get<1>(*children).entities) {
        if (meshes.get(child)) commands.entity(child).insert(blocker, eng::SeeThrough{});
      }
    }
  }
}

void fade_sight_blockers(eng::Res<eng::Time> time, eng::Res<eng::Assets<eng::Mesh>> meshes,
                         eng::Query<const sim::Champion&> champions,
                         eng::Query<const eng::Transform&, eng::With<MainCamera>> cameras,
                         eng::Query<eng::Mut<SightBlocker>, eng::Mut<eng::SeeThrough>,
                                    const eng::Mesh3d&, const eng::GlobalTransform&>
                             blockers) {
  const sim::Champion* local = sim::local_champion(champions);
  const auto camera = cameras.single();
  // Without a champion or a camera nothing counts as in the way, so the loop below still runs and
  // eases every blocker back to opaque. The zero eye and points are then mere placeholders.
  const bool watching = local != nullptr && camera.has_value();
  const glm::vec3 eye = watching ? std::get<1>(*camera).translation : glm::vec3(0.0f);
  const std::array<glm::vec3, 4> points =
      watching ? sight_points(local->position, local->yaw) : std::array<glm::vec3, 4>{};
  // Only what overlaps the box around the lines can stand on one of them.
  eng::Aabb reach{eye, eye};
  for (const glm::vec3 p : points) {
    reach.min = glm::min(reach.min, p);
    reach.max = glm::max(reach.max, p);
  }
  const float dt = time->delta_secs();
  for (auto [entity, blocker, see_through, mesh3d, global] : blockers) {
    const SightKind kind = blocker.read().kind;
    // Zones move, so they are measured anew each frame, the others once. If the mesh is not stored
    // yet the bounds stay empty, the blocker does not fade, and the next frame tries again.
    if (!blocker.read().bounds || kind == SightKind::Zone) {
      const eng::Mesh* mesh = meshes->get(mesh3d.mesh);
      const std::optional<eng::Aabb> own = mesh ? eng::compute_aabb(*mesh) : std::nullopt;
      if (own) blocker->bounds = placed_bounds(*own, global.matrix);
    }
    const std::optional<eng::Aabb>& bounds = blocker.read().bounds;
    const std::span<const glm::vec3> lines = points_for(kind, points);
    // Tests run from cheap to costly: overlap with the reach, then the lines against the box, and
    // only then the triangles below.
    bool in_the_way = watching && bounds && glm::all(glm::lessThanEqual(bounds->min, reach.max)) &&
                      glm::all(glm::lessThanEqual(reach.min, bounds->max)) &&
                      box_in_the_way(*bounds, eye, lines);
    // A line can cross the bounds of a thin or hollow mesh and still miss it, so the triangles
    // decide. An arena box is its own shape and needs no second test.
    if (in_the_way && kind != SightKind::ArenaBox) {
      const eng::Mesh* mesh = meshes->get(mesh3d.mesh);
      in_the_way = mesh != nullptr && mesh_in_the_way(*mesh, global.matrix, eye, lines);
    }
    see_through.set_if_changed(
        {eased_opacity(see_through.read().opacity, in_the_way, dt, blocker.read().faded)});
  }
}

void merge_opaque_sight_blockers(
    eng::ResMut<eng::Assets<eng::Mesh>> meshes,
    eng::Query<eng::Mut<SightLayer>, const eng::Mesh3d&, eng::Mut<eng::Visibility>> layers,
    eng::Query<const eng::SeeThrough&, eng::Mut<eng::Visibility>, eng::With<SightBlocker>,
               eng::Without<SightLayer>>
        blockers) {
  for (auto [entity, layer, mesh3d, visibility] : layers) {
    bool changed = false;
    const SightLayer& now = layer.read();
    for (std::size_t i = 0; i < now.blockers.size(); ++i) {
      const auto blocker = blockers.get(now.blockers[i]);
      // A blocker still easing back counts as see-through until it reaches 1. One whose entity is
      // not found counts as opaque, so its share is drawn in the merged mesh instead of vanishing.
      const bool opaque = !blocker || std::get<1>(*blocker).opacity >= 1.0f;
      // Skips blockers whose state has not flipped, so a layer is rebuilt only in frames where one
      // does.
      if (opaque == now.merged[i]) continue;
      changed = true;
      layer->merged[i] = opaque;
      if (blocker) {
        // Flips together with the merged flag: the share is drawn either by the merged mesh or by
        // its own entity, not by both.
        std::get<2>(*blocker).set_if_changed(opaque ? eng::Visibility::Hidden
                                                    : eng::Visibility::Inherited);
      }
    }
    if (!changed) continue;
    eng::Mesh merged = merged_shares(layer.read());
    // Checked before the mesh is moved from below. It is empty when the layer has no fixed part
    // and all its blockers are seen through.
    visibility.set_if_changed(merged.positions.empty() ? eng::Visibility::Hidden
                                                       : eng::Visibility::Inherited);
    // Replaces the contents behind the existing handle, so the layer's Mesh3d needs no change.
    if (eng::Mesh* mesh = meshes->get_mut(mesh3d.mesh)) *mesh = std::move(merged);
  }
}

}  // namespace quillmere::render
