// The view blockers' systems: props' meshes marked once spawned, and every blocker faded in and
// out each frame by where the camera and the local champion are.
#include "render/view_blockers.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::render {

void mark_prop_sight_blockers(eng::Commands commands,
                              eng::Query<const eng::SceneInstance&, eng::With<SightBlockingProp>,
                                         eng::Added<eng::SceneInstance>>
                                  props,
                              eng::Query<const eng::Children&> nodes,
                              eng::Query<const eng::Mesh3d&> meshes) {
  for (auto [root, instance] : props) {
    for (const eng::Entity node : instance.nodes) {
      const auto children = nodes.get(node);
      if (!children) continue;
      for (const eng::Entity child : std::get<1>(*children).entities) {
        if (meshes.get(child)) commands.entity(child).insert(SightBlocker{}, eng::SeeThrough{});
      }
    }
  }
}

void fade_sight_blockers(
    eng::Res<eng::Time> time, eng::Res<eng::Assets<eng::Mesh>> meshes,
    eng::Query<const sim::Champion&> champions,
    eng::Query<const eng::Transform&, eng::With<MainCamera>> cameras,
    eng::Query<eng::Mut<SightBlocker>, eng::Mut<eng::SeeThrough>, const eng::Mesh3d&,
               const eng::GlobalTransform&>
        blockers,
    eng::Query<eng::Mut<eng::SeeThrough>, eng::With<MergedSightBlockers>,
               eng::Without<SightBlocker>>
        merged,
    eng::Query<eng::Mut<eng::Visibility>, eng::With<SightBlockerPieces>> pieces) {
  const sim::Champion* local = sim::local_champion(champions);
  const auto camera = cameras.single();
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
  bool any_see_through = false;
  for (auto [entity, blocker, see_through, mesh3d, global] : blockers) {
    if (!blocker.read().bounds) {
      const eng::Mesh* mesh = meshes->get(mesh3d.mesh);
      const std::optional<eng::Aabb> own = mesh ? eng::compute_aabb(*mesh) : std::nullopt;
      if (own) blocker->bounds = placed_bounds(*own, global.matrix);
    }
    const std::optional<eng::Aabb>& bounds = blocker.read().bounds;
    bool in_the_way = watching && bounds && glm::all(glm::lessThanEqual(bounds->min, reach.max)) &&
                      glm::all(glm::lessThanEqual(reach.min, bounds->max)) &&
                      box_in_the_way(*bounds, eye, points);
    if (in_the_way) {
      const eng::Mesh* mesh = meshes->get(mesh3d.mesh);
      in_the_way = mesh != nullptr && mesh_in_the_way(*mesh, global.matrix, eye, points);
    }
    const float opacity = eased_opacity(see_through.read().opacity, in_the_way, dt);
    see_through.set_if_changed({opacity});
    any_see_through = any_see_through || opacity < 1.0f;
  }
  for (auto [entity, see_through] : merged) {
    see_through.set_if_changed({any_see_through ? 0.0f : 1.0f});
  }
  for (auto [entity, visibility] : pieces) {
    visibility.set_if_changed(any_see_through ? eng::Visibility::Inherited
                                              : eng::Visibility::Hidden);
  }
}

}  // namespace quillmere::render
