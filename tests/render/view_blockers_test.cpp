// What counts as standing in the view of the local champion (boxes and meshes against the lines
// from the eye to its legs, chest, head and the boom's pivot), the opacity's easing, which props
// may fade, and the systems that mark a spawned prop's meshes and fade the blockers in a world.
#include "render/view_blockers.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <string>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/render/primitives.hpp"

namespace quillmere::render {
namespace {

// The champion at the origin facing -z, the eye where the open boom puts it.
constexpr glm::vec3 CHAMPION{0.0f, 0.0f, 0.0f};
constexpr glm::vec3 EYE{0.75f, 2.0f, 4.4f};

eng::Aabb around(glm::vec3 centre, glm::vec3 size) {
  return {centre - 0.5f * size, centre + 0.5f * size};
}

TEST(SightPoints, RunUpTheChampionAndEndAtThePivotOverItsRightShoulder) {
  const std::array<glm::vec3, 4> points = sight_points({2.0f, 1.5f, -3.0f}, 0.0f);
  EXPECT_EQ(points[0], glm::vec3(2.0f, 1.9f, -3.0f));
  EXPECT_EQ(points[1], glm::vec3(2.0f, 2.7f, -3.0f));
  EXPECT_EQ(points[2], glm::vec3(2.0f, 3.2f, -3.0f));
  // Facing -z, its right is +x.
  EXPECT_NEAR(glm::distance(points[3], {2.75f, 3.156f, -3.0f}), 0.0f, 1e-5f);
}

TEST(InTheWay, BoxesOnALineFromTheEyeToTheChampionOrItsPivotCount) {
  const std::array<glm::vec3, 4> points = sight_points(CHAMPION, 0.0f);
  const struct {
    std::string name;
    eng::Aabb box;
    bool in_the_way;
  } cases[] = {
      // A corner post halfway, across the lines to the body.
      {"post before the chest", around({0.4f, 1.0f, 2.2f}, {0.28f, 2.0f, 0.28f}), true},
      // Only the crosshair's line to the pivot passes through it.
      {"post on the crosshair", around({0.75f, 1.0f, 2.2f}, {0.15f, 2.0f, 0.28f}), true},
      {"eye inside", around(EYE, glm::vec3(0.5f)), true},
      {"beside the view", around({2.0f, 1.0f, 2.2f}, {0.28f, 2.0f, 0.28f}), false},
      {"behind the champion", around({0.0f, 1.0f, -1.5f}, {0.28f, 2.0f, 0.28f}), false},
      {"behind the eye", around({0.75f, 1.0f, 5.5f}, {0.28f, 2.0f, 0.28f}), false},
      {"over every line", around({0.4f, 3.0f, 2.2f}, {2.0f, 1.0f, 0.28f}), false},
      // The line to the legs passes 1.2 m up there.
      {"kerb under the lines", around({0.4f, 0.25f, 2.2f}, {2.0f, 0.5f, 0.28f}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(box_in_the_way(c.box, EYE, points), c.in_the_way) << c.name;
  }
}

// Two legs and a beam, as the crane stands: its bounds hold the space between its legs.
eng::Mesh gantry() {
  eng::Mesh mesh = eng::cuboid({0.2f, 3.0f, 0.2f});
  eng::translate_mesh(mesh, {-2.0f, 1.5f, 0.0f});
  eng::Mesh leg = eng::cuboid({0.2f, 3.0f, 0.2f});
  eng::translate_mesh(leg, {2.0f, 1.5f, 0.0f});
  eng::Mesh beam = eng::cuboid({4.2f, 0.2f, 0.2f});
  eng::translate_mesh(beam, {0.0f, 3.1f, 0.0f});
  EXPECT_FALSE(eng::merge_mesh(mesh, leg));
  EXPECT_FALSE(eng::merge_mesh(mesh, beam));
  return mesh;
}

TEST(InTheWay, AMeshCountsOnlyWhereItsTrianglesCrossALine) {
  const eng::Mesh mesh = gantry();
  const std::array<glm::vec3, 4> points = sight_points(CHAMPION, 0.0f);
  const struct {
    std::string name;
    glm::vec3 at;
    bool in_the_way;
  } cases[] = {
      // Between its legs, under its beam: inside its bounds, clear of its parts.
      {"looking between the legs", {0.4f, 0.0f, 2.2f}, false},
      // A leg before the chest.
      {"a leg in the way", {2.4f, 0.0f, 2.2f}, true},
      {"the eye inside a leg", {EYE.x + 2.0f, 0.0f, EYE.z}, true},
  };
  for (const auto& c : cases) {
    const glm::mat4 placement = eng::Transform::from_translation(c.at).matrix();
    const eng::Aabb bounds = placed_bounds(*eng::compute_aabb(mesh), placement);
    EXPECT_TRUE(box_in_the_way(bounds, EYE, points)) << c.name;
    EXPECT_EQ(mesh_in_the_way(mesh, placement, EYE, points), c.in_the_way) << c.name;
  }
  // Turned a quarter and doubled, one leg comes to stand just before the eye.
  eng::Transform turned = eng::Transform::from_translation({0.75f, 0.0f, 0.2f});
  EXPECT_FALSE(mesh_in_the_way(mesh, turned.matrix(), EYE, points));
  turned.rotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
  turned.scale = glm::vec3(2.0f);
  EXPECT_TRUE(mesh_in_the_way(mesh, turned.matrix(), EYE, points));
}

TEST(SeeThroughOpacity, EasesTowardItsTargetAndLandsOnIt) {
  const float dt = 1.0f / 60.0f;
  EXPECT_FLOAT_EQ(eased_opacity(1.0f, true, dt), 1.0f - 0.7f * 12.0f * dt);
  EXPECT_FLOAT_EQ(eased_opacity(SEE_THROUGH_OPACITY, false, dt),
                  SEE_THROUGH_OPACITY + 0.7f * 12.0f * dt);
  EXPECT_EQ(eased_opacity(1.0f, false, dt), 1.0f);
  // Within a hundredth, and after a long frame, it is there.
  EXPECT_EQ(eased_opacity(0.995f, false, dt), 1.0f);
  EXPECT_EQ(eased_opacity(1.0f, true, 0.5f), SEE_THROUGH_OPACITY);
  float opacity = 1.0f;
  int frames = 0;
  for (; opacity > SEE_THROUGH_OPACITY && frames < 60; ++frames)
    opacity = eased_opacity(opacity, true, dt);
  EXPECT_EQ(opacity, SEE_THROUGH_OPACITY);
  EXPECT_LT(frames, 30);  // under half a second
}

TEST(SeeThroughProps, AllButTheBoxesLookAndTheFlatPadsMayFade) {
  for (const char* file : {"models/floodlight.glb", "models/crane.glb", "models/pipes.glb",
                           "models/grandstand.glb", "models/tower.glb"}) {
    EXPECT_TRUE(prop_fades_in_the_way(file)) << file;
  }
  for (const char* file :
       {"models/container.glb", "models/barrier.glb", "models/silo.glb", "models/pump.glb",
        "models/drums.glb", "models/pad.glb", "models/lift_pad.glb"}) {
    EXPECT_FALSE(prop_fades_in_the_way(file)) << file;
  }
}

// The two systems in a world with a local champion, the main camera and blockers.
class ViewBlockerSystems : public ::testing::Test {
 protected:
  ViewBlockerSystems() {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    app_.init_resource<eng::Assets<eng::Mesh>>();
    app_.add_systems(eng::Update, {eng::system<mark_prop_sight_blockers>()});
    app_.add_systems(eng::PostUpdate, {eng::system<fade_sight_blockers>()});
    sim::Champion champion;
    champion.position = CHAMPION;
    champion_ = world().spawn(champion);
    world().spawn(MainCamera{}, eng::Transform::from_translation(EYE));
    cube_ = world().resource_mut<eng::Assets<eng::Mesh>>()->add(eng::cube(1.0f));
  }
  eng::World& world() { return app_.world(); }
  // A 28 cm post stretched over its place, as the dressing spawns one.
  eng::Entity post(glm::vec3 at) {
    const eng::Transform placed{at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), {0.28f, 2.0f, 0.28f}};
    return world().spawn(SightBlocker{}, eng::SeeThrough{}, eng::Mesh3d{cube_},
                         eng::GlobalTransform{placed.matrix()});
  }
  float opacity(eng::Entity e) { return world().get<eng::SeeThrough>(e)->opacity; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app_.update();
  }

  eng::App app_;
  eng::Entity champion_;
  eng::Handle<eng::Mesh> cube_;
};

TEST_F(ViewBlockerSystems, ABlockerInTheWayTurnsSeeThroughAndBackOnceClear) {
  const eng::Entity before = post({0.4f, 1.0f, 2.2f});
  const eng::Entity beside = post({2.0f, 1.0f, 2.2f});
  frames(30);
  EXPECT_EQ(opacity(before), SEE_THROUGH_OPACITY);
  EXPECT_EQ(opacity(beside), 1.0f);
  ASSERT_TRUE(world().get<SightBlocker>(before)->bounds.has_value());
  EXPECT_NEAR(world().get<SightBlocker>(before)->bounds->max.x, 0.54f, 1e-5f);
  // The champion steps left, out from behind the post.
  world().get_mut<sim::Champion>(champion_)->position.x = -3.0f;
  frames(30);
  EXPECT_EQ(opacity(before), 1.0f);
  // Without a local champion, nothing is in the way.
  world().get_mut<sim::Champion>(champion_)->position.x = 0.0f;
  world().get_mut<sim::Champion>(champion_)->controller = Controller::bot();
  frames(30);
  EXPECT_EQ(opacity(before), 1.0f);
}

TEST_F(ViewBlockerSystems, AMergedMeshGivesWayToItsPiecesWhileOneIsSeeThrough) {
  const eng::Entity merged =
      world().spawn(MergedSightBlockers{}, eng::SeeThrough{}, eng::Mesh3d{cube_});
  const eng::Entity pieces = world().spawn(SightBlockerPieces{}, eng::Visibility::Hidden);
  const eng::Entity piece = post({0.4f, 1.0f, 2.2f});
  const auto merged_opacity = [&] { return world().get<eng::SeeThrough>(merged)->opacity; };
  const auto pieces_shown = [&] {
    return *world().get<eng::Visibility>(pieces) == eng::Visibility::Inherited;
  };
  frames(1);
  EXPECT_LT(opacity(piece), 1.0f);
  EXPECT_EQ(merged_opacity(), 0.0f);
  EXPECT_TRUE(pieces_shown());
  // Back to opaque, the merged mesh draws them all again.
  world().get_mut<sim::Champion>(champion_)->position.x = -3.0f;
  frames(30);
  EXPECT_EQ(opacity(piece), 1.0f);
  EXPECT_EQ(merged_opacity(), 1.0f);
  EXPECT_FALSE(pieces_shown());
}

TEST_F(ViewBlockerSystems, ASpawnedPropsMeshesBecomeBlockersWhenItMayFade) {
  // A root, a node and the node's mesh, as a scene spawns them.
  const auto prop = [&](bool fades) {
    const eng::Entity node = world().spawn(eng::Transform{});
    const eng::Entity mesh = world().spawn(eng::Mesh3d{cube_}, eng::Transform{});
    world().add_child(node, mesh);
    const eng::Entity root = world().spawn(eng::SceneInstance{{node}});
    if (fades) world().insert(root, SightBlockingProp{});
    return mesh;
  };
  const eng::Entity fading = prop(true);
  const eng::Entity staying = prop(false);
  frames(1);
  EXPECT_TRUE(world().has<SightBlocker>(fading));
  EXPECT_TRUE(world().has<eng::SeeThrough>(fading));
  EXPECT_FALSE(world().has<SightBlocker>(staying));
}

}  // namespace
}  // namespace quillmere::render
