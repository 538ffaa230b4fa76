// The effect set as the game registers it, in a world that holds only what it reads: flashes
// with their lights and short life, droplets within the budget with their shape, the emitters'
// rates, and the match-scoped entities.
#include "vfx/effect_systems.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/game_systems.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/app/state.hpp"
#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/shadow.hpp"
#include "render/team_colours.hpp"
#include "shared/app_state.hpp"
#include "shared/camera_fx.hpp"

namespace quillmere::vfx {
namespace {

// Builds handles from bare ids, with no asset loaded behind them. The ids differ so that an
// entity's material tells its team: flash material 2 is team 0's and 3 is team 1's.
render::SceneAssets fake_assets() {
  render::SceneAssets a;
  a.effect_mesh = eng::Handle<eng::Mesh>{eng::AssetId{1}};
  a.team_flash = {{eng::Handle<eng::StandardMaterial>{eng::AssetId{2}},
                   eng::Handle<eng::StandardMaterial>{eng::AssetId{3}}}};
  a.team_glow = {{eng::Handle<eng::StandardMaterial>{eng::AssetId{4}},
                  eng::Handle<eng::StandardMaterial>{eng::AssetId{5}}}};
  return a;
}

class EffectSet : public ::testing::Test {
 protected:
  // The world starts in the match state at a fixed 1/60 s per update, so counts of frames convert
  // exactly to effect lifetimes. The seeded generator makes each run take the same draws.
  void SetUp() override {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    app_.init_state<AppState>(AppState::Match);
    app_.insert_resource(assets_);
    app_.insert_resource(GameRng{0xC0FFEEu});
    app_.insert_resource(VfxQueue{});
    app_.insert_resource(CameraFx{});
    app::register_effect_systems(app_);
  }
  VfxQueue& queue() { return *app_.world().resource_mut_quiet<VfxQueue>(); }
  eng::World& world() { return app_.world(); }
  template <class... Terms>
  std::size_t count() {
    return eng::Query<Terms...>(world(), {0, world().change_tick()}).count();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_.update();
  }

  // Kept beside the app because tests compare spawned materials with these handles.
  render::SceneAssets assets_ = fake_assets();
  eng::App app_;
};

TEST_F(EffectSet, FlashesLightUpToFiveAndLastThreeFrames) {
  queue().flashes.push_back({{0, 1, 0}, 1});
  step();
  // The first flash is still alive and holds one of the five lights, so of these five requests
  // four get a light and the last goes without: 1 + 4 = 5 lit out of 6.
  queue().flashes.assign(5, FlashRequest{{2, 1, 0}, 0});
  step();
  EXPECT_EQ(count<const Flash&>(), 6u);
  // The extra parentheses keep the macro from splitting the template arguments at their comma.
  EXPECT_EQ((count<const Flash&, const eng::PointLight&>()), 5u);
  eng::Query<const Flash&, const eng::PointLight&, const eng::MeshMaterial3d&> lit(
      world(), {0, world().change_tick()});
  for (auto [entity, flash, light, material] : lit) {
    EXPECT_EQ(light.intensity, 90000.0f);
    EXPECT_EQ(light.range, 9.0f);
    // The request's team is read back from the material, then the light's colour must match that
    // same team.
    const bool team_1 = material.material == assets_.team_flash.handles[1];
    EXPECT_EQ(light.color, glm::vec3(render::team_linear(team_1 ? 1 : 0)));
  }
  EXPECT_EQ((count<const Flash&, eng::With<eng::NotShadowCaster>,
                   eng::With<eng::StateScoped<AppState>>>()),
            6u);
  // 0.055 s: the first flash is gone in its fourth frame, the others one frame later.
  step(2);
  // Three steps of 1/60 s make 0.05 s, short of 0.055 s; the fourth makes 0.067 s.
  EXPECT_EQ(count<const Flash&>(), 5u);
  step();
  EXPECT_EQ(count<const Flash&>(), 0u);
}

TEST_F(EffectSet, FloodOfFlashRequestsStopsAtTheLiveCap) {
  // Requests over the cap are dropped in the same frame, not held back for a later one, which is
  // why the queue ends empty.
  queue().flashes.assign(500, FlashRequest{{0, 1, 0}, 0});
  step();
  EXPECT_EQ(count<const Flash&>(), MAX_LIVE_FLASHES);
  EXPECT_TRUE(queue().flashes.empty());
}

TEST_F(EffectSet, SeededRunKeepsTheDropletBudgetAndTheirShape) {
  // 300 droplets thrown high, then a burst of 30 that only 20 fit.
  queue().bursts.push_back({{0, 20, 0}, 300, 1.0f, 0.1f, 0});
  step();
  ASSERT_EQ(count<const Droplet&>(), 300u);
  queue().bursts.push_back({{0, 20, 0}, 30, 1.0f, 0.1f, 1});
  queue().bursts.push_back({{0, 20, 0}, 5, 1.0f, 0.1f, 1});
  // Read after the first burst's draws, so the comparison below covers just the second frame.
  const std::uint32_t before = world().resource<GameRng>()->state;
  step();
  EXPECT_EQ(count<const Droplet&>(), 320u);
  EXPECT_TRUE(queue().bursts.empty());
  // Six draws for each of the 20 droplets that fit; the 10 cut from the first burst and the whole
  // burst of 5 take none.
  GameRng expected{before};
  for (int i = 0; i < 20 * 6; ++i) expected.next();
  EXPECT_EQ(world().resource<GameRng>()->state, expected.state);
  eng::Query<const Droplet&, const eng::Transform&> droplets(world(), {0, world().change_tick()});
  for (auto [entity, droplet, transform] : droplets) {
    EXPECT_LE(droplet.life, 0.85f);
    EXPECT_GT(droplet.life, 0.0f);
    // Full size until half a second is left, then shrinking in proportion: 0.2 s left gives 0.4 of
    // the size. Only x is compared, as y also carries the stretch along the flight.
    EXPECT_NEAR(transform.scale.x, std::min(2.0f * droplet.life, 1.0f) * droplet.size, 1e-6f);
  }
  // Every droplet lives at most 0.85 s.
  step(52);
  // 52 frames last 0.867 s.
  EXPECT_EQ(count<const Droplet&>(), 0u);
}

TEST_F(EffectSet, EmittersFireAtTheirRatesOnceInALongFrame) {
  sim::Champion shooter;
  shooter.firing = true;
  shooter.ink = 50.0f;
  sim::Champion swimmer;
  swimmer.submerged = true;
  swimmer.swimming = true;
  swimmer.velocity = {0, 0, 8};
  // Five metres up, the wake cannot drop below height 0 within the one long step and vanish before
  // it is counted.
  swimmer.position = {0, 5, 0};
  world().spawn(shooter);
  world().spawn(swimmer);
  app_.insert_resource(eng::TimeUpdateStrategy::manual(0.2));
  step();
  // One drip and one two-droplet wake.
  EXPECT_EQ(count<const Droplet&>(), 3u);
  // The emitters' own requests are turned into entities in the frame that made them.
  EXPECT_TRUE(queue().sprays.empty() && queue().bursts.empty());
}

}  // namespace
}  // namespace quillmere::vfx
