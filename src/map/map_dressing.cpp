// The dressing's start-up build: the trim meshes under their materials, the props, the glowing
// and animated parts and the lights.
#include "map/map_dressing.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <glm/gtc/constants.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "eng/core/check.hpp"
#include "eng/render/color.hpp"
#include "eng/render/light.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/shadow.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "map/ambient_animation.hpp"
#include "map/dressing_props.hpp"
#include "map/dressing_textures.hpp"
#include "map/dressing_trims.hpp"
#include "render/scene_assets.hpp"
#include "render/view_blockers.hpp"

namespace quillmere::map {
namespace {

using MaterialHandle = eng::Handle<eng::StandardMaterial>;
using MeshHandle = eng::Handle<eng::Mesh>;

constexpr float TEAM_GLOW = 7.0f;
constexpr float LIFT_COLUMN_EXTRA = 1.2f;  // above the lift height
// The rings' starting phases are spaced by a literal 0.25 in spawn_lift_columns, which fills one
// cycle evenly only for four rings, so a new count needs a new step there.
constexpr int RINGS_PER_PAD = 4;
constexpr int EMBER_COUNT = 90;
constexpr int PUFFS_PER_VENT = 5;
// Floor points (x, z) in pairs turned half round the arena's centre: (-18.5, -23) answers (18.5,
// 23). Moving one vent means moving its partner to keep the two halves alike.
constexpr std::array<glm::vec2, 6> VENTS{{{-18.5f, -23.0f},
                                          {18.5f, 23.0f},
                                          {-7.0f, 21.0f},
                                          {7.0f, -21.0f},
                                          {-34.0f, 10.0f},
                                          {34.0f, -10.0f}}};

// Everything the build adds to the three collections and the command queue.
struct Sink {
  // All four are references to what build_map_dressing was handed, so a Sink must not outlive that
  // call.
  eng::Commands& commands;
  eng::Assets<eng::Mesh>& meshes;
  eng::Assets<eng::StandardMaterial>& materials;
  eng::Assets<eng::Image>& images;
};

// Colours are written here as sRGB and pass through this before they reach a material or a light.
// The emissive values do not: they are given as they are and go well above 1.
glm::vec4 linear(glm::vec4 srgba) { return eng::srgb_to_linear(srgba); }

// The colour comes in as sRGB; the alpha of 1 only fills the fourth component for the conversion
// and is dropped again.
void spawn_light(Sink& s, glm::vec3 srgb, float lumens, float range, glm::vec3 at) {
  s.commands.spawn(eng::PointLight{glm::vec3(linear(glm::vec4(srgb, 1.0f))), lumens, range},
                   eng::Transform::from_translation(at));
}

// One mesh, one material, no shadow.
template <class... Extra>
void spawn_glow(Sink& s, MeshHandle mesh, MaterialHandle material, eng::Transform at,
                Extra&&... extra) {
  // The extra components, such as LiftRing, Ember or Steam, go on in the same spawn, so an
  // animated part never exists without the data that moves it.
  s.commands.spawn(eng::Mesh3d{mesh}, eng::MeshMaterial3d{material}, at, eng::NotShadowCaster{},
                   std::forward<Extra>(extra)...);
}

using TrimLayer = render::ArenaMeshBuilder DressingBuilders::*;

// One trim mesh: what stands in no box's place, and each box's share, gone while its box is seen
// through.
void spawn_trim(Sink& s, const arena::Arena& arena, ArenaTrims& trims, TrimLayer layer,
                MaterialHandle material, bool casts_shadows) {
  // Box i of the arena and entry i of the trims must be the same box, as the two lists are walked
  // by one index. The builders are moved out, so each layer can be spawned only once; the other
  // layers and the standing posts stay untouched.
  std::vector<render::LayerShare> shares;
  for (std::size_t i = 0; i < arena.boxes.size(); ++i) {
    const eng::Aabb box = render::box_bounds(arena.boxes[i]);
    // The share is tied to the bounds of the arena box, not to those of its trim, so that a thin
    // rail or lip gives way together with the box it sits on.
    render::add_layer_share(shares, box, std::move(trims.boxes[i].*layer), false);
  }
  render::ArenaMeshBuilder& fixed = trims.fixed.*layer;
  // A layer whose trim all comes from boxes has no fixed quads; it skips the finishing step and
  // hands over an empty mesh.
  eng::Mesh shared =
      fixed.quad_count() > 0 ? render::finish_arena_mesh(std::move(fixed), false) : eng::Mesh{};
  render::spawn_sight_layer(s.commands, s.meshes, eng::MeshMaterial3d{material}, std::move(shared),
                            std::move(shares),
                            {render::SightKind::ArenaBox, render::LAID_ON_OPACITY, casts_shadows});
}

// Made facing +z in its own plane, turned -90 degrees about x to lie flat, facing up.
eng::Mesh flat_annulus(float inner, float outer, std::uint32_t segments) {
  eng::Mesh ring = eng::annulus(inner, outer, segments);
  // The turn is baked into the vertices, so whoever places the ring needs only a translation.
  eng::rotate_mesh(ring, glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1, 0, 0)));
  return ring;
}

// The standing posts and buttresses, in metal, each a blocker over its own box.
void spawn_standing_trim(Sink& s, const ArenaTrims& trims, MaterialHandle metal) {
  // Only the boxes' lists are read: a post put in the fixed set's list would not be drawn. Each
  // post is its own share with its own bounds, so one can fade while its neighbours and its wall
  // stay solid.
  std::vector<render::LayerShare> shares;
  for (const DressingBuilders& box : trims.boxes) {
    for (const eng::Aabb& post : box.standing) {
      render::ArenaMeshBuilder builder;
      render::add_box(builder, post.min, post.max, METAL_COLOUR);
      render::add_layer_share(shares, post, std::move(builder), false);
    }
  }
  // The shared mesh is empty because no post is exempt from being seen through.
  render::spawn_sight_layer(s.commands, s.meshes, eng::MeshMaterial3d{metal}, {}, std::move(shares),
                            {render::SightKind::Dressing, render::SEE_THROUGH_OPACITY, true});
}

// The metal (with the standing posts), dark, hazard-striped and marking meshes.
void spawn_box_trim(Sink& s, const arena::Arena& arena, ArenaTrims& trims) {
  // The material sets no base colour; for the posts, METAL_COLOUR goes in with each box. The posts
  // and the metal layer share this one material.
  const MaterialHandle metal = s.materials.add({.perceptual_roughness = 0.42f, .metallic = 0.85f});
  spawn_standing_trim(s, trims, metal);
  spawn_trim(s, arena, trims, &DressingBuilders::metal, metal, true);
  spawn_trim(s, arena, trims, &DressingBuilders::dark,
             s.materials.add({.perceptual_roughness = 0.6f, .metallic = 0.6f}), true);
  const auto stripes = s.images.add(hazard_stripe_image());
  spawn_trim(s, arena, trims, &DressingBuilders::hazard,
             s.materials.add({.base_color_texture = stripes, .perceptual_roughness = 0.7f}), false);
  spawn_trim(s, arena, trims, &DressingBuilders::marking,
             s.materials.add({.perceptual_roughness = 0.75f}), false);
}

void spawn_base_rings(Sink& s) {
  const MeshHandle ring = s.meshes.add(flat_annulus(3.95f, 4.15f, 64));
  for (const std::uint8_t team : {std::uint8_t{0}, std::uint8_t{1}}) {
    // Team 0 has the negative x side, the same side as the west bands, so the ring and the walls
    // around it glow alike.
    const float x = team == 0 ? -BASE_PAD_X : BASE_PAD_X;
    spawn_glow(s, ring, render::team_material(s.materials, team, TEAM_GLOW),
               eng::Transform::from_xyz(x, BASE_RING_Y, 0.0f));
  }
}

// A glowing column on every pad with four rings rising up it, and the pad's light.
void spawn_lift_columns(Sink& s, const arena::Arena& arena) {
  // Both materials add their light to what is behind them, so overlapping rings and column walls
  // need no sorting. The column shows both faces, as it is an open tube whose far wall is seen
  // from inside. Its emission is a quarter of the rings' (2.25 against 9.0 in blue), which keeps
  // the rings readable against it.
  const auto glow = s.materials.add({.base_color = linear({0.35f, 0.8f, 1.0f, 0.12f}),
                                     .emissive = {0.55f, 1.625f, 2.25f, 1.0f},
                                     .alpha_mode = eng::AlphaMode::Add,
                                     .cull_mode = eng::FaceCulling::None,
                                     .unlit = true});
  const auto ring_material = s.materials.add({.base_color = linear({0.6f, 0.9f, 1.0f, 0.8f}),
                                              .emissive = {2.2f, 6.5f, 9.0f, 1.0f},
                                              .alpha_mode = eng::AlphaMode::Add,
                                              .unlit = true});
  const MeshHandle ring = s.meshes.add(flat_annulus(0.8f, 0.92f, 40));
  for (const arena::LiftPad& pad : arena.pads) {
    const glm::vec3 centre = (pad.area_min + pad.area_max) * 0.5f;
    // For a target at y = 4 the height is 5.2, and the column's middle is set 2.6 above the pad's
    // centre so that its foot stands on it.
    const float height = pad.target.y + LIFT_COLUMN_EXTRA;
    // The column's height is the pad's, so each pad has its own open cylinder.
    const MeshHandle column = s.meshes.add(eng::cylinder(0.95f, height, 32, 1, false));
    spawn_glow(s, column, glow,
               eng::Transform::from_translation(centre + glm::vec3(0.0f, height / 2, 0.0f)));
    for (int i = 0; i < RINGS_PER_PAD; ++i) {
      // All four rings spawn at the same point; what sets them apart is the phase in LiftRing: 0,
      // 0.25, 0.5 and 0.75. The height is the column's own, so the rings' travel follows the pad.
      spawn_glow(s, ring, ring_material, eng::Transform::from_translation(centre),
                 LiftRing{centre + glm::vec3(0.0f, 0.15f, 0.0f), height, 0.25f * float(i)});
    }
    spawn_light(s, {0.4f, 0.8f, 1.0f}, 180000.0f, 9.0f, centre + glm::vec3(0.0f, 1.5f, 0.0f));
  }
}

// The bands are split into two layers because each team's glow is a material of its own, and one
// mesh takes one material.
void spawn_team_bands(Sink& s, const arena::Arena& arena, ArenaTrims& trims) {
  spawn_trim(s, arena, trims, &DressingBuilders::west_band,
             render::team_material(s.materials, 0, TEAM_GLOW), false);
  spawn_trim(s, arena, trims, &DressingBuilders::east_band,
             render::team_material(s.materials, 1, TEAM_GLOW), false);
}

// The sheds' warm lamps with their lights, the centre light under the walkway, the crucible's.
void spawn_warm_lights(Sink& s, const arena::Arena& arena, ArenaTrims& trims) {
  const auto warm = s.materials.add(
      {.base_color = linear({1.0f, 0.75f, 0.45f, 1.0f}), .emissive = {9.0f, 5.0f, 2.2f, 1.0f}});
  // Negating both coordinates gives the east shed: the lamp at (-28.6, -18) is matched by one at
  // (28.6, 18). Two lamps and two sides make four lights.
  for (const float side : {1.0f, -1.0f}) {
    for (const glm::vec2 lamp : SHED_LAMPS) {
      spawn_light(s, {1.0f, 0.72f, 0.42f}, 320000.0f, 13.0f,
                  {lamp.x * side, SHED_LAMP_LIGHT_Y, lamp.y * side});
    }
  }
  // The glowing strips are geometry in the lamp layer and light nothing by themselves here; the
  // point lights above are placed separately, from SHED_LAMPS.
  spawn_trim(s, arena, trims, &DressingBuilders::lamp, warm, false);
  spawn_light(s, {1.0f, 0.75f, 0.5f}, 260000.0f, 11.0f, {0.0f, 1.8f, 0.0f});
  spawn_light(s, {1.0f, 0.5f, 0.15f}, 2400000.0f, 45.0f, {0.0f, 10.7f, 0.0f});
}

// Embers in a loose golden-angle spiral above the crucible, each on its own cycle.
void spawn_embers(Sink& s) {
  const auto material = s.materials.add(
      {.base_color = linear({1.0f, 0.5f, 0.15f, 1.0f}), .emissive = {14.0f, 5.0f, 1.0f, 1.0f}});
  // The builder returns nothing when the sphere would pass its vertex limit, so the result is
  // checked before it is unwrapped. One unit sphere serves all the embers.
  std::optional<eng::Mesh> sphere = eng::icosphere(1.0f, 5);
  CHECK(sphere.has_value(), "the ember sphere is within the mesh builder's vertex limit");
  const MeshHandle mesh = s.meshes.add(std::move(*sphere));
  for (int i = 0; i < EMBER_COUNT; ++i) {
    const float fi = float(i);
    // A turn of 2.399 radians, about 137.5 degrees, keeps neighbours from lining up, and the
    // radius swings between 1 and 4 m. Ember 1 gets a radius of about 2.08 and lands near x =
    // -1.54, z = 1.41. Sines of the index stand in for random numbers, so the layout is the same
    // on every run.
    const float a = 2.399f * fi;
    const float r = 1.0f + 3.0f * std::abs(std::sin(0.37f * fi));
    const float phase = 0.613f * fi;
    spawn_glow(s, mesh, material, eng::Transform::from_xyz(0.0f, 13.2f, 0.0f),
               Ember{{r * std::cos(a), 11.2f, r * std::sin(a)},
                     0.06f + 0.1f * std::abs(std::sin(1.7f * fi)),
                     phase - std::floor(phase)});
  }
}

// A dark plate on every vent and five puffs a fifth of a cycle apart.
void spawn_steam_vents(Sink& s) {
  const auto puff_texture = s.images.add(puff_image());
  const auto steam = s.materials.add({.base_color = linear({0.86f, 0.87f, 0.90f, 0.2f}),
                                      .base_color_texture = puff_texture,
                                      .perceptual_roughness = 1.0f,
                                      .reflectance = 0.0f,
                                      .alpha_mode = eng::AlphaMode::Blend,
                                      .unlit = true});
  const MeshHandle puff = s.meshes.add(eng::quad({1.0f, 1.0f}));
  const auto plate_material = s.materials.add({.base_color = linear({0.04f, 0.04f, 0.05f, 1.0f}),
                                               .perceptual_roughness = 0.8f,
                                               .metallic = 0.5f});
  const MeshHandle plate = s.meshes.add(eng::cuboid({1.4f, 0.02f, 1.4f}));
  for (const glm::vec2 vent : VENTS) {
    // The plate is 0.02 m thick and centred at 0.01, so it rests on y = 0 and its top lies at
    // 0.02, below the puffs' start at 0.1. It uses spawn_glow only to go without a shadow.
    spawn_glow(s, plate, plate_material, eng::Transform::from_xyz(vent.x, 0.01f, vent.y));
    const glm::vec3 base{vent.x, 0.1f, vent.y};
    for (int j = 0; j < PUFFS_PER_VENT; ++j) {
      spawn_glow(s, puff, steam, eng::Transform::from_translation(base),
                 Steam{base, float(j) / float(PUFFS_PER_VENT) * STEAM_CYCLE});
    }
  }
}

}  // namespace

void build_map_dressing(eng::Commands commands, eng::Res<arena::Arena> arena,
                        eng::Res<eng::AssetServer> server,
                        eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                        eng::ResMut<eng::Assets<eng::StandardMaterial>> materials,
                        eng::ResMut<eng::Assets<eng::Image>> images) {
  Sink s{commands, *meshes, *materials, *images};
  // The server hands out one handle per path, so all placements of a model share its scene.
  for (const render::PropPlacement& prop : dressing_props(*arena)) {
    // The root exists at once with its transform, while the scene arrives later; the sight data
    // can be attached now because it depends on the file name and position, not on the loaded
    // model.
    const eng::Entity root =
        commands.spawn(eng::SceneRoot{server->load<eng::Scene>(prop.file)}, prop.transform);
    // Props for which prop_sight returns nothing keep only their scene and transform.
    if (auto sight = render::prop_sight(*arena, prop.file, prop.transform.translation))
      commands.entity(root).insert(std::move(*sight));
  }
  // The three calls that take the trims empty different layers, so their order is free, but they
  // must all follow this build.
  ArenaTrims trims = build_dressing_trims(*arena);
  spawn_box_trim(s, *arena, trims);
  spawn_base_rings(s);
  spawn_lift_columns(s, *arena);
  spawn_team_bands(s, *arena, trims);
  spawn_warm_lights(s, *arena, trims);
  spawn_embers(s);
  spawn_steam_vents(s);
}

}  // namespace quillmere::map
