// The arena world, built once at start-up from the fixed Arena: the textured floor and wall
// meshes, trims and team light strips, the ground, the paint overlay with its coverage image,
// the stadium props, the shared match-object assets, the sky, the lights and the main camera.
// Nothing it makes is ever despawned.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/assets.hpp"
#include "eng/asset/image.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "eng/render/shadow.hpp"
#include "eng/transform/transform.hpp"
#include "render/arena_mesh_builder.hpp"
#include "render/paint_material.hpp"

namespace quillmere::render {

// Texture repeats: one per 6 m on floors and platform tops, one per 4 m on everything else.
inline constexpr float FLOOR_TILE = 6.0f;
inline constexpr float WALL_TILE = 4.0f;
// The overlay lies this far in front of each paintable face, on the side it looks to.
inline constexpr float OVERLAY_OFFSET = 0.015f;

// Where the crowd's stands are: metres and yaw in radians. Each stand's model is drawn this far
// above its row's height, at this scale.
inline constexpr float GRANDSTAND_LIFT = 7.74f;
inline constexpr float GRANDSTAND_SCALE = 18.0f;
struct Grandstand {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float yaw = 0.0f;
};
inline constexpr std::array<Grandstand, 10> GRANDSTANDS{{
    {-34, -1, -38, 0},
    {0, -1, -38, 0},
    {34, -1, -38, 0},
    {-34, -1, 38, glm::pi<float>()},
    {0, -1, 38, glm::pi<float>()},
    {34, -1, 38, glm::pi<float>()},
    {-60, -1, -22, glm::half_pi<float>()},
    {-60, -1, 22, glm::half_pi<float>()},
    {60, -1, -22, -glm::half_pi<float>()},
    {60, -1, 22, -glm::half_pi<float>()},
}};

// One stadium model placed around the arena: scene 0 of its file, turned by `yaw` about y.
struct PropPlacement {
  std::string_view file;
  eng::Transform transform;
};

// The grandstands, then the jumbotrons, floodlights (turned toward the centre), gates and drum
// stacks, in spawn order.
std::vector<PropPlacement> stadium_props();

// The sun's cascades.
inline constexpr eng::CascadeShadowConfig SUN_SHADOWS{4, 0.1f, 170.0f, 16.0f, 0.2f};
// The box its cached map covers at the low quality: the arena, the grandstands and the props
// around it.
inline constexpr eng::CachedShadowRegion SUN_SHADOW_REGION{
    {{-76.0f, -2.0f, -54.0f}, {76.0f, 30.0f, 54.0f}}};

// Drawn faces split by the way they look: up-facing ones to the floor builder (6 m tiles), all
// others to the wall builder (4 m tiles).
struct ArenaFaceBuilders {
  ArenaMeshBuilder floor;
  ArenaMeshBuilder wall;
};
ArenaFaceBuilders build_arena_faces(const arena::Arena& arena);

// The lips around paintable tops, the light bands under tall block tops, and the two teams'
// light strips along tall unpaintable walls (team 0 west of x = 0, team 1 east of it).
struct ArenaTrimBuilders {
  ArenaMeshBuilder lip;
  ArenaMeshBuilder band;
  std::array<ArenaMeshBuilder, 2> strips;
};
ArenaTrimBuilders build_arena_trims(const arena::Arena& arena);

// Both strips of one tall wall from x0 to x1 (metres), split at x = 0. A wall whose maximum x is
// below its minimum is a broken invariant.
void add_team_strips(std::array<ArenaMeshBuilder, 2>& strips, float x0, float x1, float z0,
                     float z1);

// The dark ground under the props: a GROUND_SIZE square centred on the origin, without the part
// the arena's floor box stands on (drawn there, it would only be shaded to be covered).
inline constexpr float GROUND_SIZE = 600.0f;
eng::Mesh build_ground_ring(const arena::Arena& arena);

// One quad per placed face, 1.5 cm in front of it, with atlas texture coordinates (one coverage
// texel per paint cell) and 32-bit indices.
eng::Mesh build_paint_overlay(const arena::Arena& arena);

// An embedded PNG or JPEG as an RGBA8 image (sRGB or linear) with its full mip chain, a tiling
// sampler, and no CPU copy once uploaded. A texture that does not decode stops the program.
eng::Image decode_embedded_texture(std::span<const std::uint8_t> bytes, bool srgb);

// Start-up system: everything above, in its fixed order, and the PaintCoverage and SceneAssets
// resources (in place from the first frame). The floor, wall, trim and overlay meshes merge each
// box's share, which is also drawn on its own, seen through while its box stands in the view.
void setup_arena_world(eng::Commands commands, eng::Res<arena::Arena> arena,
                       eng::Res<eng::AssetServer> server,
                       eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                       eng::ResMut<eng::Assets<eng::Image>> images,
                       eng::ResMut<eng::Assets<eng::StandardMaterial>> materials,
                       eng::ResMut<eng::Assets<PaintMaterial>> paint_materials);

}  // namespace quillmere::render
