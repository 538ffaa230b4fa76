// The crowd's systems in the smallest world: the start-up build seats the seed's crowd on one
// mesh in five colours without shadows, and the animation decays the mood every frame but moves
// the figures at most 20 times a second.
#include "stadium/crowd_systems.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/render/color.hpp"
#include "eng/render/shadow.hpp"

namespace quillmere::stadium {
namespace {

constexpr std::uint32_t SEED = 0x5EED1234u;

class CrowdSystems : public ::testing::Test {
 protected:
  CrowdSystems() {
    app_.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{});
    eng::init_asset<eng::Mesh>(app_);
    eng::init_asset<eng::StandardMaterial>(app_);
    app_.insert_resource(GameRng{SEED});
    app_.init_resource<CrowdMood>();
    app_.add_systems(eng::Startup, {eng::system<build_crowd>()});
    app_.add_systems(eng::Update, {eng::system<animate_crowd>()});
  }
  void step(double seconds) {
    app_.world().insert_resource(eng::TimeUpdateStrategy::manual(seconds));
    app_.world().resource_mut<eng::Time>()->max_delta = 10.0;
    app_.update();
  }
  std::vector<std::pair<eng::Entity, Spectator>> spectators() {
    std::vector<std::pair<eng::Entity, Spectator>> out;
    eng::Query<const Spectator&> q(app_.world(), {});
    for (auto [entity, spectator] : q) out.emplace_back(entity, spectator);
    return out;
  }
  float& mood() { return app_.world().resource_mut_quiet<CrowdMood>()->value; }
  eng::App app_;
};

TEST_F(CrowdSystems, TheSeedsCrowdSitsOnOneMeshInFiveColoursAndCastsNoShadow) {
  step(0.0);
  GameRng expected_rng{SEED};
  const std::vector<SeatedSpectator> expected = seat_crowd(expected_rng);
  EXPECT_EQ(app_.world().resource<GameRng>()->state, expected_rng.state);
  const auto figures = spectators();
  ASSERT_EQ(figures.size(), expected.size());
  std::set<std::uint64_t> meshes, materials;
  std::set<std::pair<std::uint64_t, std::uint64_t>> batches;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const auto [entity, spectator] = figures[i];
    EXPECT_EQ(spectator.base, expected[i].spectator.base);
    EXPECT_EQ(spectator.phase, expected[i].spectator.phase);
    EXPECT_TRUE(app_.world().has<eng::NotShadowCaster>(entity));
    EXPECT_EQ(app_.world().get<eng::Transform>(entity)->scale, glm::vec3(2.0f));
    const auto mesh = app_.world().get<eng::Mesh3d>(entity)->mesh.id;
    const auto material = app_.world().get<eng::MeshMaterial3d>(entity)->material;
    meshes.insert(mesh.value);
    materials.insert(material.id.value);
    batches.insert({mesh.value, material.id.value});
    const glm::u8vec3 c = SPECTATOR_COLOURS[expected[i].material];
    EXPECT_EQ(
        app_.world().resource<eng::Assets<eng::StandardMaterial>>()->get(material)->base_color,
        eng::srgb_u8(c.r, c.g, c.b));
  }
  EXPECT_EQ(meshes.size(), 1u);
  EXPECT_EQ(materials.size(), 5u);
  // Figures of one mesh and material are drawn as one instanced batch.
  EXPECT_EQ(batches.size(), 5u);
}

TEST_F(CrowdSystems, TheMoodDecaysEveryFrameAndTheFiguresMoveAtMostTwentyTimesASecond) {
  step(0.0);  // start-up builds the crowd; the first frame moves it and waits 0.05 s
  const auto [entity, spectator] = spectators().front();
  mood() = 1.0f;
  // Marked where it stands, the figure stays put until 0.05 s have passed.
  app_.world().get_mut<eng::Transform>(entity)->translation = glm::vec3(-1.0f);
  for (int frame = 0; frame < 3; ++frame) {
    step(0.016);
    EXPECT_EQ(app_.world().get<eng::Transform>(entity)->translation, glm::vec3(-1.0f)) << frame;
  }
  step(0.016);
  const float t = float(app_.world().resource<eng::Time>()->elapsed_secs());
  EXPECT_NEAR(mood(), 1.0f - 4 * 0.28f * 0.016f, 1e-5f);
  EXPECT_EQ(app_.world().get<eng::Transform>(entity)->translation,
            spectator_pose(spectator, t, mood()).translation);
  // A stall of 5 s calms the crowd completely, never below 0.
  step(5.0);
  EXPECT_EQ(mood(), 0.0f);
}

}  // namespace
}  // namespace quillmere::stadium
