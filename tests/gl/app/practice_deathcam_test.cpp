// The real program's assembly in a window: when the local champion is knocked out, the recap
// panel shows at the bottom, the crosshair is hidden, and "--shot-on-death" takes its picture
// once the player has been down a moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "deathcam/deathcam_hud.hpp"
#include "eng/app/state.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/text.hpp"
#include "gl/app/practice_app.hpp"
#include "gl/gl_pixels.hpp"
#include "shared/app_state.hpp"
#include "shared/death_recap.hpp"
#include "shared/event_bus.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "ui/hud_layout.hpp"

namespace quillmere {
namespace {

using gltest::image_pixel;
using gltest::Rgb;

class PracticeDeathcam : public gltest::PracticeAppTest {
 protected:
  PracticeDeathcam() : PracticeAppTest("deathcam") {}
};

// Knocks the local champion out with one hit from the first enemy.
void knock_out_local(eng::World& world) {
  eng::Query<sim::Champion&> champions(world, {0, world.change_tick()});
  std::optional<std::uint8_t> local_slot, local_team, enemy;
  for (auto [entity, c] : champions) {
    if (c.controller.is_local()) {
      c.shield_time = 0.0f;
      c.spawn_shield = false;
      local_slot = c.slot;
      local_team = c.team;
    }
  }
  ASSERT_TRUE(local_slot);
  for (auto [entity, c] : champions)
    if (c.team != *local_team && !enemy) enemy = c.slot;
  ASSERT_TRUE(enemy);
  net::push_sim_event(*world.resource_mut<net::EventBus>(),
                      net::Hit{*local_slot, *enemy, 500.0f, catalogue::SlotKind::Primary, false});
}

TEST_F(PracticeDeathcam, AKnockOutShowsTheRecapPanelAndTakesTheDeathShot) {
  const std::filesystem::path death = dir_ / "death.png";
  eng::App app = start(
      {"--practice", "--duration", "60", "--window", "640x360", "--shot-on-death", death.string()});
  eng::World& world = app.world();
  ASSERT_EQ(world.resource<eng::State<AppState>>()->current, AppState::Match);
  // No need to sit through the countdown.
  world.resource_mut<sim::MatchClock>()->countdown = 0.0f;
  for (int i = 0; i < 600 && world.resource<sim::MatchClock>()->phase != sim::MatchPhase::Playing;
       ++i)
    app.update();
  ASSERT_EQ(world.resource<sim::MatchClock>()->phase, sim::MatchPhase::Playing);

  knock_out_local(world);
  for (int i = 0; i < 600 && !std::filesystem::exists(death); ++i) app.update();
  ASSERT_TRUE(std::filesystem::exists(death)) << "the death shot never fired";
  const deathcam::DeathRecap& recap = *world.resource<deathcam::DeathRecap>();
  ASSERT_TRUE(recap.recap);
  EXPECT_GT(recap.time_down, 0.0f);

  eng::Query<const eng::Visibility&, eng::With<deathcam::HudRecap>> panel(world,
                                                                          {0, world.change_tick()});
  ASSERT_TRUE(panel.single());
  EXPECT_EQ(std::get<1>(*panel.single()), eng::Visibility::Inherited);
  eng::Query<const eng::Text&, eng::With<deathcam::HudRecapHeadline>> headline(
      world, {0, world.change_tick()});
  ASSERT_TRUE(headline.single());
  EXPECT_EQ(std::get<1>(*headline.single()).value, recap.recap->headline);

  eng::Query<const eng::Visibility&, eng::With<ui::HudCrosshair>> crosshair(
      world, {0, world.change_tick()});
  ASSERT_TRUE(crosshair.single());
  EXPECT_EQ(std::get<1>(*crosshair.single()), eng::Visibility::Hidden);

  // The panel's dark fill under its text: the bottom middle of the picture is darker with it
  // than without it.
  const eng::Image with = shot(app, dir_ / "with.png");
  // Gone, since the deathcam would show a hidden panel again in the next frame.
  world.despawn(std::get<0>(*panel.single()));
  const eng::Image without = shot(app, dir_ / "without.png");
  ASSERT_GT(with.width, 0u);
  ASSERT_EQ(with.width, without.width);
  const int w = int(with.width), h = int(with.height);
  int darker = 0, sampled = 0;
  for (int y = h * 3 / 4; y < h - h / 8; y += 2) {
    for (int x = w / 3; x < 2 * w / 3; x += 2) {
      const Rgb a = image_pixel(with, x, y), b = image_pixel(without, x, y);
      darker += (a.r + a.g + a.b) + 30 < (b.r + b.g + b.b) ? 1 : 0;
      ++sampled;
    }
  }
  EXPECT_GT(darker, sampled / 3);
}

}  // namespace
}  // namespace quillmere
