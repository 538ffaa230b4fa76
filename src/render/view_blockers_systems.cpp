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

void fade_sight_blockers(eng::Res<eng::Time> time, eng::Res<eng::Assets<eng::Mesh>> meshes,
                         eng::Query<const sim::Champion&> champions,
                         eng::Query<const eng::Transform&, eng::With<MainCamera>> cameras,
                         eng::Query<eng::Mut<SightBlocker>, eng::Mut<eng::SeeThrough>,
                                    const eng::Mesh3d&, const eng::GlobalTransform&>
                             blockers) {
  const sim::Champion* local = sim::local_champion(champions);
  const auto camera = cameras.single();
  const bool watching = local != nullptr && camera.has_value();
  const glm::vec3 eye = watching ? std::get<1>(*camera).translation : glm::vec3(0.0f);
  const std::array<glm::vec3, 4> points =
      watching ? sight_points(local->position, local->yaw) : std::array<glm::vec3, 4>{};
  const float dt = time->delta_secs();
  for (auto [entity, blocker, see_through, mesh3d, global] : blockers) {
    const eng::Mesh* mesh = meshes->get(mesh3d.mesh);
    if (!blocker.read().bounds && mesh != nullptr) {
      if (const std::optional<eng::Aabb> own = eng::compute_aabb(*mesh))
        blocker->bounds = placed_bounds(*own, global.matrix);
    }
    const std::optional<eng::Aabb>& bounds = blocker.read().bounds;
    const bool in_the_way = watching && bounds && box_in_the_way(*bounds, eye, points) &&
                            mesh != nullptr && mesh_in_the_way(*mesh, global.matrix, eye, points);
    see_through.set_if_changed({eased_opacity(see_through.read().opacity, in_the_way, dt)});
  }
}

}  // namespace quillmere::render
