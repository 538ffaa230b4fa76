// What counts as standing in the view of the local champion (boxes and meshes against the lines
// from the eye to its legs, chest, head and the boom's pivot, or only to its chest and head), the
// opacity's easing, how props stand in the view, and the systems that mark a spawned prop's
// meshes, fade the blockers and merge the opaque ones of a layer in a world.
#include "render/view_blockers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/constants.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/render/primitives.hpp"
#include "eng/transform/propagate.hpp"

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

// The arena's boxes and the zones keep only the lines to the chest and head clear; the dressing
// also those to the legs and the pivot.
TEST(InTheWay, EachKindKeepsItsOwnLinesClear) {
  const std::array<glm::vec3, 4> points = sight_points(CHAMPION, 0.0f);
  const struct {
    std::string name;
    eng::Aabb box;
    bool dressing, body;
  } cases[] = {
      {"post before the chest", around({0.4f, 1.0f, 2.2f}, {0.28f, 2.0f, 0.28f}), true, true},
      {"post on the crosshair", around({0.75f, 1.0f, 2.2f}, {0.15f, 2.0f, 0.28f}), true, false},
      {"step across the line to the legs", around({0.2f, 0.5f, 1.5f}, {1.0f, 1.0f, 0.5f}), true,
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(box_in_the_way(c.box, EYE, points_for(SightKind::Dressing, points)), c.dressing)
        << c.name;
    for (const SightKind kind : {SightKind::ArenaBox, SightKind::Zone}) {
      EXPECT_EQ(box_in_the_way(c.box, EYE, points_for(kind, points)), c.body) << c.name;
    }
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
  // Toward another share of opacity, as what is laid on a box has it.
  EXPECT_FLOAT_EQ(eased_opacity(1.0f, true, dt, 0.0f), 1.0f - 12.0f * dt);
  EXPECT_EQ(eased_opacity(1.0f, true, 0.5f, 0.0f), 0.0f);
  EXPECT_EQ(eased_opacity(0.0f, false, 0.5f, 0.0f), 1.0f);
}

TEST(SeeThroughProps, BoxesLooksFadeWithTheirBoxOthersOnTheirOwnAndFlatPadsNot) {
  const arena::Arena arena = arena::build_arena_boxes();
  // The first cover box, which a container fills, and the drums' column.
  const auto cover = std::find_if(arena.boxes.begin(), arena.boxes.end(),
                                  [](const auto& b) { return b.kind == arena::BoxKind::Cover; });
  ASSERT_NE(cover, arena.boxes.end());
  const eng::Aabb cover_box = box_bounds(*cover);
  const struct {
    std::string file;
    glm::vec3 at;
    bool sight;
    std::optional<eng::Aabb> box;
  } cases[] = {
      {"models/container.glb", cover_box.center(), true, cover_box},
      {"models/drums.glb", {-3.0f, 0.966f, -20.0f}, true, eng::Aabb{{-4, 0, -21}, {-2, 1.7f, -19}}},
      {"models/silo.glb", {-34.0f, 4.05f, -22.0f}, true, eng::Aabb{{-36, 0, -24}, {-32, 8, -20}}},
      // Where no box is left out for it, a box's look fades on its own.
      {"models/barrier.glb", {0.0f, 0.5f, -10.0f}, true, std::nullopt},
      {"models/floodlight.glb", {-46.0f, 19.9f, -30.0f}, true, std::nullopt},
      {"models/pipes.glb", {0.0f, 3.75f, -24.55f}, true, std::nullopt},
      {"models/pad.glb", {-31.0f, 1.5f, 0.0f}, false, std::nullopt},
      {"models/lift_pad.glb", {-9.0f, 0.1f, -15.0f}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<SightBlockingProp> sight = prop_sight(arena, c.file, c.at);
    ASSERT_EQ(sight.has_value(), c.sight) << c.file;
    if (!sight) continue;
    ASSERT_EQ(sight->box.has_value(), c.box.has_value()) << c.file;
    if (!c.box) continue;
    EXPECT_EQ(sight->box->min, c.box->min) << c.file;
    EXPECT_EQ(sight->box->max, c.box->max) << c.file;
  }
}

// The two systems in a world with a local champion, the main camera and blockers.
class ViewBlockerSystems : public ::testing::Test {
 protected:
  ViewBlockerSystems() {
    app_.add_plugins(eng::MinimalPlugins{}, eng::TransformPlugin{});
    app_.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    app_.init_resource<eng::Assets<eng::Mesh>>();
    app_.add_systems(eng::Update, {eng::system<mark_prop_sight_blockers>()});
    app_.add_systems(eng::PostUpdate,
                     {eng::system<fade_sight_blockers>(),
                      eng::system<merge_opaque_sight_blockers>().after<fade_sight_blockers>()});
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
  // Spawns a layer at start-up; `spawned` gets its entity, then its blockers'.
  void spawn_layer(std::vector<eng::Entity>& spawned, eng::Mesh fixed,
                   std::vector<LayerShare> shares, LayerLook look) {
    app_.add_systems(eng::Startup,
                     {eng::system(
                         [&spawned, fixed = std::move(fixed), shares = std::move(shares), look](
                             eng::Commands commands, eng::ResMut<eng::Assets<eng::Mesh>> meshes) {
                           spawned =
                               spawn_sight_layer_meshes(commands, *meshes, fixed, shares, look);
                         },
                         "spawn_test_layer")});
  }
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

// A layer of two posts' shares and a fixed part, as the dressing spawns one.
TEST_F(ViewBlockerSystems, ALayerMergesItsOpaqueBlockersAndShowsTheSeeThroughOnes) {
  const auto post_share = [](glm::vec3 at) {
    const eng::Aabb bounds = around(at, {0.28f, 2.0f, 0.28f});
    eng::Mesh mesh = eng::cuboid(bounds.max - bounds.min);
    eng::translate_mesh(mesh, at);
    return LayerShare{bounds, std::move(mesh)};
  };
  eng::Mesh fixed = eng::cuboid(glm::vec3(1.0f));
  eng::translate_mesh(fixed, {10.0f, 0.0f, 0.0f});
  std::vector<eng::Entity> spawned;
  spawn_layer(spawned, fixed, {post_share({0.4f, 1.0f, 2.2f}), post_share({2.0f, 1.0f, 2.2f})},
              {SightKind::Dressing, SEE_THROUGH_OPACITY, false});
  const auto vertices = [&] {
    const eng::Handle<eng::Mesh> merged = world().get<eng::Mesh3d>(spawned[0])->mesh;
    return world().resource<eng::Assets<eng::Mesh>>()->get(merged)->positions.size();
  };
  const auto shown = [&](eng::Entity e) {
    return *world().get<eng::Visibility>(e) != eng::Visibility::Hidden;
  };
  const std::size_t cube = fixed.positions.size();
  frames(2);  // placed by the first frame's propagation
  ASSERT_EQ(spawned.size(), 3u);
  const eng::Entity before = spawned[1], beside = spawned[2];
  // Each blocker stands about its centre, out of the shadows as its layer is.
  EXPECT_EQ(world().get<eng::Transform>(before)->translation, glm::vec3(0.4f, 1.0f, 2.2f));
  EXPECT_TRUE(world().has<eng::NotShadowCaster>(before));
  EXPECT_TRUE(world().has<eng::NotShadowCaster>(spawned[0]));
  // The post in the way leaves the merged mesh and is drawn on its own, see-through.
  EXPECT_LT(opacity(before), 1.0f);
  EXPECT_TRUE(shown(before));
  EXPECT_FALSE(shown(beside));
  EXPECT_EQ(vertices(), 2 * cube);
  frames(30);
  EXPECT_EQ(opacity(before), SEE_THROUGH_OPACITY);
  // Clear again, it is merged back once wholly opaque.
  world().get_mut<sim::Champion>(champion_)->position.x = -3.0f;
  frames(30);
  EXPECT_EQ(opacity(before), 1.0f);
  EXPECT_FALSE(shown(before));
  EXPECT_EQ(vertices(), 3 * cube);
  EXPECT_TRUE(shown(spawned[0]));
}

// A layer whose every blocker is see-through has nothing left to draw; what is laid on a box goes
// altogether, still casting its shadow.
TEST_F(ViewBlockerSystems, ALayerOfSeeThroughBlockersIsHidden) {
  const eng::Aabb bounds = around({0.4f, 1.0f, 2.2f}, {0.28f, 2.0f, 0.28f});
  eng::Mesh mesh = eng::cuboid(bounds.max - bounds.min);
  eng::translate_mesh(mesh, bounds.center());
  std::vector<eng::Entity> spawned;
  spawn_layer(spawned, {}, {{bounds, mesh}}, {SightKind::ArenaBox, LAID_ON_OPACITY, true});
  frames(2);
  EXPECT_EQ(*world().get<eng::Visibility>(spawned[0]), eng::Visibility::Hidden);
  EXPECT_EQ(*world().get<eng::Visibility>(spawned[1]), eng::Visibility::Inherited);
  EXPECT_FALSE(world().has<eng::NotShadowCaster>(spawned[1]));
  frames(30);
  EXPECT_EQ(opacity(spawned[1]), LAID_ON_OPACITY);
}

// What is laid on a box may hang below it, as the trims under a bridge do: the blocker stands
// where its share is drawn, not only over the box.
TEST_F(ViewBlockerSystems, AShareReachingPastItsBoxStandsInTheViewWhereItIsDrawn) {
  const eng::Aabb box = around({0.4f, 3.0f, 2.2f}, {2.0f, 1.0f, 0.28f});  // over every line
  const eng::Aabb drawn{{box.min.x, 1.5f, box.min.z}, box.max};
  eng::Mesh mesh = eng::cuboid(drawn.max - drawn.min);
  eng::translate_mesh(mesh, drawn.center());
  std::vector<eng::Entity> spawned;
  spawn_layer(spawned, {}, {{box, mesh}}, {SightKind::ArenaBox, LAID_ON_OPACITY});
  frames(30);
  EXPECT_EQ(world().get<SightBlocker>(spawned[1])->bounds->min.y, 1.5f);
  EXPECT_EQ(opacity(spawned[1]), LAID_ON_OPACITY);
}

// A zone's column moves with its zone: measured again every frame, and only its wall counts.
TEST_F(ViewBlockerSystems, AZoneColumnIsMeasuredWhereItStandsNow) {
  const eng::Handle<eng::Mesh> column =
      world().resource_mut<eng::Assets<eng::Mesh>>()->add(eng::cylinder(3.0f, 7.0f, 48, 1, false));
  const auto placed = [](glm::vec3 at) {
    return eng::GlobalTransform{eng::Transform::from_translation(at).matrix()};
  };
  // Its wall between the eye and the champion.
  const eng::Entity zone =
      world().spawn(SightBlocker{std::nullopt, SightKind::Zone}, eng::SeeThrough{},
                    eng::Mesh3d{column}, placed({0.0f, 3.5f, 5.0f}));
  frames(30);
  EXPECT_EQ(opacity(zone), SEE_THROUGH_OPACITY);
  // Moved round the champion and its eye: both inside, no wall between them.
  *world().get_mut<eng::GlobalTransform>(zone) = placed({0.5f, 3.5f, 2.0f});
  frames(30);
  EXPECT_EQ(opacity(zone), 1.0f);
}

TEST_F(ViewBlockerSystems, ASpawnedPropsMeshesBecomeBlockersWhenItMayFade) {
  // A root, a node and the node's mesh, as a scene spawns them.
  const auto prop = [&](std::optional<SightBlockingProp> sight) {
    const eng::Entity node = world().spawn(eng::Transform{});
    const eng::Entity mesh = world().spawn(eng::Mesh3d{cube_}, eng::Transform{});
    world().add_child(node, mesh);
    const eng::Entity root = world().spawn(eng::SceneInstance{{node}});
    if (sight) world().insert(root, *sight);
    return mesh;
  };
  const eng::Aabb box = around({5.0f, 1.0f, 5.0f}, glm::vec3(2.0f));
  const eng::Entity fading = prop(SightBlockingProp{});
  const eng::Entity boxed = prop(SightBlockingProp{box});
  const eng::Entity staying = prop(std::nullopt);
  frames(1);
  ASSERT_TRUE(world().has<SightBlocker>(fading));
  EXPECT_TRUE(world().has<eng::SeeThrough>(fading));
  EXPECT_EQ(world().get<SightBlocker>(fading)->kind, SightKind::Dressing);
  // A box's look is a blocker over that box.
  ASSERT_TRUE(world().has<SightBlocker>(boxed));
  EXPECT_EQ(world().get<SightBlocker>(boxed)->kind, SightKind::ArenaBox);
  EXPECT_EQ(world().get<SightBlocker>(boxed)->bounds->max, box.max);
  EXPECT_EQ(world().get<SightBlocker>(boxed)->faded, BOX_SEE_THROUGH_OPACITY);
  EXPECT_FALSE(world().has<SightBlocker>(staying));
}

}  // namespace
}  // namespace quillmere::render
