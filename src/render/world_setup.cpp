// The arena world's start-up build.
#include "render/world_setup.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "assetgen/embedded_textures.hpp"
#include "eng/core/check.hpp"
#include "eng/render/color.hpp"
#include "eng/render/light.hpp"
#include "eng/render/primitives.hpp"
#include "eng/render/shadow.hpp"
#include "eng/scene/scene.hpp"
#include "render/main_camera.hpp"
#include "render/scene_assets.hpp"
#include "render/sky.hpp"
#include "render/team_colours.hpp"
#include "render/view_blockers.hpp"

namespace quillmere::render {
namespace {

// Arena boxes and faces are measured in centimetres and everything drawn is in metres, so each
// arena coordinate here is cast to float and divided by this before use.
constexpr float CM_PER_M = 100.0f;
constexpr glm::vec3 LIP_COLOUR{0.86f, 0.87f, 0.90f};
constexpr float LIP_THICKNESS = 0.03f;
constexpr float BAND_THICKNESS = 0.012f;
// Inclusive, unlike STRIP_MIN_TOP: a block top at exactly 1.0 m gets a band, while a wall of
// exactly 3.0 m gets no strips.
constexpr float BAND_MIN_TOP = 1.0f;
constexpr float STRIP_MIN_TOP = 3.0f;
// Strips stand out this far past both z faces of the wall; flush with them, the two surfaces would
// fight for the same depth.
constexpr float STRIP_PROUD = 0.02f;
constexpr float MIN_STRIP_LENGTH = 0.01f;
constexpr float GROUND_UNDER_FLOOR = 1.0f;  // metres the ground reaches in under the floor's edge

// Heights in metres in the world, not measured from the wall's foot, so strips line up from one
// wall to the next.
struct Strip {
  float bottom;
  float height;
};
// The lower strip runs from 1.00 to 1.07 m and the upper from 3.04 to 3.14 m.
constexpr std::array<Strip, 2> WALL_STRIPS{{{1.00f, 0.07f}, {3.04f, 0.10f}}};

// A prop whose yaw is computed from its position faces the arena centre.
struct PropRow {
  std::string_view file;
  glm::vec3 at;
  // Radians about y. Ignored when faces_centre is set, which is why the floodlight rows leave it
  // at 0.
  float yaw;
  float scale;
  bool faces_centre = false;
};
constexpr float HALF_PI = glm::half_pi<float>();
// Models are taken to front along +Z: a yaw of HALF_PI turns that to +X, so the jumbotron at x =
// -52 looks inward, and its partner at x = 52 needs the opposite sign.
constexpr std::array<PropRow, 14> PROPS{{
    {"models/jumbotron.glb", {-52, 14.44f, 0}, HALF_PI, 14},
    {"models/jumbotron.glb", {52, 14.44f, 0}, -HALF_PI, 14},
    {"models/floodlight.glb", {-46, 19.9f, -30}, 0, 22, true},
    {"models/floodlight.glb", {46, 19.9f, -30}, 0, 22, true},
    {"models/floodlight.glb", {-46, 19.9f, 30}, 0, 22, true},
    {"models/floodlight.glb", {46, 19.9f, 30}, 0, 22, true},
    {"models/gate.glb", {-40, 3.55f, 0}, HALF_PI, 14},
    {"models/gate.glb", {40, 3.55f, 0}, -HALF_PI, 14},
    {"models/drums.glb", {-3, 0.966f, -20}, 0.4f, 1.15f},
    {"models/drums.glb", {3, 0.966f, 20}, 2.2f, 1.15f},
    {"models/drums.glb", {-26, 0.966f, 14}, 0.4f, 1.15f},
    {"models/drums.glb", {26, 0.966f, -14}, 2.2f, 1.15f},
    {"models/drums.glb", {-21, 0.966f, 8}, 0.4f, 1.15f},
    {"models/drums.glb", {21, 0.966f, -8}, 2.2f, 1.15f},
}};

// Turning by yaw takes the model's +Z to (sin yaw, 0, cos yaw), the convention the atan2 in
// stadium_props relies on. The scale is uniform, so proportions hold.
eng::Transform placed(glm::vec3 at, float yaw, float scale) {
  eng::Transform t = eng::Transform::from_translation(at);
  t.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  t.scale = glm::vec3(scale);
  return t;
}

// Four boxes of `thickness` around a top from x0..x1, z0..z1, between heights lo and hi.
void add_rim(ArenaMeshBuilder& b, float x0, float x1, float z0, float z1, float lo, float hi,
             float thickness, glm::vec3 colour) {
  // The two z sides run t past both ends and so fill the corners; the two x sides stop at z0 and
  // z1. The four boxes therefore meet without overlapping.
  const float t = thickness;
  add_box(b, {x0 - t, lo, z0 - t}, {x1 + t, hi, z0}, colour);
  add_box(b, {x0 - t, lo, z1}, {x1 + t, hi, z1 + t}, colour);
  add_box(b, {x0 - t, lo, z0}, {x0, hi, z1}, colour);
  add_box(b, {x1, lo, z0}, {x1 + t, hi, z1}, colour);
}

// Paintable boxes get a lip and perhaps a band, unpaintable ones get team strips if they are tall
// enough; no box gets both.
void add_trims_of(ArenaTrimBuilders& trims, const arena::ArenaBox& box) {
  const float x0 = float(box.min.x) / CM_PER_M, x1 = float(box.max.x) / CM_PER_M;
  const float z0 = float(box.min.z) / CM_PER_M, z1 = float(box.max.z) / CM_PER_M;
  const float y = float(box.max.y) / CM_PER_M;
  if (box.paintable) {
    // A top within 1 cm of height zero or below it, such as a floor level with the origin, has no
    // edge to mark.
    if (y <= 0.01f || !box.drawn) return;
    // The lip rises 2 cm above the top it surrounds: for a top at 1.20 m it spans 1.10 to 1.22 m.
    add_rim(trims.lip, x0, x1, z0, z1, y - 0.10f, y + 0.02f, LIP_THICKNESS, LIP_COLOUR);
    // For the same 1.20 m top the band spans 1.03 to 1.08 m, leaving 2 cm below the lip. It is
    // also thinner than the lip, so the lip overhangs it.
    if (y >= BAND_MIN_TOP && box.kind == arena::BoxKind::Block) {
      add_rim(trims.band, x0, x1, z0, z1, y - 0.17f, y - 0.12f, BAND_THICKNESS, glm::vec3(1.0f));
    }
  } else if (box.drawn && y > STRIP_MIN_TOP) {
    add_team_strips(trims.strips, x0, x1, z0, z1);
  }
}

// Casting shadows needs no component; opting out is what adds one. The default transform suits
// meshes already built in world coordinates.
void spawn_mesh(eng::Commands& commands, eng::Handle<eng::Mesh> mesh,
                eng::Handle<eng::StandardMaterial> material, bool casts_shadows = true,
                eng::Transform at = {}) {
  const eng::Entity e = commands.spawn(eng::Mesh3d{mesh}, eng::MeshMaterial3d{material}, at);
  if (!casts_shadows) commands.entity(e).insert(eng::NotShadowCaster{});
}

// Each box's share of the arena's meshes, by the mesh it goes to: every box a blocker of its own,
// seen through while it stands between the camera and the player.
struct BoxShares {
  // Boxes that give a layer nothing may be absent from its list, so a position here is not a box
  // index; each share carries its own bounds instead.
  std::vector<LayerShare> floor, wall, overlay, lip, band;
  // Indexed by team, in the same order as ArenaTrimBuilders::strips.
  std::array<std::vector<LayerShare>, 2> strips;
};

// Runs the whole-level builders on one box at a time, so a box's share follows the same rules as a
// build of the full arena. A new layer needs a list in BoxShares, a step in this loop and a spawn
// call that consumes it.
BoxShares box_shares(const arena::Arena& arena) {
  BoxShares out;
  // Parallel to arena.boxes: entry i holds the faces of box i.
  const std::vector<std::span<const arena::PaintSurface>> faces = arena::faces_by_box(arena);
  for (std::size_t i = 0; i < arena.boxes.size(); ++i) {
    // The box alone, with its faces: the level's builders make its share.
    arena::Arena one;
    one.boxes = {arena.boxes[i]};
    // The spans own nothing and the builders take a whole Arena, so the faces are copied into the
    // temporary one.
    one.surfaces.assign(faces[i].begin(), faces[i].end());
    // Taken from the box alone and shared by all its layers, so a lip or strip that sticks out is
    // tied to the same bounds as the faces it sits on.
    const eng::Aabb bounds = box_bounds(arena.boxes[i]);
    ArenaFaceBuilders surfaces = build_arena_faces(one);
    add_layer_share(out.floor, bounds, std::move(surfaces.floor), true);
    add_layer_share(out.wall, bounds, std::move(surfaces.wall), true);
    eng::Mesh overlay = build_paint_overlay(one);
    // A box with no face placed in the atlas yields an empty mesh, which is left out.
    if (!overlay.positions.empty()) out.overlay.push_back({bounds, std::move(overlay)});
    ArenaTrimBuilders trims = build_arena_trims(one);
    add_layer_share(out.lip, bounds, std::move(trims.lip), false);
    add_layer_share(out.band, bounds, std::move(trims.band), false);
    for (std::size_t team = 0; team < 2; ++team) {
      add_layer_share(out.strips[team], bounds, std::move(trims.strips[team]), false);
    }
  }
  return out;
}

// A box's own faces stay faintly drawn while it is seen through; what is laid on them goes.
constexpr LayerLook FACES{SightKind::ArenaBox, BOX_SEE_THROUGH_OPACITY, true};
constexpr LayerLook LAID_ON{SightKind::ArenaBox, LAID_ON_OPACITY, true};
// Differs from LAID_ON in its last flag alone, the one that keeps bands and strips from casting
// shadows.
constexpr LayerLook GLOWING{SightKind::ArenaBox, LAID_ON_OPACITY, false};

// Takes the list by value, so callers move theirs in and must not use it afterwards.
void spawn_box_layer(eng::Commands& commands, eng::Assets<eng::Mesh>& meshes,
                     eng::Handle<eng::StandardMaterial> material, std::vector<LayerShare> shares,
                     LayerLook look) {
  spawn_sight_layer(commands, meshes, eng::MeshMaterial3d{material}, {}, std::move(shares), look);
}

// The floor and wall meshes under the embedded textures, normal-mapped.
void spawn_arena_surfaces(eng::Commands& commands, BoxShares& shares,
                          eng::Assets<eng::Mesh>& meshes, eng::Assets<eng::Image>& images,
                          eng::Assets<eng::StandardMaterial>& materials) {
  namespace tex = embedded_textures;
  // Colour textures are decoded as sRGB, normal maps as linear: their texels are directions, and a
  // gamma curve would bend them.
  const auto floor_tiles = images.add(decode_embedded_texture(tex::floor_tiles_jpg(), true));
  const auto floor_normal = images.add(decode_embedded_texture(tex::floor_normal_png(), false));
  const auto wall_panels = images.add(decode_embedded_texture(tex::wall_panels_jpg(), true));
  const auto wall_normal = images.add(decode_embedded_texture(tex::wall_normal_png(), false));
  const auto floor = materials.add({.base_color_texture = floor_tiles,
                                    .perceptual_roughness = 0.34f,
                                    .metallic = 0.25f,
                                    .normal_map_texture = floor_normal});
  const auto wall = materials.add({.base_color_texture = wall_panels,
                                   .perceptual_roughness = 0.48f,
                                   .metallic = 0.4f,
                                   .normal_map_texture = wall_normal});
  spawn_box_layer(commands, meshes, floor, std::move(shares.floor), FACES);
  spawn_box_layer(commands, meshes, wall, std::move(shares.wall), FACES);
}

// Lips, light bands and team strips (the glowing ones cast no shadow), and the dark ground
// below the props.
void spawn_trims_and_ground(eng::Commands& commands, const arena::Arena& arena, BoxShares& shares,
                            eng::Assets<eng::Mesh>& meshes,
                            eng::Assets<eng::StandardMaterial>& materials) {
  // Colours are chosen in sRGB and converted, because the material works in linear light.
  const auto lip =
      materials.add({.base_color = eng::srgb_to_linear(glm::vec4(0.90f, 0.91f, 0.94f, 1.0f)),
                     .perceptual_roughness = 0.28f,
                     .metallic = 0.7f});
  spawn_box_layer(commands, meshes, lip, std::move(shares.lip), LAID_ON);
  // Emissive values above 1 make the band brighter than a fully lit white surface.
  const auto band = materials.add({.emissive = {5.0f, 6.0f, 7.0f, 1.0f}});
  spawn_box_layer(commands, meshes, band, std::move(shares.band), GLOWING);
  // The index picks both the strip geometry and the colour, so team 0's half of the walls, west of
  // x = 0, gets team 0's colour.
  for (std::uint8_t team = 0; team < 2; ++team) {
    const auto strip =
        materials.add({.base_color = team_linear(team), .emissive = 9.0f * team_linear(team)});
    spawn_box_layer(commands, meshes, strip, std::move(shares.strips[team]), GLOWING);
  }
  const auto ground =
      materials.add({.base_color = eng::srgb_to_linear(glm::vec4(0.07f, 0.07f, 0.08f, 1.0f)),
                     .perceptual_roughness = 0.9f});
  // The mesh is built at y = 0, and this transform is what sinks it below the floor; the height is
  // set nowhere else.
  spawn_mesh(commands, meshes.add(build_ground_ring(arena)), ground, true,
             eng::Transform::from_xyz(0.0f, -1.05f, 0.0f));
}

// The coverage image, the overlay quads under the one paint material, and PaintCoverage.
void spawn_paint_overlay(eng::Commands& commands, BoxShares& shares, eng::Assets<eng::Mesh>& meshes,
                         eng::Assets<eng::Image>& images,
                         eng::Assets<PaintMaterial>& paint_materials) {
  // The material and the PaintCoverage resource hold the same handle, so a change to the image
  // made through the resource shows on every overlay quad.
  const eng::Handle<eng::Image> coverage = images.add(coverage_image());
  const auto material = paint_materials.add(PaintMaterial{.base = {.perceptual_roughness = 0.2f},
                                                          .extension = paint_extension(coverage)});
  spawn_sight_layer(commands, meshes, eng::ExtendedMaterial3d<PaintExtension>{material}, {},
                    std::move(shares.overlay), LAID_ON);
  commands.insert_resource(PaintCoverage{coverage, 0.0f});
}

// The sky cube, the shadowed sun, the four floodlight lamps and the main camera.
void spawn_sky_lights_and_camera(eng::Commands& commands, eng::Assets<eng::Image>& images) {
  const eng::Handle<eng::Image> sky = images.add(sky_cubemap());
  eng::DirectionalLight sun{
      .color = glm::vec3(eng::srgb_to_linear(glm::vec4(1.0f, 0.86f, 0.72f, 1.0f))),
      .illuminance = 17000.0f,
      .shadows_enabled = true,
      .shadow_depth_bias = 0.02f,
      .shadow_normal_bias = 1.8f};
  // A directional light shines the same way everywhere, so the transform carries a rotation and no
  // position.
  commands.spawn(sun, SUN_SHADOWS, SUN_SHADOW_REGION,
                 eng::Transform::from_rotation(sun_rotation()));
  const glm::vec3 lamp = glm::vec3(eng::srgb_to_linear(glm::vec4(0.85f, 0.92f, 1.0f, 1.0f)));
  // The lamps hang further in than the floodlight models, which stand at x = ±46 and z = ±30. The
  // two sets are separate, so moving a model does not move its light.
  for (const glm::vec3 at : {glm::vec3(-30, 22, -20), glm::vec3(30, 22, -20),
                             glm::vec3(-30, 22, 20), glm::vec3(30, 22, 20)}) {
    commands.spawn(eng::PointLight{lamp, 500000.0f, 70.0f, 0.0f},
                   eng::Transform::from_translation(at));
  }
  spawn_main_camera(commands, sky);
}

}  // namespace

std::vector<PropPlacement> stadium_props() {
  std::vector<PropPlacement> props;
  for (const Grandstand& g : GRANDSTANDS) {
    // The rows give ground height and the lift brings the scaled model up to it: -1 + 7.74 puts
    // each stand's origin at y = 6.74.
    props.push_back({"models/grandstand.glb",
                     placed({g.x, g.y + GRANDSTAND_LIFT, g.z}, g.yaw, GRANDSTAND_SCALE)});
  }
  for (const PropRow& row : PROPS) {
    // Aims +Z at the origin. For the floodlight at (-46, -30) this is atan2(46, 30), about 0.99
    // rad, which turns +Z to roughly (0.84, 0.55) in x and z, straight at the centre. Height plays
    // no part, so the model is not tilted.
    const float yaw = row.faces_centre ? std::atan2(-row.at.x, -row.at.z) : row.yaw;
    props.push_back({row.file, placed(row.at, yaw, row.scale)});
  }
  return props;
}

ArenaFaceBuilders build_arena_faces(const arena::Arena& arena) {
  ArenaFaceBuilders out;
  for (const arena::PaintSurface& face : arena.surfaces) {
    if (!face.drawn) continue;
    // Axis 1 is y and side 1 the positive direction. An underside has the same axis but the other
    // side, so it goes to the walls.
    if (face.axis == 1 && face.side == 1) {
      add_face(out.floor, face, FLOOR_TILE);
    } else {
      add_face(out.wall, face, WALL_TILE);
    }
  }
  return out;
}

ArenaTrimBuilders build_arena_trims(const arena::Arena& arena) {
  ArenaTrimBuilders trims;
  for (const arena::ArenaBox& box : arena.boxes) add_trims_of(trims, box);
  return trims;
}

// A strip is one box through the wall's full depth, so it shows on both z faces. Each team's part
// goes to its own builder because the teams' materials differ.
void add_team_strips(std::array<ArenaMeshBuilder, 2>& strips, float x0, float x1, float z0,
                     float z1) {
  // Must come before the clamp, since std::clamp is undefined when its lower bound exceeds the
  // upper.
  CHECK(x0 <= x1, "a tall wall's maximum x is below its minimum x");
  // A wall from -10 to 30 splits at 0, giving team 0 ten metres and team 1 thirty. A wall from 5
  // to 20 clamps the split to 5, so team 0's part has no length and team 1 takes it all.
  const float split = std::clamp(0.0f, x0, x1);
  for (const Strip& strip : WALL_STRIPS) {
    const std::array<std::pair<float, float>, 2> segments{{{x0, split}, {split, x1}}};
    for (std::size_t team = 0; team < 2; ++team) {
      const auto [start, end] = segments[team];
      // Drops the empty half of a wall lying on one side of the centre, and slivers under 1 cm.
      if (end - start < MIN_STRIP_LENGTH) continue;
      // White vertices, as on the bands; the team's colour comes from the material given at spawn.
      add_box(strips[team], {start, strip.bottom, z0 - STRIP_PROUD},
              {end, strip.bottom + strip.height, z1 + STRIP_PROUD}, glm::vec3(1.0f));
    }
  }
}

namespace {

// The largest floor box's footprint in metres (x0, z0, x1, z1); none when there is no floor.
std::optional<glm::vec4> floor_footprint(const arena::Arena& arena) {
  std::optional<glm::vec4> best;
  float best_area = 0.0f;
  for (const arena::ArenaBox& box : arena.boxes) {
    if (box.kind != arena::BoxKind::Floor) continue;
    // Packed as x0, z0, x1, z1, so r.y is a z coordinate and r.z an x one; the area below depends
    // on that.
    const glm::vec4 r = glm::vec4(box.min.x, box.min.z, box.max.x, box.max.z) / CM_PER_M;
    const float area = (r.z - r.x) * (r.w - r.y);
    // Starting from zero with a strict comparison rejects a floor without area and keeps the first
    // of equally large ones.
    if (area > best_area) {
      best_area = area;
      best = r;
    }
  }
  return best;
}

// Corners are (x, z) pairs, so the y of each vec2 is the world's z.
void add_ground_quad(eng::Mesh& mesh, glm::vec2 lo, glm::vec2 hi) {
  // A side of the ring vanishes when the floor reaches the ground's edge; skipping it avoids
  // degenerate triangles.
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  // Read before the corners are added, so the indices point at this quad's own four vertices.
  const auto k = std::uint32_t(mesh.positions.size());
  // From above, corners in the order eng::plane winds them.
  for (const glm::vec2 c : {lo, glm::vec2(lo.x, hi.y), hi, glm::vec2(hi.x, lo.y)}) {
    mesh.positions.emplace_back(c.x, 0.0f, c.y);
    mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
    // Coordinates come from the position on the whole square, -300 to 300 m mapping to 0 to 1, so
    // they run on unbroken from one quad to the next.
    mesh.uv0.push_back(c / GROUND_SIZE + 0.5f);
  }
  mesh.indices.insert(mesh.indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
}

}  // namespace

// Cuts the hole by laying four quads around it. With a floor from -40 to 40 in x and -30 to 30 in
// z, the hole runs from -39 to 39 and -29 to 29.
eng::Mesh build_ground_ring(const arena::Arena& arena) {
  const float h = GROUND_SIZE * 0.5f;
  const std::optional<glm::vec4> floor = floor_footprint(arena);
  if (!floor) return eng::plane({GROUND_SIZE, GROUND_SIZE});
  // The hole stops short of the floor's edge: a grazing look under that edge still meets ground.
  const glm::vec2 lo = glm::clamp(glm::vec2(floor->x, floor->y) + GROUND_UNDER_FLOOR, -h, h);
  // Clamped to the square, so a floor larger than the ground cannot push a quad's corner outside
  // it.
  const glm::vec2 hi = glm::clamp(glm::vec2(floor->z, floor->w) - GROUND_UNDER_FLOOR, -h, h);
  eng::Mesh mesh;
  // The first two quads span the full width and include the corners; the last two fill the sides
  // between them, so nothing is covered twice.
  add_ground_quad(mesh, {-h, -h}, {h, lo.y});
  add_ground_quad(mesh, {-h, hi.y}, {h, h});
  add_ground_quad(mesh, {-h, lo.y}, {lo.x, hi.y});
  add_ground_quad(mesh, {hi.x, lo.y}, {h, hi.y});
  return mesh;
}

eng::Mesh build_paint_overlay(const arena::Arena& arena) {
  eng::Mesh mesh;
  constexpr float ATLAS = float(arena::ATLAS_SIZE);
  for (const arena::PaintSurface& face : arena.surfaces) {
    // Having a place in the atlas is the sole test here; the face's drawn flag is not looked at.
    if (!face.atlas_place) continue;
    const bool positive = face.side == 1;
    // The offset follows the face's outward side: a plane at 120 cm facing up lands at 1.215 m,
    // one at -400 cm facing the negative way at -4.015 m. On a platform top that stays just below
    // the lip's upper edge, 2 cm up.
    const float plane =
        float(face.plane) / CM_PER_M + (positive ? OVERLAY_OFFSET : -OVERLAY_OFFSET);
    const float ua = float(face.u_origin) / CM_PER_M;
    // Origin and size are added in centimetres before the conversion, so the edge is rounded once.
    const float ub = float(face.u_origin + face.width) / CM_PER_M;
    const float va = float(face.v_origin) / CM_PER_M;
    const float vb = float(face.v_origin + face.height) / CM_PER_M;
    const auto corners =
        quad_on_axis_plane({{{ua, va}, {ub, va}, {ub, vb}, {ua, vb}}}, face.axis, plane);
    glm::vec3 normal(0.0f);
    normal[int(face.axis)] = positive ? 1.0f : -1.0f;
    // Atlas places count cells, and dividing by the atlas size turns them into 0 to 1. A face at
    // column 64 with 32 columns covers texels 64 up to 96, ending where a neighbour placed at 96
    // would begin.
    const float c0 = float(face.atlas_place->column) / ATLAS;
    const float r0 = float(face.atlas_place->row) / ATLAS;
    const float c1 = float(face.atlas_place->column + face.columns) / ATLAS;
    const float r1 = float(face.atlas_place->row + face.rows) / ATLAS;
    // Same corner order as the positions above; changing one without the other would turn or
    // mirror the paint on its face.
    const std::array<glm::vec2, 4> uvs{{{c0, r0}, {c1, r0}, {c1, r1}, {c0, r1}}};
    const auto k = std::uint32_t(mesh.positions.size());
    for (std::size_t i = 0; i < 4; ++i) {
      mesh.positions.push_back(corners[i]);
      mesh.normals.push_back(normal);
      mesh.uv0.push_back(uvs[i]);
    }
    // The same corners seen from the other side wind the opposite way, so negative faces swap the
    // last two indices of each triangle to keep their front toward the normal.
    if (positive) {
      mesh.indices.insert(mesh.indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
    } else {
      mesh.indices.insert(mesh.indices.end(), {k, k + 2, k + 1, k, k + 3, k + 2});
    }
  }
  return mesh;
}

eng::Image decode_embedded_texture(std::span<const std::uint8_t> bytes, bool srgb) {
  eng::ImageDecodeResult decoded =
      eng::decode_image(bytes, srgb ? eng::ImageFormat::Rgba8Srgb : eng::ImageFormat::Rgba8Linear);
  CHECK(decoded.image.has_value(), "embedded texture must decode");
  eng::Image image = build_mip_chain(std::move(*decoded.image));
  // Set on the image the mip builder returns. Repeat is needed because faces larger than a tile go
  // past 1: a 12 m floor takes two repeats of 6 m. Anisotropic filtering keeps floors sharp at
  // grazing angles.
  image.sampler = {.wrap_u = eng::ImageWrap::Repeat,
                   .wrap_v = eng::ImageWrap::Repeat,
                   .wrap_w = eng::ImageWrap::ClampToEdge,
                   .anisotropy_clamp = 8};
  image.keep_cpu_copy = false;
  return image;
}

void setup_arena_world(eng::Commands commands, eng::Res<arena::Arena> arena,
                       eng::Res<eng::AssetServer> server,
                       eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                       eng::ResMut<eng::Assets<eng::Image>> images,
                       eng::ResMut<eng::Assets<eng::StandardMaterial>> materials,
                       eng::ResMut<eng::Assets<PaintMaterial>> paint_materials) {
  // Must come first: the three calls below each move their own lists out of it, so a list can be
  // spawned once and is spent afterwards.
  BoxShares shares = box_shares(*arena);
  spawn_arena_surfaces(commands, shares, *meshes, *images, *materials);
  spawn_trims_and_ground(commands, *arena, shares, *meshes, *materials);
  spawn_paint_overlay(commands, shares, *meshes, *images, *paint_materials);
  for (const PropPlacement& prop : stadium_props()) {
    const eng::Entity root =
        commands.spawn(eng::SceneRoot{server->load<eng::Scene>(prop.file)}, prop.transform);
    // Props for which prop_sight returns nothing are spawned without the component and otherwise
    // stay the same.
    if (auto sight = prop_sight(*arena, prop.file, prop.transform.translation))
      commands.entity(root).insert(std::move(*sight));
  }
  commands.insert_resource(build_scene_assets(*meshes, *materials, *server));
  spawn_sky_lights_and_camera(commands, *images);
}

}  // namespace quillmere::render
