// A seeded headless match on the game's whole match path with every champion holding fire: the
// effect set turns the shots' flashes, splat bursts and muzzle drips into entities within their
// budgets, empties the queue every frame, shows what was queued before the match in its first
// frame and leaves nothing behind when the match ends; the champion models' dive and landing
// splashes show in the frame of the dive or landing.
#include <gtest/gtest.h>

#include "eng/render/light.hpp"
#include "support/mode_suite.hpp"
#include "support/model_runner.hpp"
#include "vfx/effects.hpp"

namespace quillmere::testing {
namespace {

template <class... Terms>
std::size_t count(eng::World& world) {
  return eng::Query<Terms...>(world, {0, world.change_tick()}).count();
}

TEST(EffectsInAMatch, HeldFireMakesEffectsWithinTheBudgetsAndTheQueueEmptiesEveryFrame) {
  ModeSuite suite(practice_setup(modes::GameMode::PaintControl, 6.0f));
  suite.set_script([](eng::World& world) {
    eng::Query<const sim::Champion&, sim::Intent&> champions(world, {});
    for (auto [entity, champion, intent] : champions) {
      intent.fire = true;
      intent.yaw = champion.yaw;
      intent.aim = champion.position + 8.0f * sim::forward_of_yaw(champion.yaw);
    }
  });
  // Queued in the menu, as a peer's replayed records would be: they wait for the match's first
  // frame, which spawns them all (nothing of the match's own fires before its countdown ends).
  vfx::VfxQueue& queue = suite.resource<vfx::VfxQueue>();
  queue.flashes.assign(40, vfx::FlashRequest{{0, 1, 0}, 0});
  queue.bursts.push_back({{0, 1, 0}, 200, 3.0f, 0.1f, 1});
  suite.runner().step();
  EXPECT_EQ(queue.flashes.size(), 40u);
  suite.runner().request(AppState::Match);
  suite.runner().step();
  ASSERT_EQ(suite.runner().state(), AppState::Match);
  EXPECT_EQ(count<const vfx::Flash&>(suite.world()), 40u);
  EXPECT_EQ(count<const vfx::Droplet&>(suite.world()), 200u);

  std::size_t most_droplets = 0, flashes_seen = 0;
  for (int frame = 0; frame < 20 * 60 && suite.runner().state() == AppState::Match; ++frame) {
    suite.runner().step();
    if (suite.runner().state() != AppState::Match) break;
    EXPECT_TRUE(queue.flashes.empty() && queue.sprays.empty() && queue.bursts.empty());
    const std::size_t droplets = count<const vfx::Droplet&>(suite.world());
    EXPECT_LE(droplets, vfx::MAX_LIVE_DROPLETS);
    EXPECT_LE((count<const vfx::Flash&, const eng::PointLight&>(suite.world())),
              vfx::MAX_LIT_FLASHES);
    most_droplets = std::max(most_droplets, droplets);
    flashes_seen += count<const vfx::Flash&>(suite.world());
  }
  ASSERT_EQ(suite.runner().state(), AppState::Results);
  EXPECT_GT(most_droplets, 20u);
  EXPECT_GT(flashes_seen, 0u);
  // Leaving the match takes every effect with it.
  EXPECT_EQ(count<const vfx::Droplet&>(suite.world()), 0u);
  EXPECT_EQ(count<const vfx::Flash&>(suite.world()), 0u);
}

TEST(EffectsInAMatch, DiveAndLandingSplashesShowInTheFrameOfTheEvent) {
  ModelRunner runner(practice_setup(modes::GameMode::PaintControl, 180.0f), false, true);
  runner.enter_match();
  const auto droplets = [&] { return count<const vfx::Droplet&>(runner.world()); };
  ASSERT_EQ(droplets(), 0u);

  // Dive burst: 12 droplets.
  runner.edit([](sim::Champion& c, models::ChampionRig&) {
    if (c.slot == 2) c.submerged = true;
  });
  runner.step();
  EXPECT_EQ(droplets(), 12u);

  // Landing burst after half a second in the air: 7 droplets more, once the dive's have fallen.
  runner.edit([](sim::Champion& c, models::ChampionRig&) {
    if (c.slot == 3) c.grounded = false;
  });
  runner.step(60);
  ASSERT_EQ(droplets(), 0u);
  runner.edit([](sim::Champion& c, models::ChampionRig&) {
    if (c.slot == 3) c.grounded = true;
  });
  runner.step();
  EXPECT_EQ(droplets(), 7u);
}

}  // namespace
}  // namespace quillmere::testing
