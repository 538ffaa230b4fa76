// The objectives in the 3-D world: their meshes, the zone colours and pulse, the core poses, the
// visuals spawned with the mode state on entering a match and animated from it, and the Harvest
// cores' visuals through a headless match.
#include "render/objective_visuals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "eng/render/color.hpp"
#include "eng/render/shadow.hpp"
#include "modes/mode_start.hpp"
#include "shared/app_state.hpp"
#include "support/mode_suite.hpp"

namespace quillmere::render {
namespace {

using modes::Core;
using modes::GameMode;
using modes::ModeState;
using modes::Zone;

// Compares each component on its own, not the distance between the points. The default tolerance
// suits values of a few units; callers widen it where the shape or the arithmetic is less exact.
void expect_near(glm::vec3 got, glm::vec3 want, const std::string& what, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The expected colours are written as sRGB bytes and converted to linear, the space in which the
// zone colours are mixed. Any team other than 0 gets the second colour.
glm::vec3 linear_team_colour(std::uint8_t team) {
  return team == 0 ? glm::vec3(eng::srgb_u8(255, 92, 8)) : glm::vec3(eng::srgb_u8(0, 196, 212));
}

TEST(ObjectiveMeshes, HaveTheirSegmentsAndSizes) {
  // Indices count three per triangle. The core, for example, has 6 sides of two triangles and 2
  // caps of four, 20 triangles in all, which makes 60 indices.
  const struct {
    std::string name;
    eng::Mesh mesh;
    std::size_t vertices;
    std::size_t indices;
    glm::vec3 min;
    glm::vec3 max;
  } cases[] = {
      // 65 rim pairs (the seam doubled), two triangles per segment.
      {"ring", zone_ring_mesh(), 130, 384, {-3.0f, 0.0f, -3.0f}, {3.0f, 0.0f, 3.0f}},
      // The centre and 64 rim vertices, a fan of 64.
      {"disc", zone_disc_mesh(), 65, 192, {-2.84f, 0.0f, -2.84f}, {2.84f, 0.0f, 2.84f}},
      // Two rings of 49, 48 quads, no caps.
      {"column", zone_column_mesh(), 98, 288, {-3.0f, -3.5f, -3.0f}, {3.0f, 3.5f, 3.0f}},
      // Two rings of 7 and two caps of 6 with four triangles each.
      {"core", core_mesh(), 26, 60, {-0.2f, -0.25f, -0.2f}, {0.2f, 0.25f, 0.2f}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(eng::is_well_formed(c.mesh)) << c.name;
    EXPECT_EQ(c.mesh.vertex_count(), c.vertices) << c.name;
    EXPECT_EQ(c.mesh.indices.size(), c.indices) << c.name;
    // The bounds come back as an optional, so they are asserted before being dereferenced.
    const auto bounds = eng::compute_aabb(c.mesh);
    ASSERT_TRUE(bounds) << c.name;
    // The hexagon's corners stop short of the radius on one axis.
    expect_near(glm::max(bounds->min, c.min), bounds->min, c.name + " min", 0.03f);
    // One-sided, like the check on the minimum: clamping to the expected corner changes nothing
    // unless the mesh reaches beyond it.
    expect_near(glm::min(bounds->max, c.max), bounds->max, c.name + " max", 0.03f);
    // Here the maximum must also be reached. A hexagon of radius 0.2 extends only 0.2 * cos 30°,
    // about 0.173, on one axis; that shortfall of 0.027 is why the core gets 0.03 while the round
    // meshes must match closely.
    expect_near(bounds->max, c.max, c.name + " max", c.name == "core" ? 0.03f : 1e-5f);
  }
}

TEST(ObjectiveMeshes, RingAndDiscLieOnTheFloorFacingUp) {
  for (const eng::Mesh& mesh : {zone_ring_mesh(), zone_disc_mesh()}) {
    for (const glm::vec3& normal : mesh.normals) expect_near(normal, {0, 1, 0}, "normal");
    for (const glm::vec3& p : mesh.positions) EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    // Counter-clockwise seen from above: the first triangle's face normal points up.
    const glm::vec3 a = mesh.positions[mesh.indices[0]];
    const glm::vec3 b = mesh.positions[mesh.indices[1]];
    const glm::vec3 c = mesh.positions[mesh.indices[2]];
    // The cross product follows the winding: going from the origin to +z and then to +x gives (0,
    // 0, 1) x (1, 0, 0) = (0, 1, 0), which points up. Swapping two indices would turn it down.
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
  }
}

TEST(ZonePartMaterial, IsWhiteTranslucentUnlitAndTwoSided) {
  // The opacity passed in lands in the alpha of the base colour, which is also where the animation
  // later writes the team colour and the pulse.
  const eng::StandardMaterial material = zone_part_material(0.09f);
  EXPECT_EQ(material.base_color, glm::vec4(1.0f, 1.0f, 1.0f, 0.09f));
  EXPECT_EQ(material.alpha_mode, eng::AlphaMode::Blend);
  EXPECT_TRUE(material.unlit);
  EXPECT_TRUE(material.double_sided);
  EXPECT_EQ(material.cull_mode, eng::FaceCulling::None);
}

TEST(ZoneColour, MixesWhiteTowardsTheLeadingTeamInLinearRgb) {
  const glm::vec3 white(1.0f);
  // The share of team colour is the size of the progress raised to 0.6, so half the progress
  // already shows about two thirds of the colour.
  const float half = std::pow(0.5f, 0.6f);  // about 0.66
  // The sign of the progress picks the team, negative for 0 and positive for 1, and its size sets
  // the mix. NaN counts as no progress, so it cannot spread into the colour.
  const struct {
    float progress;
    glm::vec3 colour;
  } cases[] = {
      {0.0f, white},
      {-1.0f, linear_team_colour(0)},
      {1.0f, linear_team_colour(1)},
      {0.5f, white + (linear_team_colour(1) - white) * half},
      {-0.5f, white + (linear_team_colour(0) - white) * half},
      {-3.0f, linear_team_colour(0)},  // past the end counts as the end
      {NAN, white},
  };
  for (const auto& c : cases) {
    expect_near(zone_colour(c.progress), c.colour, std::to_string(c.progress));
  }
  // Pins the worked value itself, since the rows above would follow any change made to the
  // exponent in this test.
  EXPECT_NEAR(half, 0.66f, 0.005f);
}

TEST(ZoneFromInside, CountsWithinTheColumnAndItsMarginBelowItsTop) {
  const glm::vec3 centre{-18.0f, 0.0f, 0.0f};
  // The centre lies away from the origin, so an eye position not taken relative to it would fail.
  // The point past the margin is 2.4 and 2.3 out on the two axes, each below the 3.2 that still
  // counts as inside, which shows that the limit is a circle and not a box. The last two rows
  // place the height limit between 7.2 and 7.3 m, a little above the 7 m column.
  const struct {
    std::string name;
    glm::vec3 eye;
    bool inside;
  } cases[] = {
      {"over the middle", centre + glm::vec3(0.0f, 1.7f, 0.0f), true},
      {"just inside the wall", centre + glm::vec3(2.9f, 3.0f, 0.0f), true},
      {"within the margin outside it", centre + glm::vec3(0.0f, 2.0f, -3.2f), true},
      {"past the margin", centre + glm::vec3(2.4f, 2.0f, 2.3f), false},  // 3.32 m out
      {"under the top", centre + glm::vec3(1.0f, 7.2f, 0.0f), true},
      {"over the top", centre + glm::vec3(1.0f, 7.3f, 0.0f), false},
  };
  for (const auto& c : cases) EXPECT_EQ(eye_inside_zone(c.eye, centre), c.inside) << c.name;
  // From inside, the 7 m column stands 0.6 m high on the floor.
  const eng::Transform edge = zone_column_pose(true);
  // The column mesh is centred on its origin, from -3.5 to 3.5. Scaled by 0.6 / 7 it spans -0.3 to
  // 0.3, so it needs a lift of 0.3 to stand on the floor; scale and lift have to change together.
  expect_near(edge.translation, {0.0f, 0.3f, 0.0f}, "edge");
  expect_near(edge.scale, {1.0f, 0.6f / 7.0f, 1.0f}, "edge");
  const eng::Transform full = zone_column_pose(false);
  // At full size the same rule gives half of 7 m.
  expect_near(full.translation, {0.0f, 3.5f, 0.0f}, "full");
  expect_near(full.scale, glm::vec3(1.0f), "full");
}

TEST(ContestedPulse, SwingsBetweenPointThreeAndOneAtNineRadiansASecond) {
  float low = 1.0f;
  float high = 0.0f;
  // 2000 steps of 0.0013 s cover 2.6 s, or 23.4 radians at 9 a second, which is more than three
  // full swings. Neighbouring samples lie about 0.012 radians apart, close enough to hit both
  // extremes within the tolerance.
  for (int i = 0; i < 2000; ++i) {
    const float pulse = contested_pulse(i * 0.0013);
    low = std::min(low, pulse);
    high = std::max(high, pulse);
  }
  EXPECT_NEAR(low, 0.3f, 1e-3f);
  EXPECT_NEAR(high, 1.0f, 1e-3f);
  // These two points fix the phase: the pulse behaves as 0.65 + 0.35 sin(9 t), in the middle at 0
  // and at its peak when 9 t is a quarter turn.
  EXPECT_NEAR(contested_pulse(glm::half_pi<double>() / 9.0), 1.0f, 1e-6f);
  EXPECT_NEAR(contested_pulse(0.0), 0.65f, 1e-6f);

  Zone zone;
  // The pulse applies only while both teams are present, whatever their numbers: 3 against 1 gives
  // the same 0.4 as 1 against 1. A zone held by one team or empty keeps its full opacity.
  const struct {
    std::array<std::uint32_t, 2> presence;
    float factor;
  } cases[] = {{{1, 1}, 0.4f}, {{3, 1}, 0.4f}, {{1, 0}, 1.0f}, {{0, 2}, 1.0f}, {{0, 0}, 1.0f}};
  for (const auto& c : cases) {
    zone.presence = c.presence;
    EXPECT_EQ(zone_opacity_factor(zone, 0.4f), c.factor) << c.presence[0] << "," << c.presence[1];
  }
}

TEST(CorePose, BobsOverTheCoreAndSpinsAboutTheVertical) {
  Core core;
  core.id = 0;
  core.position = {4.0f, 1.0f, -2.0f};
  const double quarter_bob = glm::half_pi<double>() / 3.0;  // 3 t = pi / 2
  // The height is 0.7 + 0.12 sin(3 t + id). With id 0 the sine is 1 at 3 t = pi / 2, giving 0.82,
  // and -1 at three times that moment, giving 0.58.
  const struct {
    std::uint32_t id;
    double t;
    float height;
  } cases[] = {
      {0, 0.0, 0.7f},
      {0, quarter_bob, 0.82f},
      {0, 3.0 * quarter_bob, 0.58f},
      {3, 0.0, 0.7f + 0.12f * std::sin(3.0f)},  // the id shifts the phase
  };
  for (const auto& c : cases) {
    core.id = c.id;
    const eng::Transform pose = core_pose(core, c.t);
    expect_near(pose.translation, core.position + glm::vec3(0.0f, c.height, 0.0f),
                "bob " + std::to_string(c.t));
    EXPECT_EQ(pose.scale, glm::vec3(1.0f));
  }
  // 2.2 t radians about y: x turns towards -z.
  for (const double t : {0.0, 0.5, 1.0, 1000.25}) {
    // The late time checks precision. At 1000.25 s the angle is about 2200 radians, where
    // neighbouring float values lie some 0.00024 apart, coarser than the 1e-4 allowed below, so
    // the angle is worked out in double.
    const double angle = 2.2 * t;
    const glm::vec3 x = core_pose(core, t).rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    expect_near(x,
                {static_cast<float>(std::cos(angle)), 0.0f, -static_cast<float>(std::sin(angle))},
                "spin " + std::to_string(t), 1e-4f);
  }
}

// The mode's start and the objective systems in a world with only what they read: the set-up,
// the level, the mode state and the asset stores.
class ObjectiveWorld {
 public:
  ObjectiveWorld() {
    app_.add_plugins(eng::MinimalPlugins{});
    // Each update advances the clock by exactly one sixtieth of a second, so the poses and pulses
    // do not depend on how fast the test runs.
    app_.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    // Starts outside the match, so that entering it is a real change of state and the OnEnter
    // systems run.
    app_.init_state<AppState>(AppState::Menu);
    app_.insert_resource(arena::build_arena_boxes());
    app_.init_resource<ModeState>();
    app_.init_resource<eng::Assets<eng::Mesh>>();
    app_.init_resource<eng::Assets<eng::StandardMaterial>>();
    // The visuals are made from the zones that start_mode puts into the mode state, so the mode's
    // start has to come first.
    app_.add_systems(eng::OnEnter(AppState::Match),
                     {eng::system<modes::start_mode>(), eng::system<spawn_objective_visuals>()});
    app_.add_systems(eng::Update,
                     {eng::system<spawn_core_visuals>(), eng::system<animate_objectives>()})
        .run_if(eng::in_state(AppState::Match));
    // Runs after the Update systems, so the view from inside is settled once the frame's animation
    // is done.
    app_.add_systems(eng::PostUpdate, {eng::system<show_zone_edges_from_inside>()})
        .run_if(eng::in_state(AppState::Match));
  }

  // The setup has to be in the world before the state changes, because the mode starts from it
  // during the update below. The number of slots matters too: the Harvest target is 32 with eight
  // players and 12 with one.
  void enter(GameMode mode, std::uint8_t players = 8) {
    MatchSetup setup = testing::practice_setup(mode, 60.0f);
    setup.slots.resize(players);
    app_.insert_resource(std::move(setup));
    app_.world().resource_mut<eng::NextState<AppState>>()->set(AppState::Match);
    app_.update();
  }

  eng::World& world() { return app_.world(); }
  ModeState& state() { return *world().resource_mut_quiet<ModeState>(); }
  double elapsed() { return world().resource<eng::Time>()->elapsed_secs(); }

  // A copy of a part's values at one moment. The alpha is the part's own base opacity, while the
  // colour's fourth component is what the material currently holds, so comparing them reveals the
  // pulse.
  struct Part {
    float alpha;
    glm::vec3 offset;
    glm::vec4 colour;
    bool casts_shadow;
    glm::vec3 scale;
    bool hidden;
  };
  // Every zone visual's index, place and parts, in spawn order.
  struct Visual {
    std::uint64_t index;
    glm::vec3 position;
    std::vector<Part> parts;
  };
  // Reads the visuals back from the entities and their materials, not from the mode state, so the
  // tests see what the systems really wrote. The result holds copies and stays valid across later
  // updates.
  std::vector<Visual> visuals() {
    std::vector<Visual> out;
    eng::Query<const ZoneVisual&, const eng::Transform&> zones(world(), {0, world().change_tick()});
    const auto& materials = *world().resource<eng::Assets<eng::StandardMaterial>>();
    for (auto [entity, visual, transform] : zones) {
      Visual v{visual.index, transform.translation, {}};
      // A visual without children gives null here and ends up with an empty part list.
      if (const auto* children = world().children_of(entity)) {
        for (const eng::Entity child : *children) {
          const auto* part = world().get<ZonePart>(child);
          const auto* material = world().get<eng::MeshMaterial3d>(child);
          // Children that are not zone parts are skipped. A child that passes must also have a
          // transform and a stored material, since both are dereferenced below.
          if (part == nullptr || material == nullptr) continue;
          const eng::Transform& placed = *world().get<eng::Transform>(child);
          const eng::Visibility* shown = world().get<eng::Visibility>(child);
          v.parts.push_back({part->alpha, placed.translation,
                             materials.get(material->material)->base_color,
                             !world().has<eng::NotShadowCaster>(child), placed.scale,
                             shown != nullptr && *shown == eng::Visibility::Hidden});
        }
      }
      out.push_back(std::move(v));
    }
    return out;
  }

  eng::App app_;
};

// The world is a class of its own, so that a plain test can also build a fresh one for each of its
// cases.
class ObjectiveSystems : public ::testing::Test, public ObjectiveWorld {};

TEST_F(ObjectiveSystems, EnteringOutpostsRebuildsTheStateAndSpawnsThreePartsPerZone) {
  // Scores left over from an earlier match; entering has to clear them.
  state().scores = {40.0f, 12.0f};
  enter(GameMode::Outposts);
  EXPECT_EQ(state().mode, GameMode::Outposts);
  EXPECT_EQ(state().scores, (std::array<float, 2>{0.0f, 0.0f}));
  ASSERT_EQ(state().zones.size(), 3u);
  const std::vector<Visual> zones = visuals();
  ASSERT_EQ(zones.size(), 3u);
  // Each visual carries the index of its zone in the mode state, and the animation later finds the
  // zone through it.
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(zones[i].index, i);
    EXPECT_EQ(zones[i].position, state().zones[i].position);
    ASSERT_EQ(zones[i].parts.size(), 3u);
    // Parts come in the order ring, disc, column. Ring and disc float just above the floor at
    // different heights, so they do not share a plane, and the column is lifted by half its
    // height.
    const float alphas[] = {0.95f, 0.1f, 0.09f};
    const glm::vec3 offsets[] = {{0, 0.05f, 0}, {0, 0.04f, 0}, {0, 3.5f, 0}};
    for (std::size_t p = 0; p < 3; ++p) {
      EXPECT_EQ(zones[i].parts[p].alpha, alphas[p]);
      EXPECT_EQ(zones[i].parts[p].offset, offsets[p]);
      // Neutral and uncontested: white at the base opacity.
      EXPECT_EQ(zones[i].parts[p].colour, glm::vec4(1.0f, 1.0f, 1.0f, alphas[p]));
      EXPECT_FALSE(zones[i].parts[p].casts_shadow);
    }
  }
  // B stands on the bridge in the middle of the level.
  EXPECT_FLOAT_EQ(zones[1].position.y, 2.5f);
  EXPECT_TRUE(world().has_resource<CoreMesh>());
}

TEST(ObjectiveSystemsByMode, ModesWithoutZonesStillGetTheCoreMeshAndTheirTargets) {
  const struct {
    GameMode mode;
    std::uint8_t players;
    std::uint32_t target;
  } cases[] = {{GameMode::PaintControl, 8, 0},
               {GameMode::Knockout, 4, 20},
               {GameMode::Harvest, 8, 32},
               {GameMode::Harvest, 1, 12}};
  for (const auto& c : cases) {
    // A new world for each case, so neither the state nor the resources of one mode reach the
    // next.
    ObjectiveWorld w;
    w.enter(c.mode, c.players);
    EXPECT_EQ(w.state().target, c.target) << static_cast<int>(c.mode);
    EXPECT_TRUE(w.visuals().empty());
    ASSERT_TRUE(w.world().has_resource<CoreMesh>());
    const CoreMesh& mesh = *w.world().resource<CoreMesh>();
    // Looks the handle up in the store, so it must lead to a real mesh; 26 is the vertex count of
    // the core mesh.
    EXPECT_EQ(w.world().resource<eng::Assets<eng::Mesh>>()->get(mesh.mesh)->vertex_count(), 26u);
  }
}

TEST_F(ObjectiveSystems, ZonesTakeTheirColourPulseAndPlaceFromTheState) {
  enter(GameMode::Outposts);
  // Zone A is fully team 0's and uncontested. Zone B is halfway to team 1 with both teams present,
  // so it alone has to pulse.
  state().zones[0].progress = -1.0f;
  state().zones[1].progress = 0.5f;
  state().zones[1].presence = {2, 1};
  state().zones[2].position = {6.0f, 0.0f, 9.0f};  // as a moved hot spot would
  app_.update();
  // Taken after the update, when the clock shows the time the animation has just used; read
  // earlier, it would be a frame behind.
  const float pulse = contested_pulse(elapsed());
  const std::vector<Visual> zones = visuals();
  expect_near(zones[2].position, {6.0f, 0.0f, 9.0f}, "moved");
  for (std::size_t p = 0; p < 3; ++p) {
    expect_near(glm::vec3(zones[0].parts[p].colour), linear_team_colour(0), "A");
    EXPECT_FLOAT_EQ(zones[0].parts[p].colour.a, zones[0].parts[p].alpha);
    expect_near(glm::vec3(zones[1].parts[p].colour), zone_colour(0.5f), "B");
    EXPECT_FLOAT_EQ(zones[1].parts[p].colour.a, zones[1].parts[p].alpha * pulse);
  }
  // A visual whose zone is gone is left as it was.
  state().zones.resize(1);
  state().zones[0].progress = 0.0f;
  app_.update();
  // There are still three visuals although only one zone is left. Those with index 1 and 2 have to
  // be passed over without reading beyond the end of the zone list.
  const std::vector<Visual> after = visuals();
  expect_near(glm::vec3(after[0].parts[0].colour), glm::vec3(1.0f), "A neutral again");
  expect_near(glm::vec3(after[1].parts[0].colour), zone_colour(0.5f), "B untouched");
  expect_near(after[2].position, {6.0f, 0.0f, 9.0f}, "C untouched");
}

TEST_F(ObjectiveSystems, FromInsideAZoneOnlyItsRingAndAFaintEdgeShow) {
  enter(GameMode::Outposts);
  // The eye is half a metre from the middle of zone A at head height, well inside the column.
  const eng::Entity camera = world().spawn(
      MainCamera{},
      eng::Transform::from_translation(state().zones[0].position + glm::vec3(0.5f, 1.7f, 0.0f)));
  app_.update();
  std::vector<Visual> zones = visuals();
  // The ring stays visible in both views; only the disc is hidden and the column lowered.
  EXPECT_FALSE(zones[0].parts[0].hidden);
  EXPECT_TRUE(zones[0].parts[DISC_PART].hidden);
  expect_near(zones[0].parts[COLUMN_PART].offset, zone_column_pose(true).translation, "edge");
  expect_near(zones[0].parts[COLUMN_PART].scale, zone_column_pose(true).scale, "edge");
  // The other zones keep their normal look, so the choice is made for each zone and not once for
  // the whole view.
  for (std::size_t z = 1; z < 3; ++z) {
    EXPECT_FALSE(zones[z].parts[DISC_PART].hidden) << z;
    expect_near(zones[z].parts[COLUMN_PART].scale, glm::vec3(1.0f), "other zone");
  }
  // Stepping out of it brings its disc and full column back.
  world().get_mut<eng::Transform>(camera)->translation =
      state().zones[0].position + glm::vec3(0.0f, 1.7f, 6.0f);
  // Six metres out is well past the radius and its margin.
  app_.update();
  zones = visuals();
  EXPECT_FALSE(zones[0].parts[DISC_PART].hidden);
  expect_near(zones[0].parts[COLUMN_PART].offset, {0.0f, 3.5f, 0.0f}, "full");
  expect_near(zones[0].parts[COLUMN_PART].scale, glm::vec3(1.0f), "full");
  // The eye still outside, the local champion standing in the zone sees it from inside too,
  // until it is knocked out.
  sim::Champion standing;
  // 2 and 1 metres off the middle is about 2.24 m, inside the 3 m radius.
  standing.position = state().zones[0].position + glm::vec3(2.0f, 0.0f, 1.0f);
  const eng::Entity champion = world().spawn(standing);
  app_.update();
  zones = visuals();
  EXPECT_TRUE(zones[0].parts[DISC_PART].hidden);
  expect_near(zones[0].parts[COLUMN_PART].scale, zone_column_pose(true).scale, "standing in");
  // The camera is still outside, so only the champion was holding the inside view; its knock-out
  // alone must bring the disc back.
  world().get_mut<sim::Champion>(champion)->knocked_out = true;
  app_.update();
  EXPECT_FALSE(visuals()[0].parts[DISC_PART].hidden);
}

TEST_F(ObjectiveSystems, CoreVisualsBobOverTheirCoreAndGoWithIt) {
  enter(GameMode::Harvest);
  state().cores.push_back(Core{7, {1.0f, 0.0f, 2.0f}, 0.0f, 1, false, true});
  // The visuals are put together by hand, so this test covers the animation and the removal
  // without depending on how core visuals are spawned.
  const eng::Entity seven = world().spawn();
  world().insert(seven, TagVisual{7});
  world().insert(seven, eng::Transform{});
  // No core has id 9, so this visual has to be removed in the first frame.
  const eng::Entity lost = world().spawn();
  world().insert(lost, TagVisual{9});
  world().insert(lost, eng::Transform{});
  app_.update();
  // Core and clock are read after the update, which gives the same inputs the animation had; that
  // is why the rotation can be compared exactly.
  const eng::Transform want = core_pose(state().cores[0], elapsed());
  ASSERT_TRUE(world().is_alive(seven));
  expect_near(world().get<eng::Transform>(seven)->translation, want.translation, "bob");
  EXPECT_EQ(world().get<eng::Transform>(seven)->rotation, want.rotation);
  EXPECT_FALSE(world().is_alive(lost));

  state().cores.clear();  // taken and removed by the event consumer
  app_.update();
  EXPECT_FALSE(world().is_alive(seven));
}

TEST_F(ObjectiveSystems, ASettledCoreGetsOneVisualAndAFallingOneNone) {
  enter(GameMode::Harvest);
  // The last field is the settled flag: core 3 is still falling, core 4 already lies on the floor.
  state().cores.push_back(Core{3, {1.0f, 0.0f, 2.0f}, 0.0f, 0, false, false});
  state().cores.push_back(Core{4, {5.0f, 0.0f, 2.0f}, 0.0f, 1, false, true});
  // Lists the ids of the visuals that have a mesh, and checks on the way that they all share the
  // one core mesh.
  const auto shown = [&] {
    std::vector<std::uint32_t> ids;
    eng::Query<const TagVisual&, const eng::Mesh3d&> visuals(world(), {0, world().change_tick()});
    for (auto [entity, visual, mesh] : visuals) {
      EXPECT_EQ(mesh.mesh, world().resource<CoreMesh>()->mesh);
      ids.push_back(visual.id);
    }
    return ids;
  };
  app_.update();
  EXPECT_EQ(shown(), std::vector<std::uint32_t>{4});
  state().cores[0].spawned = true;  // settled in this frame's step
  app_.update();
  // The second frame shows that a core with a visual does not get another; otherwise the list
  // would read 4, 3, 3.
  app_.update();
  // The order is that of spawning, not of the core list, where 3 comes first.
  EXPECT_EQ(shown(), (std::vector<std::uint32_t>{4, 3}));
}

// Through a headless match: a knock-out drops a core, the zone status settles it and makes its
// visual, the animation keeps it over the core, and it goes when the core is picked up.
TEST(HarvestCoreVisual, LivesFromTheSettleToThePickUp) {
  testing::ModeSuite suite(testing::practice_setup(GameMode::Harvest, 20.0f));
  struct Seen {
    bool dropped = false;
    int visuals_with_core = 0;
    int visuals_after_pickup = 0;
    std::uint32_t id = 0;
    glm::vec3 offset{0.0f};
  };
  // Held by both the script and the test, so what the script records during the match can be read
  // after it ends.
  auto seen = std::make_shared<Seen>();
  suite.set_script([seen](eng::World& world) {
    if (world.resource<sim::MatchClock>()->phase != sim::MatchPhase::Playing) return;
    const ModeState& state = *world.resource<ModeState>();
    eng::Query<const TagVisual&, const eng::Transform&, const eng::Mesh3d&> visuals(
        world, {0, world.change_tick()});
    const std::size_t count = visuals.count();
    // First stage: slot 0 hits slot 1 until it is knocked out, then the script waits for the core
    // to appear. Returning here keeps the later counts free of frames before the drop.
    if (!seen->dropped) {
      if (!state.cores.empty()) {
        seen->dropped = true;
      } else if (!testing::champion_in_slot(world, 1)->knocked_out) {
        testing::push_knockout_hit(world, 0, 1);
      }
      return;
    }
    if (!state.cores.empty()) {
      // While the core is still falling it has no visual, so only the frames that show exactly one
      // are counted.
      if (count == 1) {
        ++seen->visuals_with_core;
        for (auto [entity, visual, transform, mesh] : visuals) {
          seen->id = visual.id;
          seen->offset = transform.translation - state.cores[0].position;
          EXPECT_EQ(mesh.mesh, world.resource<CoreMesh>()->mesh);
        }
      }
      // After a second of it on show, slot 2 walks onto the core.
      if (seen->visuals_with_core > 60) {
        // Repeated in each step until the core is gone, so the champion cannot drift away before
        // the pick-up happens.
        testing::champion_in_slot(world, 2)->position = state.cores[0].position;
      }
    } else if (seen->visuals_with_core > 0) {
      // Adds up over every later playing step without a core, so even one visual left for a single
      // frame would show in the sum.
      seen->visuals_after_pickup += static_cast<int>(count);
    }
  });
  ASSERT_TRUE(suite.play(28 * 60));
  EXPECT_GT(seen->visuals_with_core, 60);
  // The slot sits above the low 16 bits of the core's id, so a core dropped by slot 1 has an id
  // from 65536 to 131071.
  EXPECT_EQ(seen->id >> 16, 1u);  // the knocked-out champion's slot
  EXPECT_NEAR(seen->offset.x, 0.0f, 1e-6f);
  EXPECT_NEAR(seen->offset.z, 0.0f, 1e-6f);
  // The bob stays within 0.7 plus or minus 0.12, whatever phase the id gives it.
  EXPECT_GE(seen->offset.y, 0.58f - 1e-5f);
  EXPECT_LE(seen->offset.y, 0.82f + 1e-5f);
  // The frame the core left the state, the animation despawned its visual.
  EXPECT_EQ(seen->visuals_after_pickup, 0);
  // The single pick-up by slot 2 is worth one point to team 0; the knock-out that dropped the core
  // adds nothing to it.
  EXPECT_EQ(suite.resource<ModeState>().scores[0], 1.0f);
}

}  // namespace
}  // namespace quillmere::render
