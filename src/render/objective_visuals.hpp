// The modes' objectives in the 3-D world: a floor ring, a faint disc and a tall translucent
// column per zone, coloured by its capture progress and pulsing while contested, and the Harvest
// cores bobbing and spinning over the floor from their settling until they are gone. Only shows
// the mode state.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

#include "eng/app/system_param.hpp"
#include "eng/asset/assets.hpp"
#include "eng/asset/handle.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "modes/mode_state.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"

namespace quillmere::render {

// The parent of one zone's visual; `index` is the zone's place in the mode state's zones.
struct ZoneVisual {
  std::uint64_t index = 0;
};

// One mesh of a zone visual with its base opacity.
struct ZonePart {
  float alpha = 1.0f;
};

// The visual of one Harvest core.
struct TagVisual {
  std::uint32_t id = 0;
};

// The one core mesh every core visual shares; replaced on every match entry.
struct CoreMesh {
  eng::Handle<eng::Mesh> mesh;
};

inline constexpr float RING_INNER_RADIUS = 2.84f;
inline constexpr float RING_OUTER_RADIUS = 3.0f;
inline constexpr std::uint32_t RING_SEGMENTS = 64;
inline constexpr float DISC_RADIUS = 2.84f;
inline constexpr float COLUMN_RADIUS = 3.0f;
inline constexpr float COLUMN_HALF_HEIGHT = 3.5f;
inline constexpr std::uint32_t COLUMN_SIDES = 48;
inline constexpr float CORE_RADIUS = 0.2f;
inline constexpr float CORE_HALF_HEIGHT = 0.25f;
inline constexpr std::uint32_t CORE_SIDES = 6;

// The ring, disc and column of every zone, each with its own material.
struct ZonePartLayout {
  float alpha = 1.0f;
  glm::vec3 offset{0.0f};
};
// The parts' places among a zone visual's children.
inline constexpr std::size_t DISC_PART = 1;
inline constexpr std::size_t COLUMN_PART = 2;
inline constexpr std::array<ZonePartLayout, 3> ZONE_PARTS{{
    {0.95f, {0.0f, 0.05f, 0.0f}},  // ring
    {0.1f, {0.0f, 0.04f, 0.0f}},   // disc
    {0.09f, {0.0f, 3.5f, 0.0f}},   // column
}};

// Seen from inside, or through its wall at the local champion standing in it, the column would
// tint the view and everyone in the zone: then it stands only this high, a faint edge over the
// ring, and the disc is not drawn. The eye counts as inside from this far outside the wall,
// where the wall alone fills the view.
inline constexpr float INSIDE_EDGE_HEIGHT = 0.6f;
inline constexpr float INSIDE_WALL_MARGIN = 0.25f;

inline constexpr float CORE_LIFT = 0.7f;       // m above the settled core
inline constexpr float CORE_BOB = 0.12f;       // m either way
inline constexpr float CORE_BOB_SPEED = 3.0f;  // rad/s
inline constexpr float CORE_SPIN = 2.2f;       // rad/s about the vertical

// Flat on the floor, facing up: built in the x-y plane, then turned -90 degrees about x.
eng::Mesh zone_ring_mesh();
eng::Mesh zone_disc_mesh();
// Open at both ends, centred on its origin, upright.
eng::Mesh zone_column_mesh();
// A closed hexagonal prism, centred on its origin, upright.
eng::Mesh core_mesh();

// White, translucent, unlit, seen from both sides and casting no shadow.
eng::StandardMaterial zone_part_material(float alpha);

// White mixed in linear RGB towards the colour of the side the progress leans to (team 0 below
// 0), by min(|progress|, 1)^0.6.
glm::vec3 zone_colour(float progress);
// The opacity factor of a contested zone at elapsed time t: 0.65 + 0.35 sin(9 t).
float contested_pulse(double t);
// The pulse while both teams stand in the zone, else 1.
float zone_opacity_factor(const modes::Zone& zone, float pulse);
// Whether an eye at `eye` looks at the column of the zone at `centre` from inside: within its
// radius (and the margin) and below its top.
bool eye_inside_zone(glm::vec3 eye, glm::vec3 centre);
// The column's pose from outside (its full height) and from inside (the faint edge).
eng::Transform zone_column_pose(bool from_inside);
// Where a core's visual floats at elapsed time t: bobbing over the core, spun about y.
eng::Transform core_pose(const modes::Core& core, double t);

// On entering a match, right after the mode state is made: every zone's ring, disc and column,
// each seen through while it stands between the camera and the local champion, and the core mesh
// (also in modes without cores).
void spawn_objective_visuals(eng::Commands commands, eng::Res<modes::ModeState> state,
                             eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                             eng::ResMut<eng::Assets<eng::StandardMaterial>> materials);

// Right after the zone status: the visual of each core settled since, over the core, without its
// material, in core order.
void spawn_core_visuals(eng::Commands commands, eng::Res<CoreMesh> mesh,
                        eng::Res<modes::ModeState> state, eng::Query<const TagVisual&> visuals);

// Every frame: zone visuals follow their zones and take their colour and pulse; core visuals
// bob and spin, and go when their core has left the state.
void animate_objectives(
    eng::Commands commands, eng::Res<eng::Time> time, eng::Res<modes::ModeState> state,
    eng::Query<const ZoneVisual&, eng::Transform&, eng::Option<const eng::Children&>> zones,
    eng::Query<const ZonePart&, const eng::MeshMaterial3d&> parts,
    eng::Query<const TagVisual&, eng::Transform&> cores,
    eng::ResMut<eng::Assets<eng::StandardMaterial>> materials);

// Post-update, after the camera has moved: the zone the eye is in, or the local champion stands
// in, shows its ring and a faint edge in place of its disc and column; every other zone shows
// all its parts.
void show_zone_edges_from_inside(eng::Res<modes::ModeState> state,
                                 eng::Query<const sim::Champion&> champions,
                                 eng::Query<const eng::Transform&, eng::With<MainCamera>> cameras,
                                 eng::Query<const ZoneVisual&, const eng::Children&> zones,
                                 eng::Query<const ZonePart&, eng::Mut<eng::Transform>,
                                            eng::Mut<eng::Visibility>, eng::Without<MainCamera>>
                                     parts);

}  // namespace quillmere::render
