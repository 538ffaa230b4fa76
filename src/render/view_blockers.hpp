// What stands between the main camera and the local champion without being one of the arena's
// boxes (the corner posts, buttresses and props): drawn see-through while it is in the way. The
// boxes keep the boom's rule, which pulls the camera in front of them.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "eng/app/system_param.hpp"
#include "eng/asset/assets.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"

namespace quillmere::render {

// On a mesh entity that may stand in the view; `bounds` is its world box, measured once its
// place is known (it never moves).
struct SightBlocker {
  std::optional<eng::Aabb> bounds;
};

// On a prop's scene root: the meshes of its scene become SightBlockers once it is spawned.
struct SightBlockingProp {};

// Many small blockers may be drawn as one merged mesh, which carries MergedSightBlockers, while
// none is see-through; their own entities, under a parent with SightBlockerPieces, are hidden.
// While one is, the merged mesh is not drawn (it still casts their shadows) and the pieces are,
// so that one can be seen through. A frame with nothing in the way draws one mesh for them all.
struct MergedSightBlockers {};
struct SightBlockerPieces {};

// What is left of a blocker's opacity while it is in the way, and how fast it gets there and
// back (per second).
inline constexpr float SEE_THROUGH_OPACITY = 0.3f;
inline constexpr float SEE_THROUGH_RATE = 12.0f;

// Whether a prop of this model may be seen through. Not those that fill a box of the arena (its
// look, under the boom's rule) nor those lying flat on the floor.
bool prop_fades_in_the_way(std::string_view file);

// Where the view must reach: the champion's legs, chest and head, and the boom's pivot over its
// shoulder, where the crosshair's line passes it.
std::array<glm::vec3, 4> sight_points(glm::vec3 position, float yaw);

// Whether the box stands on a line from the eye to any of the points; an eye inside it counts.
bool box_in_the_way(const eng::Aabb& box, glm::vec3 eye, std::span<const glm::vec3> points);

// The same for the triangles of `mesh` placed by `placement`.
bool mesh_in_the_way(const eng::Mesh& mesh, const glm::mat4& placement, glm::vec3 eye,
                     std::span<const glm::vec3> points);

// The world box around `box` placed by `placement`.
eng::Aabb placed_bounds(const eng::Aabb& box, const glm::mat4& placement);

// One frame of easing toward see-through while in the way, else back to opaque; it lands on the
// target once within a hundredth of it.
float eased_opacity(float opacity, bool in_the_way, float dt);

// Update: the meshes of a prop spawned since become blockers.
void mark_prop_sight_blockers(eng::Commands commands,
                              eng::Query<const eng::SceneInstance&, eng::With<SightBlockingProp>,
                                         eng::Added<eng::SceneInstance>>
                                  props,
                              eng::Query<const eng::Children&> nodes,
                              eng::Query<const eng::Mesh3d&> meshes);

// Post-update, after the camera has moved: blockers between its eye and the local champion
// turn see-through, the others opaque again (all of them when there is no local champion); the
// merged meshes give way to their pieces while any blocker is see-through.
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
    eng::Query<eng::Mut<eng::Visibility>, eng::With<SightBlockerPieces>> pieces);

}  // namespace quillmere::render
