// The arena world on the real level: how faces split between the builders, the trims and team
// strips, the paint overlay, the stadium props, and a start-up run in a headless world.
#include "render/world_setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/environment.hpp"
#include "eng/render/light.hpp"
#include "eng/render/shadow.hpp"
#include "eng/scene/scene.hpp"
#include "render/main_camera.hpp"
#include "render/scene_assets.hpp"
#include "render/view_blockers.hpp"

namespace quillmere::render {
namespace {

// Checks the arena's render geometry in two ways: the builder functions are called directly, on
// the real level or on small hand-made arenas, and the start-up system is run in a headless app.
// The level is built on first use and then shared as const, so a test that needs other boxes makes
// its own arena. The builder tests count quads and look at single vertices, while the fixture
// tests read the spawned meshes, lights, props and camera back through resources and queries. One
// of them runs the builders again on the level and compares their totals with the spawned layers.
const arena::Arena& level() {
  static const arena::Arena arena = arena::build_arena_boxes();
  return arena;
}

// The expected counts come from the surfaces' own flags, so they follow the level when its boxes
// change. Being drawn sends a face to the floor or wall builder, having an atlas place sends it to
// the overlay, and a face may have either one without the other.
TEST(ArenaFaces, DrawnFacesSplitIntoFloorsAndWallsAndPlacedOnesGetOverlayQuads) {
  std::size_t up = 0, other = 0, placed = 0, hidden_but_placed = 0;
  for (const arena::PaintSurface& f : level().surfaces) {
    if (f.atlas_place) ++placed;
    if (f.atlas_place && !f.drawn) ++hidden_but_placed;
    // The atlas counts must come before this skip, because an undrawn face can still hold a place
    // in the atlas.
    if (!f.drawn) continue;
    (f.axis == 1 && f.side == 1 ? up : other) += 1;
  }
  const ArenaFaceBuilders faces = build_arena_faces(level());
  EXPECT_EQ(faces.floor.quad_count(), up);
  EXPECT_EQ(faces.wall.quad_count(), other);
  // A quad is two triangles over four shared corners, hence six indices here and four positions
  // per face in the overlay.
  EXPECT_EQ(faces.floor.indices.size(), 6 * up);
  for (const glm::vec3& n : faces.floor.normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
  const eng::Mesh overlay = build_paint_overlay(level());
  EXPECT_EQ(overlay.positions.size(), 4 * placed);
  EXPECT_EQ(overlay.indices.size(), 6 * placed);
  EXPECT_TRUE(overlay.colors.empty());
  EXPECT_TRUE(overlay.tangents.empty());
  // An empty level would meet the equalities above with zeros, so both kinds of face must be
  // present.
  EXPECT_GT(up, 0u);
  EXPECT_GT(other, up);
  // Paintable faces whose look the dressing makes still take paint.
  EXPECT_LE(hidden_but_placed, placed);
}

TEST(ArenaFaces, DownwardFacesAreWallsAndUndrawnOnesAreLeftOut) {
  arena::Arena arena;
  arena::PaintSurface down;
  down.axis = 1;
  down.side = 0;
  down.width = down.height = 100;
  down.drawn = 1;
  // Copied once the size and axis are set, so the two faces differ only in what follows: side 1
  // turns this one upward, and clearing `drawn` must then keep it out of the floor builder.
  arena::PaintSurface hidden = down;
  hidden.side = 1;
  hidden.drawn = 0;
  hidden.atlas_place = arena::AtlasPlace{10, 20};
  hidden.columns = hidden.rows = 4;
  arena.surfaces = {down, hidden};
  const ArenaFaceBuilders faces = build_arena_faces(arena);
  EXPECT_EQ(faces.floor.quad_count(), 0u);
  EXPECT_EQ(faces.wall.quad_count(), 1u);
  EXPECT_EQ(faces.wall.normals[0], glm::vec3(0, -1, 0));
  EXPECT_EQ(build_paint_overlay(arena).positions.size(), 4u);  // placed, though not drawn
}

// Two faces with the same size and atlas place but different axis and side, which shows what
// depends on the facing: the direction of the offset, the normal and the order of the corners.
TEST(PaintOverlay, QuadsLieProudOfTheirFaceWithAtlasCoordinates) {
  arena::PaintSurface toward_minus_x;
  toward_minus_x.axis = 0;
  toward_minus_x.side = 0;
  toward_minus_x.plane = 400;
  toward_minus_x.u_origin = 0;
  toward_minus_x.v_origin = -100;
  toward_minus_x.width = 200;
  toward_minus_x.height = 100;
  toward_minus_x.columns = 8;
  toward_minus_x.rows = 4;
  toward_minus_x.atlas_place = arena::AtlasPlace{512, 256};
  arena::PaintSurface top = toward_minus_x;
  top.axis = 1;
  top.side = 1;
  top.plane = 150;
  arena::Arena arena;
  arena.surfaces = {toward_minus_x, top};
  const eng::Mesh overlay = build_paint_overlay(arena);
  ASSERT_EQ(overlay.positions.size(), 8u);
  // Surfaces are in centimetres and meshes in metres, so plane 400 becomes 4.0. The offset of
  // 0.015 follows the normal, which points to -x here and brings the quad to 3.985.
  EXPECT_FLOAT_EQ(overlay.positions[0].x, 4.0f - 0.015f);
  EXPECT_EQ(overlay.normals[0], glm::vec3(-1, 0, 0));
  // Both quads are cut along the diagonal from their first to their third corner, but this one
  // runs round its corners in the opposite direction to the top face below.
  EXPECT_EQ(std::vector<std::uint32_t>(overlay.indices.begin(), overlay.indices.begin() + 6),
            (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
  // The first corner lies at the atlas place, and the third lies across from it, one texel on per
  // cell: 512 + 8 columns = 520 and 256 + 4 rows = 260, each divided by the atlas size of 1024.
  EXPECT_EQ(overlay.uv0[0], glm::vec2(512.0f / 1024.0f, 256.0f / 1024.0f));
  EXPECT_EQ(overlay.uv0[2], glm::vec2(520.0f / 1024.0f, 260.0f / 1024.0f));
  // Vertex 4 opens the second quad. Its side is 1, so the offset is added this time: 150 cm gives
  // 1.5, raised to 1.515.
  EXPECT_FLOAT_EQ(overlay.positions[4].y, 1.5f + 0.015f);
  EXPECT_EQ(std::vector<std::uint32_t>(overlay.indices.begin() + 6, overlay.indices.end()),
            (std::vector<std::uint32_t>{4, 5, 6, 4, 6, 7}));
}

arena::ArenaBox box(glm::ivec3 min, glm::ivec3 max, arena::BoxKind kind, bool paintable) {
  return arena::ArenaBox{min, max, glm::vec3(0.5f), kind, paintable, true};
}

// The band limit of 100 cm is inclusive: at 99 the block loses its band and keeps its lip. Height
// alone is not enough, as the 150 cm step has no band, and the paintable floor slab gets neither
// trim.
TEST(ArenaTrims, LipsOnPaintableTopsAndBandsOnlyOnBlocksOfAMetreOrMore) {
  struct Case {
    std::string name;
    arena::ArenaBox box;
    std::size_t lip_quads;
    std::size_t band_quads;
  };
  const Case cases[] = {
      {"block 1.00 m", box({0, 0, 0}, {200, 100, 200}, arena::BoxKind::Block, true), 20, 20},
      {"block 0.99 m", box({0, 0, 0}, {200, 99, 200}, arena::BoxKind::Block, true), 20, 0},
      {"step 1.5 m", box({0, 0, 0}, {200, 150, 200}, arena::BoxKind::Step, true), 20, 0},
      {"floor slab", box({0, -100, 0}, {200, 0, 200}, arena::BoxKind::Floor, true), 0, 0},
  };
  for (const Case& c : cases) {
    arena::Arena arena;
    arena.boxes = {c.box};
    // The undrawn twin has the same corners and kind, so if it were not skipped the counts would
    // double, from 20 to 40.
    arena::ArenaBox undrawn = c.box;
    undrawn.drawn = false;
    arena.boxes.push_back(undrawn);
    const ArenaTrimBuilders trims = build_arena_trims(arena);
    EXPECT_EQ(trims.lip.quad_count(), c.lip_quads) << c.name;
    EXPECT_EQ(trims.band.quad_count(), c.band_quads) << c.name;
    // Blocks, steps and floors leave both team builders empty, even at 1.5 m.
    EXPECT_EQ(trims.strips[0].quad_count() + trims.strips[1].quad_count(), 0u) << c.name;
  }
}

// A wall gives two boxes to each team whose half it reaches, at five quads a box. The crossing
// wall therefore makes 10 quads for team 0 and 10 for team 1, and the west wall makes 10 and none.
TEST(ArenaTrims, TallWallsGlowInTheTeamOfTheirSideSplitExactlyAtZero) {
  struct Case {
    std::string name;
    float x0, x1;
    std::size_t team0_boxes, team1_boxes;
    // The x where team 0's first box ends. It is read only when team 0 has boxes, so the value in
    // the east row is never compared.
    float split;
  };
  // The west wall stops before zero, so its boxes end at its own edge, -36. In the last row the 5
  // mm beyond zero are too short for a box of team 1, yet team 0 still ends at 0 and not at 0.005.
  const Case cases[] = {
      {"crossing", -37.0f, 37.0f, 2, 2, 0.0f},
      {"west", -37.0f, -36.0f, 2, 0, -36.0f},
      {"east", 36.0f, 37.0f, 0, 2, 36.0f},
      {"ends 5 mm past zero", -10.0f, 0.005f, 2, 0, 0.0f},
  };
  for (const Case& c : cases) {
    std::array<ArenaMeshBuilder, 2> strips;
    add_team_strips(strips, c.x0, c.x1, -25.0f, -24.0f);
    EXPECT_EQ(strips[0].quad_count(), 5 * c.team0_boxes) << c.name;
    EXPECT_EQ(strips[1].quad_count(), 5 * c.team1_boxes) << c.name;
    if (c.team0_boxes > 0) {
      EXPECT_FLOAT_EQ(strips[0].positions[0].x, c.split) << c.name;  // +x face of the first box
      EXPECT_FLOAT_EQ(strips[0].positions[0].y, 1.0f) << c.name;
      EXPECT_FLOAT_EQ(strips[0].positions[1].y, 1.07f) << c.name;
      // The wall's face is at z -25 and the strip reaches 0.02 beyond it, so the two do not share
      // a plane.
      EXPECT_FLOAT_EQ(strips[0].positions[0].z, -25.02f) << c.name;
    }
  }
  // The real level's boundary walls all get strips.
  const ArenaTrimBuilders trims = build_arena_trims(level());
  // Two empty builders would also pass the equality below, so this rules them out.
  EXPECT_GT(trims.strips[0].quad_count(), 0u);
  EXPECT_EQ(trims.strips[0].quad_count(), trims.strips[1].quad_count());  // the level is mirrored
}

// The wall runs from x 2 to x 1, which leaves no valid range to clamp the split into. EXPECT_DEATH
// runs the call in a child process and matches the text against its error output. GoogleTest runs
// suites whose names end in DeathTest ahead of the others.
TEST(ArenaTrimsDeathTest, ATallWallWhoseSplitCannotBeClampedStopsTheProgram) {
  std::array<ArenaMeshBuilder, 2> strips;
  EXPECT_DEATH(add_team_strips(strips, 2.0f, 1.0f, 0.0f, 1.0f), "maximum x is below its minimum x");
}

// Props are looked up by index, so one added in the middle of the list moves the rows after it.
// The total of 24 is also the number of scene roots that the start-up test expects.
TEST(StadiumProps, GrandstandsThenTheOtherPropsInTheirPlaces) {
  const std::vector<PropPlacement> props = stadium_props();
  ASSERT_EQ(props.size(), 24u);
  struct Case {
    std::size_t index;
    std::string_view file;
    glm::vec3 at;
    float yaw;
    float scale;
  };
  // Yaws are in radians about the y axis. Jumbotron, floodlights and gate turn towards the centre
  // by atan2(-x, -z): from (-46, -30) that is atan2(46, 30) = 0.9929, and from (-46, 30) it is
  // atan2(46, -30) = 2.1487.
  const Case cases[] = {
      {0, "models/grandstand.glb", {-34, 6.74f, -38}, 0.0f, 18},
      {3, "models/grandstand.glb", {-34, 6.74f, 38}, glm::pi<float>(), 18},
      {9, "models/grandstand.glb", {60, 6.74f, 22}, -glm::half_pi<float>(), 18},
      {10, "models/jumbotron.glb", {-52, 14.44f, 0}, glm::half_pi<float>(), 14},
      {12, "models/floodlight.glb", {-46, 19.9f, -30}, 0.9929f, 22},
      {13, "models/floodlight.glb", {46, 19.9f, -30}, -0.9929f, 22},
      {14, "models/floodlight.glb", {-46, 19.9f, 30}, 2.1487f, 22},
      {17, "models/gate.glb", {40, 3.55f, 0}, -glm::half_pi<float>(), 14},
      {23, "models/drums.glb", {21, 0.966f, -8}, 2.2f, 1.15f},
  };
  for (const Case& c : cases) {
    const PropPlacement& p = props[c.index];
    EXPECT_EQ(p.file, c.file) << c.index;
    EXPECT_NEAR(glm::distance(p.transform.translation, c.at), 0.0f, 1e-4f) << c.index;
    EXPECT_EQ(p.transform.scale, glm::vec3(c.scale)) << c.index;
    const glm::quat expected = glm::angleAxis(c.yaw, glm::vec3(0, 1, 0));
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1 and
    // its absolute value is compared.
    EXPECT_NEAR(std::abs(glm::dot(p.transform.rotation, expected)), 1.0f, 1e-4f) << c.index;
  }
}

// The ground keeps its square outline but leaves out what the floor box covers (short of its edge),
// facing up like the plane it replaces; a level without a floor box keeps the whole square.
TEST(GroundRing, SurroundsTheFloorBoxWithoutShadingUnderIt) {
  const eng::Mesh ring = build_ground_ring(level());
  const eng::Mesh whole = build_ground_ring(arena::Arena{});
  // Adds up triangle areas as half the cross product. On flat ground that vector points along y,
  // so n.y / 2 is the whole area, and a triangle facing down would fail the check and also lower
  // the sum.
  const auto area = [](const eng::Mesh& m) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                      c = m.positions[m.indices[i + 2]];
      const glm::vec3 n = glm::cross(b - a, c - a);
      EXPECT_GT(n.y, 0.0f);  // counter-clockwise seen from above
      sum += 0.5f * n.y;
    }
    return sum;
  };
  EXPECT_NEAR(area(whole), GROUND_SIZE * GROUND_SIZE, 1.0f);
  // The level's floor box is 72 m by 48 m; the ground reaches 1 m in under its edge.
  EXPECT_NEAR(area(ring), GROUND_SIZE * GROUND_SIZE - 70.0f * 46.0f, 1.0f);
  // The area alone would also fit a hole of the right size in the wrong place. No triangle may
  // therefore have its middle within 35 m by 23 m of the centre, which is half of the 70 m by 46 m
  // left out.
  for (std::size_t i = 0; i < ring.indices.size(); i += 3) {
    const glm::vec3 middle =
        (ring.positions[ring.indices[i]] + ring.positions[ring.indices[i + 1]] +
         ring.positions[ring.indices[i + 2]]) /
        3.0f;
    EXPECT_FALSE(std::abs(middle.x) < 35.0f && std::abs(middle.z) < 23.0f) << middle.x;
    EXPECT_LE(std::abs(middle.x), GROUND_SIZE / 2);
  }
  for (const glm::vec3& n : ring.normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
  EXPECT_EQ(ring.uv0.size(), ring.positions.size());
}

// The start-up system in the smallest world that holds what it reads.
class ArenaWorldSetup : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so no test sees another's changes. The arena has
  // to be inserted before the update, because the start-up system runs inside it.
  void SetUp() override {
    app_.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::ScenePlugin{},
                     paint_material_plugin());
    app_.insert_resource(arena::build_arena_boxes());
    app_.add_systems(eng::Startup, {eng::system<setup_arena_world>()});
    app_.update();
  }
  eng::World& world() { return app_.world(); }
  // These queries are built outside a system, so they are handed their tick range directly: from 0
  // up to the world's current tick.
  template <class... Terms>
  std::size_t count() {
    return eng::Query<Terms...>(world(), {0, world().change_tick()}).count();
  }
  eng::App app_;
};

TEST_F(ArenaWorldSetup, BuildsTheWorldResourcesLightsAndOneMainCamera) {
  const PaintCoverage* coverage = world().resource<PaintCoverage>();
  ASSERT_NE(coverage, nullptr);
  EXPECT_EQ(coverage->timer, 0.0f);
  const eng::Image* image = world().resource<eng::Assets<eng::Image>>()->get(coverage->image);
  ASSERT_NE(image, nullptr);
  // The overlay divides atlas texels by 1024 to get its coordinates, so with another width here
  // the paint would be sampled in the wrong place.
  EXPECT_EQ(image->width, 1024u);
  EXPECT_EQ(image->format, eng::ImageFormat::Rgba8Linear);
  EXPECT_TRUE(image->keep_cpu_copy);
  EXPECT_EQ(std::vector<std::uint8_t>(image->data.begin(), image->data.begin() + 4),
            (std::vector<std::uint8_t>{0, 0, 0, 255}));
  ASSERT_TRUE(world().has_resource<SceneAssets>());

  // Floor, wall, lip, band, two strips, ground; the overlay; 24 props; sun; 4 lamps; camera.
  // (Props whose files load add their meshes as children.) All but the ground merge each box's
  // share, seen through on its own.
  EXPECT_EQ((count<const eng::Mesh3d&, const eng::MeshMaterial3d&, eng::Without<eng::Parent>,
                   eng::Without<SightBlocker>>()),
            7u);
  // Not the same seven entities as above. The ground has the plain material but no sight layer,
  // while the overlay has a sight layer but the extended material.
  EXPECT_EQ((count<const SightLayer&>()), 7u);
  EXPECT_EQ((count<const eng::Mesh3d&, const eng::ExtendedMaterial3d<PaintExtension>&,
                   const SightLayer&>()),
            1u);
  EXPECT_EQ((count<const eng::SceneRoot&>()), 24u);
  EXPECT_EQ((count<const eng::Mesh3d&, const SightLayer&, const eng::NotShadowCaster&>()), 3u);
  EXPECT_EQ((count<const eng::PointLight&>()), 4u);
  // A query matches only entities that have every term, so the skybox, environment light and fog
  // must sit on the camera entity itself.
  EXPECT_EQ((count<const MainCamera&, const eng::Camera3d&, const eng::Skybox&,
                   const eng::EnvironmentMapLight&, const eng::DistanceFog&>()),
            1u);

  eng::Query<const eng::DirectionalLight&, const eng::CascadeShadowConfig&, const eng::Transform&>
      sun(world(), {0, world().change_tick()});
  // Has to stop the test on failure: with no sun, the loop below would run zero times and check
  // nothing.
  ASSERT_EQ(sun.count(), 1u);
  for (auto [entity, light, cascades, transform] : sun) {
    EXPECT_TRUE(light.shadows_enabled);
    EXPECT_EQ(light.illuminance, 17000.0f);
    EXPECT_EQ(cascades.maximum_distance, 170.0f);
    EXPECT_EQ(cascades.first_cascade_far_bound, 16.0f);
    // The sun shines from above, toward -x and -z.
    const glm::vec3 forward = transform.forward();
    EXPECT_LT(forward.y, 0.0f);
    EXPECT_LT(forward.x, 0.0f);
    EXPECT_LT(forward.z, 0.0f);
  }
}

// Each box has its own share of the arena's meshes: the floor, wall and overlay layers hold every
// drawn or placed face, box by box, each share over its box, with a hidden blocker in its material.
TEST_F(ArenaWorldSetup, EveryBoxHasItsOwnShareOfTheArenasMeshes) {
  const ArenaFaceBuilders faces = build_arena_faces(level());
  const std::size_t overlay = build_paint_overlay(level()).positions.size();
  // Its size also tells which layer the loop is at, since one entry is added at the end of each
  // pass: sizes 0 and 1 mean floor and wall. This relies on the query visiting the layers in spawn
  // order.
  std::vector<std::size_t> layer_vertices;
  for (auto [entity, layer] : eng::Query<const SightLayer&>(world(), {0, world().change_tick()})) {
    std::size_t vertices = 0;
    // The floor and wall faces stay faintly drawn, the trims and the paint go.
    const float faded = layer_vertices.size() < 2 ? BOX_SEE_THROUGH_OPACITY : LAID_ON_OPACITY;
    // The two lists run in parallel: blockers[i] is the entity for shares[i]. The vertex sum would
    // change if a face were left out or put in two shares.
    for (std::size_t i = 0; i < layer.shares.size(); ++i) {
      vertices += layer.shares[i].positions.size();
      const SightBlocker* blocker = world().get<SightBlocker>(layer.blockers[i]);
      ASSERT_NE(blocker, nullptr);
      EXPECT_EQ(blocker->kind, SightKind::ArenaBox);
      EXPECT_EQ(blocker->faded, faded);
      const eng::Aabb share = *eng::compute_aabb(layer.shares[i]);
      // Trims stand a little proud of their box's sides (the strips keep their own heights).
      for (const int axis : {0, 2}) {
        // The slack of 0.05 covers the 0.02 by which team strips stand out and the 0.015 of the
        // paint overlay.
        EXPECT_LE(blocker->bounds->min[axis] - 0.05f, share.min[axis]);
        EXPECT_LE(share.max[axis], blocker->bounds->max[axis] + 0.05f);
      }
      EXPECT_EQ(*world().get<eng::Visibility>(layer.blockers[i]), eng::Visibility::Hidden);
      // Compares two yes-or-no answers: a blocker has the paint material exactly when its layer
      // has it, so a plain layer must have plain blockers.
      EXPECT_EQ(world().has<eng::ExtendedMaterial3d<PaintExtension>>(layer.blockers[i]),
                world().has<eng::ExtendedMaterial3d<PaintExtension>>(entity));
    }
    layer_vertices.push_back(vertices);
  }
  // The fixed indices below, up to 6, need all seven entries to be there.
  ASSERT_EQ(layer_vertices.size(), 7u);
  // In spawn order: floor, wall, lip, band, the strips, then the overlay.
  EXPECT_EQ(layer_vertices[0], faces.floor.positions.size());
  EXPECT_EQ(layer_vertices[1], faces.wall.positions.size());
  EXPECT_EQ(layer_vertices[6], overlay);
}

TEST_F(ArenaWorldSetup, SceneAssetsTeamPairsHoldTeamColouredMaterials) {
  const SceneAssets& assets = *world().resource<SceneAssets>();
  const auto& materials = *world().resource<eng::Assets<eng::StandardMaterial>>();
  // Each pair is indexed by team, so equal handles would give both teams the same glow.
  EXPECT_NE(assets.team_glow[0], assets.team_glow[1]);
  const eng::StandardMaterial* orange = materials.get(assets.team_glow[0]);
  const eng::StandardMaterial* teal = materials.get(assets.team_glow[1]);
  ASSERT_NE(orange, nullptr);
  ASSERT_NE(teal, nullptr);
  // Only the order of the channels is checked, so the exact shades of team 0's orange and team 1's
  // teal can change freely.
  EXPECT_GT(orange->base_color.r, orange->base_color.b);
  EXPECT_GT(teal->base_color.b, teal->base_color.r);
  EXPECT_FLOAT_EQ(orange->emissive.r, 1.5f * orange->base_color.r);
  const eng::StandardMaterial* glass = materials.get(assets.team_glass[1]);
  // Blending makes the alpha of 0.28 count, and without culling the far side of the glass is drawn
  // too.
  EXPECT_EQ(glass->alpha_mode, eng::AlphaMode::Blend);
  EXPECT_EQ(glass->cull_mode, eng::FaceCulling::None);
  EXPECT_FLOAT_EQ(glass->base_color.a, 0.28f);
  const eng::Mesh* ring = world().resource<eng::Assets<eng::Mesh>>()->get(assets.ring_mesh);
  ASSERT_NE(ring, nullptr);
  for (const glm::vec3& n : ring->normals) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace quillmere::render
