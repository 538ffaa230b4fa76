// What stands between the main camera and the local champion, drawn see-through while it is in
// the way: the arena's boxes with their trims and the props that fill them, the dressing's posts,
// buttresses and props, and the zones' columns. The boom keeps its own rule (it stops in front of
// a box on its line); these stand beside that line, between the eye and the body.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "eng/asset/assets.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "eng/render/shadow.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "render/arena_mesh_builder.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"

namespace quillmere::render {

// How a blocker is measured and which lines it must keep clear.
enum class SightKind : std::uint8_t {
  // Bounds measured once from its mesh (it never moves); its triangles against the lines to the
  // legs, chest, head and the boom's pivot.
  Dressing,
  // One of the arena's boxes, or what is drawn of it: the box is its shape, against the lines to
  // the chest and head.
  ArenaBox,
  // Bounds measured every frame (it moves); its triangles against the lines to the chest and head.
  Zone,
};

// What is left of a blocker's opacity while it is in the way, and how fast it gets there and
// back (per second). A box of the arena keeps less: it is large, often pale in the sun, and seen
// through a few faces deep (a stair's steps). What is laid on its faces (its paint and trims) goes
// altogether: over the faces it would only thicken them, and glowing trims stay bright at any
// share.
inline constexpr float SEE_THROUGH_OPACITY = 0.3f;
inline constexpr float BOX_SEE_THROUGH_OPACITY = 0.15f;
inline constexpr float LAID_ON_OPACITY = 0.0f;
inline constexpr float SEE_THROUGH_RATE = 12.0f;

// On a mesh entity that may stand in the view; `bounds` is its world box, measured from its
// mesh when not given; `faded` its opacity while in the way.
struct SightBlocker {
  std::optional<eng::Aabb> bounds;
  SightKind kind = SightKind::Dressing;
  float faded = SEE_THROUGH_OPACITY;
};

// On a prop's scene root: the meshes of its scene become SightBlockers once it is spawned, of the
// box it fills when it is that box's look, else on their own.
struct SightBlockingProp {
  std::optional<eng::Aabb> box;
};

// A merged mesh that draws many blockers at once. Each blocker has its own entity with its share
// of the mesh, hidden while it is opaque; once it is seen through, its share leaves the merged
// mesh and the blocker is drawn in its place until it is opaque again. A frame with nothing in
// the way draws one mesh for them all.
struct SightLayer {
  eng::Mesh fixed;                    // what stands in no blocker's place, in world space
  std::vector<eng::Entity> blockers;  // the blockers' entities...
  std::vector<eng::Mesh> shares;      // ...their shares, in world space...
  std::vector<bool> merged;           // ...and whether each is in the merged mesh now
};

// One blocker of a layer: its bounds and its share of the mesh, in world space.
struct LayerShare {
  eng::Aabb bounds;
  eng::Mesh mesh;
};

// A box of the arena in metres, as a blocker's bounds.
eng::Aabb box_bounds(const arena::ArenaBox& box);

// `builder` finished (with tangents when asked) as a share over `bounds`, when it holds anything.
void add_layer_share(std::vector<LayerShare>& shares, const eng::Aabb& bounds,
                     ArenaMeshBuilder&& builder, bool tangents);

// How a prop of this model, placed at `at`, stands in the view: with the box of the arena it
// fills when it is one that the arena mesh leaves out for its look (containers, barriers, silos,
// the pump and the drums), on its own for the others, not at all for the pads lying flat on the
// floor.
std::optional<SightBlockingProp> prop_sight(const arena::Arena& arena, std::string_view file,
                                            glm::vec3 at);

// Where the view must reach: the champion's legs, chest and head, and the boom's pivot over its
// shoulder, where the crosshair's line passes it.
std::array<glm::vec3, 4> sight_points(glm::vec3 position, float yaw);
// The points a blocker of that kind must keep clear, among sight_points.
std::span<const glm::vec3> points_for(SightKind kind, const std::array<glm::vec3, 4>& points);

// Whether the box stands on a line from the eye to any of the points; an eye inside it counts.
bool box_in_the_way(const eng::Aabb& box, glm::vec3 eye, std::span<const glm::vec3> points);

// The same for the triangles of `mesh` placed by `placement`.
bool mesh_in_the_way(const eng::Mesh& mesh, const glm::mat4& placement, glm::vec3 eye,
                     std::span<const glm::vec3> points);

// The world box around `box` placed by `placement`.
eng::Aabb placed_bounds(const eng::Aabb& box, const glm::mat4& placement);

// One frame of easing toward `faded` while in the way, else back to opaque; it lands on the
// target once within a hundredth of it.
float eased_opacity(float opacity, bool in_the_way, float dt, float faded = SEE_THROUGH_OPACITY);

// The layer's fixed part and the shares that are merged now, as one mesh.
eng::Mesh merged_shares(const SightLayer& layer);

// How a layer's blockers stand in the view and are drawn.
struct LayerLook {
  SightKind kind = SightKind::ArenaBox;
  float faded = SEE_THROUGH_OPACITY;
  bool casts_shadows = true;
};

// Spawns a layer of `shares` and `fixed` (all with the same attributes) and a hidden blocker per
// share over its bounds and all its mesh as `look` says, its mesh about their centre. Returns the
// layer's entity and then the blockers', to take the material.
std::vector<eng::Entity> spawn_sight_layer_meshes(eng::Commands& commands,
                                                  eng::Assets<eng::Mesh>& meshes, eng::Mesh fixed,
                                                  std::vector<LayerShare> shares, LayerLook look);

// The same under `material`, a MeshMaterial3d or an extended material's component.
template <class Material>
void spawn_sight_layer(eng::Commands& commands, eng::Assets<eng::Mesh>& meshes,
                       const Material& material, eng::Mesh fixed, std::vector<LayerShare> shares,
                       LayerLook look) {
  for (const eng::Entity e :
       spawn_sight_layer_meshes(commands, meshes, std::move(fixed), std::move(shares), look)) {
    commands.entity(e).insert(material);
  }
}

// Update: the meshes of a prop spawned since become blockers.
void mark_prop_sight_blockers(
    eng::Commands commands,
    eng::Query<const eng::SceneInstance&, const SightBlockingProp&, eng::Added<eng::SceneInstance>>
        props,
    eng::Query<const eng::Children&> nodes, eng::Query<const eng::Mesh3d&> meshes);

// Post-update, after the camera has moved: blockers between its eye and the local champion
// turn see-through, the others opaque again (all of them when there is no local champion).
void fade_sight_blockers(eng::Res<eng::Time> time, eng::Res<eng::Assets<eng::Mesh>> meshes,
                         eng::Query<const sim::Champion&> champions,
                         eng::Query<const eng::Transform&, eng::With<MainCamera>> cameras,
                         eng::Query<eng::Mut<SightBlocker>, eng::Mut<eng::SeeThrough>,
                                    const eng::Mesh3d&, const eng::GlobalTransform&>
                             blockers);

// Right after: every layer whose blockers turned see-through or opaque again merges the opaque
// ones' shares anew and shows the others on their own; a layer left with nothing is hidden.
void merge_opaque_sight_blockers(
    eng::ResMut<eng::Assets<eng::Mesh>> meshes,
    eng::Query<eng::Mut<SightLayer>, const eng::Mesh3d&, eng::Mut<eng::Visibility>> layers,
    eng::Query<const eng::SeeThrough&, eng::Mut<eng::Visibility>, eng::With<SightBlocker>,
               eng::Without<SightLayer>>
        blockers);

}  // namespace quillmere::render
