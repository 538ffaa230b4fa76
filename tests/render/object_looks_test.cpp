// Looks of the match objects: which shared mesh, material or model each kind wears, indexed by
// team & 1, and the systems that give new objects their look in a small world.
#include "render/object_looks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/shadow.hpp"
#include "render/team_textures.hpp"
#include "shared/app_state.hpp"

namespace quillmere::render {
namespace {

// Distinct fake handles: the looks only pick handles, they never read the assets.
SceneAssets fake_assets() {
  SceneAssets a;
  // One counter numbers every kind of handle, so no two fields share an id: the first four meshes
  // take 1 to 4, the team pairs 5 to 12, the grey and dark glass 13 and 14, the ring 15 and the
  // bomb 16. Picking the wrong field of the right type therefore fails a comparison.
  std::uint64_t next = 1;
  const auto mesh = [&] { return eng::Handle<eng::Mesh>{eng::AssetId{next++}}; };
  const auto material = [&] { return eng::Handle<eng::StandardMaterial>{eng::AssetId{next++}}; };
  // Braces evaluate left to right, so index 0 gets the lower id; team_glow, for instance, holds 5
  // and 6.
  const auto pair = [&] { return TeamPair<eng::StandardMaterial>{{material(), material()}}; };
  a.projectile_mesh = mesh();
  a.effect_mesh = mesh();
  a.block_mesh = mesh();
  a.orb_mesh = mesh();
  a.team_glow = pair();
  a.team_gloss = pair();
  a.team_flash = pair();
  a.team_glass = pair();
  a.grey_glass = material();
  a.dark_glass = material();
  a.ring_mesh = mesh();
  a.bomb_scene = eng::Handle<eng::Scene>{eng::AssetId{next++}};
  return a;
}

TEST(SceneAssets, TeamPairsIndexWithTheLowBitOfTheTeam) {
  const SceneAssets a = fake_assets();
  EXPECT_EQ(a.team_glow[0], a.team_glow.handles[0]);
  EXPECT_EQ(a.team_glow[1], a.team_glow.handles[1]);
  // A team of 2 or more never reaches here past the decoders; it cannot stop the program.
  EXPECT_EQ(a.team_glass[3], a.team_glass.handles[1]);
  // 2 & 1 is 0 and 3 & 1 is 1, so a larger team wraps onto the two handles instead of reading past
  // them.
  EXPECT_EQ(a.team_glass[2], a.team_glass.handles[0]);
}

TEST(DeviceLook, EachKindWearsItsMeshOrModel) {
  const SceneAssets a = fake_assets();
  struct Case {
    std::string name;
    devices::DeviceKind kind;
    std::uint8_t team;
    ObjectLook look;
  };
  // Teams are set even for kinds whose look does not depend on them: smoke of team 1 still expects
  // the one grey glass, while mist of team 1 must pick index 1 of its pair.
  const Case cases[] = {
      {"mine", devices::DeviceKind::Mine, 0, SceneLook{a.bomb_scene}},
      {"sprinkler", devices::DeviceKind::Sprinkler, 1, SceneLook{a.bomb_scene}},
      {"turret", devices::DeviceKind::SentryTurret, 1, SceneLook{a.bomb_scene}},
      {"smoke", devices::DeviceKind::SmokeCloud, 1, MeshLook{a.orb_mesh, a.grey_glass, false}},
      {"mist", devices::DeviceKind::CausticMist, 1,
       MeshLook{a.orb_mesh, a.team_glass.handles[1], false}},
      {"rain", devices::DeviceKind::RainCloud, 0, MeshLook{a.orb_mesh, a.dark_glass, false}},
      {"strike", devices::DeviceKind::OrbitalStrike, 0,
       MeshLook{a.ring_mesh, a.team_glow.handles[0], false}},
      {"cataclysm", devices::DeviceKind::CataclysmCharge, 1,
       MeshLook{a.ring_mesh, a.team_glow.handles[1], false}},
  };
  for (const Case& c : cases) {
    devices::Device device;
    device.kind = static_cast<std::uint8_t>(c.kind);
    device.team = c.team;
    const ObjectLook look = device_look(a, device);
    // The variant's alternative has to match before anything is read from it, because std::get on
    // the wrong one throws. ASSERT leaves the test at the first mismatch.
    ASSERT_EQ(look.index(), c.look.index()) << c.name;
    if (const auto* mesh = std::get_if<MeshLook>(&look)) {
      const MeshLook& want = std::get<MeshLook>(c.look);
      EXPECT_EQ(mesh->mesh, want.mesh) << c.name;
      EXPECT_EQ(mesh->material, want.material) << c.name;
      EXPECT_EQ(mesh->casts_shadows, want.casts_shadows) << c.name;
    } else {
      // Every scene row in the table holds this same handle, so it can be compared directly.
      EXPECT_EQ(std::get<SceneLook>(look).scene, a.bomb_scene) << c.name;
    }
  }
}

// The look systems in a world that holds only the assets and the spawned objects.
class LookSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.init_state<AppState>(AppState::Match);
    app_.insert_resource(assets_);
    // Starts without cores; a test that needs some adds them before it spawns their visuals,
    // because the core look is found through the core's id.
    app_.init_resource<modes::ModeState>();
    app_.add_systems(eng::Update,
                     {eng::system<attach_projectile_looks>(), eng::system<attach_beam_looks>(),
                      eng::system<attach_device_looks>(), eng::system<attach_barrier_looks>(),
                      eng::system<attach_core_looks>()});
  }
  // Spawns through the simulation's own spawn functions, then runs one frame.
  template <class Spawn>
  void spawn_and_step(Spawn spawn) {
    // Spawns are only recorded in the queue. Applying it before the update makes the entities
    // exist when the look systems run in that frame.
    eng::CommandQueue queue;
    eng::Commands commands(app_.world(), queue);
    spawn(commands);
    queue.apply(app_.world());
    app_.update();
  }
  // Gives the first match, or null when no T has a material. The pointer leads into the world's
  // own storage, so the tests ask again after each update instead of keeping it.
  template <class T>
  const eng::MeshMaterial3d* material_of() {
    eng::Query<const T&, const eng::MeshMaterial3d&> q(app_.world(),
                                                       {0, app_.world().change_tick()});
    for (auto [entity, object, material] : q) return &material;
    return nullptr;
  }
  // Counts the T entities that carry the opt-out marker. With no T in the world the count is also
  // 0 and the answer true, so callers first assert that the object exists.
  template <class T>
  bool casts_shadow() {
    return eng::Query<const T&, eng::With<eng::NotShadowCaster>>(app_.world(),
                                                                 {0, app_.world().change_tick()})
               .count() == 0;
  }

  SceneAssets assets_ = fake_assets();
  eng::App app_;
};

TEST_F(LookSystems, ShotsGlowInTheirTeamAndThrownSecondariesWearTheBomb) {
  weapons::Projectile shot;
  shot.model = 2;
  shot.team = 1;
  weapons::Projectile grenade;
  grenade.model = weapons::THROWN_MODEL;
  grenade.team = 1;
  spawn_and_step([&](eng::Commands& c) {
    weapons::spawn_projectile(c, shot);
    weapons::spawn_projectile(c, grenade);
  });
  // The look's components are optional here, so one query returns both the shot with a mesh and
  // the grenade with a scene; an absent component arrives as a null pointer.
  eng::Query<const weapons::Projectile&, const eng::Transform&, eng::Option<const eng::Mesh3d&>,
             eng::Option<const eng::MeshMaterial3d&>, eng::Option<const eng::SceneRoot&>,
             eng::Option<const Tinted&>>
      q(app_.world(), {0, app_.world().change_tick()});
  int seen = 0;
  for (auto [entity, projectile, transform, mesh, material, scene, tinted] : q) {
    ++seen;
    if (projectile.model == 2) {
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(mesh->mesh, assets_.projectile_mesh);
      EXPECT_EQ(material->material, assets_.team_glow.handles[1]);
      // All shots share one mesh, so the size of a model shows only in the transform's scale.
      EXPECT_EQ(transform.scale, glm::vec3(weapons::SHOT_MODELS[2].visual_scale));
      EXPECT_EQ(scene, nullptr);
      EXPECT_EQ(tinted, nullptr);
    } else {
      ASSERT_NE(scene, nullptr);
      EXPECT_EQ(scene->scene, assets_.bomb_scene);
      EXPECT_EQ(mesh, nullptr);
      // The bomb model takes its thrower's team copies of its materials when it is ready.
      ASSERT_NE(tinted, nullptr);
      EXPECT_EQ(tinted->team, 1);
    }
  }
  // Without this count, a query that matched nothing would skip the loop and pass.
  EXPECT_EQ(seen, 2);
}

TEST_F(LookSystems, BeamsAndBarriersTakeTheirTeamsMaterialsOnTheUnitBlock) {
  // The beam has to end up with handle 1 and the barrier with handle 0, so a look that ignored the
  // team would fail one of them.
  spawn_and_step([](eng::Commands& c) {
    weapons::spawn_beam(c, {0, 1, 0}, {0, 1, -5}, 1);
    devices::spawn_barrier(c, {2, 0, 0}, true, 0, 5.0f, 4.0f);
  });
  ASSERT_NE(material_of<weapons::Beam>(), nullptr);
  EXPECT_EQ(material_of<weapons::Beam>()->material, assets_.team_glow.handles[1]);
  EXPECT_TRUE(casts_shadow<weapons::Beam>());
  ASSERT_NE(material_of<devices::Barrier>(), nullptr);
  EXPECT_EQ(material_of<devices::Barrier>()->material, assets_.team_glass.handles[0]);
  EXPECT_FALSE(casts_shadow<devices::Barrier>());
}

TEST_F(LookSystems, AnObjectGetsItsLookOnceWhenItAppears) {
  devices::Device cloud;
  cloud.kind = static_cast<std::uint8_t>(devices::DeviceKind::RainCloud);
  cloud.radius = 3.0f;
  spawn_and_step([&](eng::Commands& c) { devices::spawn_device(c, cloud, true); });
  ASSERT_NE(material_of<devices::Device>(), nullptr);
  EXPECT_EQ(material_of<devices::Device>()->material, assets_.dark_glass);
  // A later change of look (an effect fading it, say) is not undone by the next frame.
  eng::Query<const devices::Device&, eng::MeshMaterial3d&> q(app_.world(),
                                                             {0, app_.world().change_tick()});
  // Overwrites the material by hand. The next frame runs the look systems again with nothing newly
  // spawned; if they matched old devices too, the dark glass would return.
  for (auto [entity, device, material] : q) material.material = assets_.grey_glass;
  app_.update();
  EXPECT_EQ(material_of<devices::Device>()->material, assets_.grey_glass);
}

TEST_F(LookSystems, CoresGlowInTheTeamOfTheirCore) {
  // The cores go in before the visuals spawn: id 5 belongs to team 1 and id 6 to team 0, so
  // neither the id nor the list position can be mistaken for the team.
  auto& cores = app_.world().resource_mut_quiet<modes::ModeState>()->cores;
  cores.push_back(modes::Core{5, {}, 0.0f, 1, false, true});
  cores.push_back(modes::Core{6, {}, 0.0f, 0, false, true});
  spawn_and_step([](eng::Commands& c) {
    c.spawn(TagVisual{5});
    c.spawn(TagVisual{6});
    c.spawn(TagVisual{9});  // its core already gone
  });
  // The material is optional so that the visual without a core still shows up, as a null pointer,
  // rather than dropping out of the result.
  eng::Query<const TagVisual&, eng::Option<const eng::MeshMaterial3d&>> q(
      app_.world(), {0, app_.world().change_tick()});
  std::vector<std::pair<std::uint32_t, const eng::MeshMaterial3d*>> seen;
  for (auto [entity, core, material] : q) seen.emplace_back(core.id, material);
  ASSERT_EQ(seen.size(), 3u);
  // Rows are read by position, which relies on the query yielding the visuals as 5, 6, 9.
  ASSERT_NE(seen[0].second, nullptr);
  EXPECT_EQ(seen[0].second->material, assets_.team_glow.handles[1]);
  ASSERT_NE(seen[1].second, nullptr);
  EXPECT_EQ(seen[1].second->material, assets_.team_glow.handles[0]);
  EXPECT_EQ(seen[2].second, nullptr);
}

}  // namespace
}  // namespace quillmere::render
