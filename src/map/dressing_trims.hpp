// The dressing's box-shaped trim, for seven meshes: edge posts, hazard lips, tread
// plates, railings and girders derived from the arena's boxes by their kind, the floor
// markings, the team bands of the tall walls and the base sheds' lamps; and the standing
// posts (buttresses and corner posts), listed one by one.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "arena/arena.hpp"
#include "eng/render/mesh.hpp"
#include "render/arena_mesh_builder.hpp"

namespace quillmere::map {

inline constexpr glm::vec3 METAL_COLOUR{0.34f, 0.36f, 0.40f};
inline constexpr glm::vec3 DARK_COLOUR{0.14f, 0.15f, 0.18f};
inline constexpr glm::vec3 MARKING_COLOUR{0.78f, 0.80f, 0.82f};

// The west shed's lamps (x, z) in metres; the east shed's are these negated. Each is a glowing
// strip with a lamp light under it.
inline constexpr std::array<glm::vec2, 2> SHED_LAMPS{{{-28.6f, -18.0f}, {-24.4f, -20.5f}}};
inline constexpr float SHED_LAMP_LIGHT_Y = 2.22f;

// One builder per mesh; only metal and dark cast shadows.
struct DressingBuilders {
  // The corner posts and buttresses, in metal: drawn each on its own, so that one standing
  // between the camera and the player can be seen through.
  std::vector<eng::Aabb> standing;
  render::ArenaMeshBuilder metal;   // tread plates, railings
  render::ArenaMeshBuilder dark;    // edge-trim posts, cross beams, girders
  render::ArenaMeshBuilder hazard;  // edge-trim lips, the two base lines
  render::ArenaMeshBuilder marking;
  render::ArenaMeshBuilder west_band;  // tall walls whose centre x is 0 or less: team 0
  render::ArenaMeshBuilder east_band;
  render::ArenaMeshBuilder lamp;  // shed lamps and wall strips, light bars under the walkway
};

// The trim of one box by its kind: buttresses on perimeter walls; corner posts and edge trim
// on blocks and tall walls at least 1 m high; tread plates on steps; railings (open through
// x = 0 on sides within 18 m of z = 0), cross beams and girders on walkways. Other kinds get
// nothing here.
void add_box_trim(DressingBuilders& builders, const arena::ArenaBox& box);
// Dashed lines at z = -9 and 9, the centre square, and the hazard-striped base lines.
void add_floor_markings(DressingBuilders& builders);
// A tall wall's bands in its side's team: one under its top, and one 2.6 m above its foot when
// its longer side passes 3.5 m.
void add_team_bands(DressingBuilders& builders, const arena::ArenaBox& box);
// The shed lamps, their wall strips and the light bars under the central walkway, both sides.
void add_shed_lights(DressingBuilders& builders);

// Everything above for the whole arena: what stands in no box's place (the floor markings and the
// sheds' lamps), and each box's own trim, in box order, to be seen through with its box.
struct ArenaTrims {
  DressingBuilders fixed;
  std::vector<DressingBuilders> boxes;
};
ArenaTrims build_dressing_trims(const arena::Arena& arena);

}  // namespace quillmere::map
