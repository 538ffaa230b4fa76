// The dressing's start-up run on the real level in a headless world: its entities by kind, the
// animated parts' start values, the lights and the glowing materials.
#include "map/map_dressing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/light.hpp"
#include "eng/render/shadow.hpp"
#include "eng/scene/scene.hpp"
#include "map/ambient_animation.hpp"
#include "render/view_blockers.hpp"

namespace quillmere::map {
namespace {

// A headless world after the dressing's start-up run on `arena`.
eng::App dressed(arena::Arena arena) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{}, eng::ScenePlugin{});
  app.insert_resource(std::move(arena));
  app.add_systems(eng::Startup, {eng::system<build_map_dressing>()});
  app.update();
  return app;
}

template <class... Terms>
eng::Query<Terms...> query_of(eng::World& world) {
  return eng::Query<Terms...>(world, {0, world.change_tick()});
}

class MapDressing : public ::testing::Test {
 protected:
  eng::World& world() { return app_.world(); }
  template <class... Terms>
  eng::Query<Terms...> query() {
    return query_of<Terms...>(world());
  }
  const eng::StandardMaterial& material_of(const eng::MeshMaterial3d& m) {
    return *world().resource<eng::Assets<eng::StandardMaterial>>()->get(m.material);
  }
  eng::App app_ = dressed(arena::build_arena_boxes());
};

TEST_F(MapDressing, SpawnsItsMeshesPropsAnimatedPartsAndLights) {
  // 7 trim meshes and the 216 standing posts' (4 corner posts on each of 44 blocks and walls, 40
  // buttresses), 2 base rings, 4 lift columns, 16 rings, 90 embers, 30 puffs, 6 vent plates.
  // (Props whose files load add their meshes as children.)
  EXPECT_EQ((query<const eng::Mesh3d&, const eng::MeshMaterial3d&, eng::Without<eng::Parent>,
                   eng::Without<render::SightBlocker>>()
                 .count()),
            156u);
  // The trim meshes merge their blockers; only the metal and dark ones and the standing posts'
  // cast shadows.
  EXPECT_EQ((query<const render::SightLayer&>().count()), 8u);
  EXPECT_EQ((query<const render::SightLayer&, eng::Without<eng::NotShadowCaster>>().count()), 3u);
  EXPECT_EQ((query<const eng::SceneRoot&, const eng::Transform&>().count()), 84u);
  // Every prop but the six pads lying flat may be seen through: the 28 covers, 4 silos and 2
  // pumps with the box they are the look of.
  EXPECT_EQ((query<const eng::SceneRoot&, const render::SightBlockingProp&>().count()), 78u);
  std::size_t boxed = 0;
  for (auto [entity, prop] : query<const render::SightBlockingProp&>()) boxed += prop.box ? 1 : 0;
  EXPECT_EQ(boxed, 34u);
  EXPECT_EQ((query<const LiftRing&, const eng::Mesh3d&, const eng::NotShadowCaster&>().count()),
            16u);
  EXPECT_EQ((query<const Ember&, const eng::Mesh3d&, const eng::NotShadowCaster&>().count()), 90u);
  EXPECT_EQ((query<const Steam&, const eng::Mesh3d&, const eng::NotShadowCaster&>().count()), 30u);
  // Four lift pads, four shed lamps, the centre and the crucible.
  EXPECT_EQ((query<const eng::PointLight&, const eng::Transform&>().count()), 10u);
}

// Each standing post is a blocker over exactly its own box, seen through; each box's trim one
// over that box, gone while the box is seen through. All are hidden at first, their layers drawing
// them merged: a layer's mesh is all its shares.
TEST_F(MapDressing, TrimIsBlockersOverItsBoxesMergedInItsLayers) {
  const arena::Arena arena = arena::build_arena_boxes();
  // Over a box, and over what of its trim reaches past it.
  const auto holds_box = [&](const eng::Aabb& bounds) {
    return std::any_of(arena.boxes.begin(), arena.boxes.end(), [&](const arena::ArenaBox& b) {
      const eng::Aabb box = render::box_bounds(b);
      return glm::all(glm::lessThanEqual(bounds.min, box.min)) &&
             glm::all(glm::lessThanEqual(box.max, bounds.max));
    });
  };
  std::size_t standing = 0, boxes = 0;
  for (auto [entity, blocker, see_through, transform, visibility] :
       query<const render::SightBlocker&, const eng::SeeThrough&, const eng::Transform&,
             const eng::Visibility&>()) {
    ASSERT_TRUE(blocker.bounds.has_value());
    EXPECT_EQ(transform.translation, blocker.bounds->center());
    EXPECT_EQ(see_through.opacity, 1.0f);
    EXPECT_EQ(visibility, eng::Visibility::Hidden);
    if (blocker.kind == render::SightKind::Dressing) {
      ++standing;
      EXPECT_FALSE(world().has<eng::NotShadowCaster>(entity));
      EXPECT_EQ(blocker.faded, render::SEE_THROUGH_OPACITY);
    } else {
      // Trim laid on a box goes while the box is seen through.
      ASSERT_EQ(blocker.kind, render::SightKind::ArenaBox);
      EXPECT_TRUE(holds_box(*blocker.bounds));
      EXPECT_EQ(blocker.faded, render::LAID_ON_OPACITY);
      ++boxes;
    }
  }
  EXPECT_EQ(standing, 216u);
  EXPECT_GT(boxes, 100u);
  const auto& meshes = *world().resource<eng::Assets<eng::Mesh>>();
  for (auto [entity, layer, mesh3d] : query<const render::SightLayer&, const eng::Mesh3d&>()) {
    std::size_t vertices = layer.fixed.positions.size();
    for (const eng::Mesh& share : layer.shares) vertices += share.positions.size();
    EXPECT_EQ(meshes.get(mesh3d.mesh)->positions.size(), vertices);
    EXPECT_EQ(layer.blockers.size(), layer.shares.size());
  }
}

TEST_F(MapDressing, LiftRingsRiseFromEachPadFourAQuarterCycleApart) {
  std::vector<float> phases;
  for (auto [entity, ring, transform, mesh] :
       query<const LiftRing&, const eng::Transform&, const eng::MeshMaterial3d&>()) {
    phases.push_back(ring.phase);
    EXPECT_FLOAT_EQ(ring.height, 4.0f + 1.2f);  // every pad lifts to 4 m
    EXPECT_FLOAT_EQ(ring.base.y, 0.15f);
    EXPECT_EQ(transform.translation, ring.base - glm::vec3(0.0f, 0.15f, 0.0f));
    const eng::StandardMaterial& m = material_of(mesh);
    EXPECT_EQ(m.alpha_mode, eng::AlphaMode::Add);
    EXPECT_TRUE(m.unlit);
  }
  ASSERT_EQ(phases.size(), 16u);
  for (std::size_t i = 0; i < phases.size(); ++i) EXPECT_EQ(phases[i], 0.25f * float(i % 4)) << i;
}

TEST_F(MapDressing, EmbersSpiralAboveTheCrucibleAndPuffsStartAFifthOfACycleApart) {
  std::size_t i = 0;
  for (auto [entity, ember, transform] : query<const Ember&, const eng::Transform&>()) {
    const float r = glm::length(glm::vec2(ember.base.x, ember.base.z));
    EXPECT_NEAR(r, 1.0f + 3.0f * std::abs(std::sin(0.37f * float(i))), 1e-4f) << i;
    EXPECT_EQ(ember.base.y, 11.2f);
    EXPECT_GE(ember.rate, 0.06f);
    EXPECT_LE(ember.rate, 0.16f + 1e-6f);
    EXPECT_GE(ember.phase, 0.0f);
    EXPECT_LT(ember.phase, 1.0f);
    EXPECT_EQ(transform.translation, glm::vec3(0.0f, 13.2f, 0.0f));
    ++i;
  }
  EXPECT_EQ(i, 90u);
  std::vector<float> timers;
  for (auto [entity, puff, transform] : query<const Steam&, const eng::Transform&>()) {
    timers.push_back(puff.timer);
    EXPECT_EQ(puff.base.y, 0.1f);
    EXPECT_EQ(transform.translation, puff.base);
  }
  ASSERT_EQ(timers.size(), 30u);
  for (std::size_t j = 0; j < 5; ++j) EXPECT_FLOAT_EQ(timers[j], 0.64f * float(j)) << j;
  EXPECT_EQ(timers[5], 0.0f);  // the second vent starts again
}

TEST_F(MapDressing, LightsAtTheirPlaces) {
  std::vector<std::pair<glm::vec3, float>> lights;
  for (auto [entity, light, transform] : query<const eng::PointLight&, const eng::Transform&>()) {
    lights.push_back({transform.translation, light.intensity});
  }
  const std::vector<std::pair<glm::vec3, float>> expected{
      {{-9, 1.5f, -15}, 180000},      {{9, 1.5f, 15}, 180000},
      {{9, 1.5f, -15}, 180000},       {{-9, 1.5f, 15}, 180000},
      {{-28.6f, 2.22f, -18}, 320000}, {{-24.4f, 2.22f, -20.5f}, 320000},
      {{28.6f, 2.22f, 18}, 320000},   {{24.4f, 2.22f, 20.5f}, 320000},
      {{0, 1.8f, 0}, 260000},         {{0, 10.7f, 0}, 2400000},
  };
  ASSERT_EQ(lights.size(), expected.size());
  for (std::size_t i = 0; i < lights.size(); ++i) {
    EXPECT_NEAR(glm::distance(lights[i].first, expected[i].first), 0.0f, 1e-5f) << i;
    EXPECT_EQ(lights[i].second, expected[i].second) << i;
  }
}

TEST(MapDressingWithoutLiftPads, LeavesOutColumnsRingsAndPadLightsOnly) {
  arena::Arena arena = arena::build_arena_boxes();
  arena.pads.clear();
  eng::App app = dressed(std::move(arena));
  eng::World& world = app.world();
  EXPECT_EQ((query_of<const LiftRing&>(world).count()), 0u);
  // The 156 meshes of the full level less its 4 columns and 16 rings.
  EXPECT_EQ(
      (query_of<const eng::Mesh3d&, eng::Without<eng::Parent>, eng::Without<render::SightBlocker>>(
           world)
           .count()),
      136u);
  // 84 props less the 4 lift pads.
  EXPECT_EQ((query_of<const eng::SceneRoot&>(world).count()), 80u);
  EXPECT_EQ((query_of<const eng::PointLight&>(world).count()), 6u);
  EXPECT_EQ((query_of<const Ember&>(world).count()), 90u);
  EXPECT_EQ((query_of<const Steam&>(world).count()), 30u);
}

}  // namespace
}  // namespace quillmere::map
