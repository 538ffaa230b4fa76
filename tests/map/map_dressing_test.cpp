// The dressing's start-up run on the real level in a headless world: its entities by kind, the
// animated pieces' start values, the lights and the glowing materials.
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

TEST_F(MapDressing, SpawnsItsMeshesPropsAnimatedPiecesAndLights) {
  // 7 trim meshes, 2 base rings, 4 lift columns, 16 rings, 90 embers, 30 puffs, 6 vent plates,
  // and the merged mesh of the 216 standing pieces: 4 corner posts on each of 44 blocks and
  // walls, 40 buttresses. (Props whose files load add their meshes as children.)
  EXPECT_EQ(
      (query<const eng::Mesh3d&, const eng::MeshMaterial3d&, eng::Without<eng::Parent>>().count()),
      156u);
  // Of those, only the metal and dark trim and the standing pieces cast shadows.
  EXPECT_EQ(
      (query<const eng::Mesh3d&, eng::Without<eng::NotShadowCaster>, eng::Without<eng::Parent>>()
           .count()),
      3u);
  EXPECT_EQ((query<const render::MergedSightBlockers&, const eng::SeeThrough&>().count()), 1u);
  // Each standing piece is also a blocker of the view of its own over exactly its box, under a
  // parent that keeps them hidden while the merged mesh draws them.
  std::size_t standing = 0;
  for (auto [entity, blocker, see_through, transform, parent] :
       query<const render::SightBlocker&, const eng::SeeThrough&, const eng::Transform&,
             const eng::Parent&>()) {
    ASSERT_TRUE(blocker.bounds.has_value());
    EXPECT_EQ(transform.translation, blocker.bounds->center());
    EXPECT_EQ(transform.scale, blocker.bounds->max - blocker.bounds->min);
    EXPECT_EQ(see_through.opacity, 1.0f);
    EXPECT_TRUE(world().has<eng::NotShadowCaster>(entity));
    EXPECT_TRUE(world().has<render::SightBlockerPieces>(parent.entity));
    EXPECT_EQ(*world().get<eng::Visibility>(parent.entity), eng::Visibility::Hidden);
    ++standing;
  }
  EXPECT_EQ(standing, 216u);
  EXPECT_EQ((query<const eng::SceneRoot&, const eng::Transform&>().count()), 84u);
  // Of the props, the 30 pipe runs, the crane, the crucible and the 12 buildings may be seen
  // through; the covers, silos and pumps are their boxes' look, and the pads lie flat.
  EXPECT_EQ((query<const eng::SceneRoot&, const render::SightBlockingProp&>().count()), 44u);
  EXPECT_EQ((query<const LiftRing&, const eng::Mesh3d&, const eng::NotShadowCaster&>().count()),
            16u);
  EXPECT_EQ((query<const Ember&, const eng::Mesh3d&, const eng::NotShadowCaster&>().count()), 90u);
  EXPECT_EQ((query<const Steam&, const eng::Mesh3d&, const eng::NotShadowCaster&>().count()), 30u);
  // Four lift pads, four shed lamps, the centre and the crucible.
  EXPECT_EQ((query<const eng::PointLight&, const eng::Transform&>().count()), 10u);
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
  EXPECT_EQ((query_of<const eng::Mesh3d&, eng::Without<eng::Parent>>(world).count()), 136u);
  // 84 props less the 4 lift pads.
  EXPECT_EQ((query_of<const eng::SceneRoot&>(world).count()), 80u);
  EXPECT_EQ((query_of<const eng::PointLight&>(world).count()), 6u);
  EXPECT_EQ((query_of<const Ember&>(world).count()), 90u);
  EXPECT_EQ((query_of<const Steam&>(world).count()), 30u);
}

}  // namespace
}  // namespace quillmere::map
