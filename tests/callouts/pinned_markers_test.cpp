// The screen markers in the whole game headless, while the local player is down: pings behind
// the camera in every direction are pinned to the screen's edge clear of every HUD panel (the
// status bars, the weapons line, the call-outs, the clock, the score line, the minimap, the kill
// feed, the special meter, the recap panel), so is the killer's marker, and all of them are
// drawn under the HUD's texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "callouts/ping_callouts.hpp"
#include "callouts/ping_hud.hpp"
#include "deathcam/deathcam_hud.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "eng/ui/node.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_mode.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "support/screen_runner.hpp"
#include "ui/edge_pin.hpp"
#include "ui/hud_layout.hpp"
#include "ui/kill_feed_rows.hpp"

namespace quillmere {
namespace {

class PinnedMarkers : public ::testing::Test {
 protected:
  static LaunchOptions options() {
    LaunchOptions o;
    o.practice = true;
    o.mode = static_cast<std::uint8_t>(modes::GameMode::Outposts);
    return o;
  }
  void SetUp() override {
    r.step(3);
    ASSERT_EQ(r.state(), AppState::Match);
    r.resource<sim::MatchClock>().countdown = 0.0f;
    for (int i = 0; i < 200 && r.resource<sim::MatchClock>().phase != sim::MatchPhase::Playing; ++i)
      r.step();
    ASSERT_EQ(r.resource<sim::MatchClock>().phase, sim::MatchPhase::Playing);
  }

  // The point `metres` away from the eye along a direction in the camera's frame.
  glm::vec3 seen_along(glm::vec3 direction, float metres = 20.0f) {
    eng::Query<const eng::GlobalTransform&, eng::With<render::MainCamera>> q(r.world(), {});
    return std::get<1>(*q.single()).transform_point(glm::normalize(direction) * metres);
  }
  sim::Champion* local_champion() {
    eng::Query<sim::Champion&> q(r.world(), {});
    for (auto [e, c] : q)
      if (c.controller.is_local()) return &c;
    return nullptr;
  }
  sim::Champion* in_slot(std::uint8_t slot) {
    eng::Query<sim::Champion&> q(r.world(), {});
    for (auto [e, c] : q)
      if (c.slot == slot) return &c;
    return nullptr;
  }
  std::vector<eng::PixelRect> panels() {
    std::vector<eng::PixelRect> out;
    eng::Query<const eng::ComputedNode&, eng::With<ui::MarkerKeepOut>> q(r.world(), {});
    for (auto [e, node] : q)
      if (node.visible && !node.rect().is_empty()) out.push_back(node.rect());
    return out;
  }
  std::uint32_t stack_of(eng::Entity e) { return r.world().get<eng::ComputedNode>(e)->stack_index; }
  template <class M>
  eng::Entity single() {
    return std::get<0>(*eng::Query<eng::With<M>>(r.world(), {}).single());
  }

  testing::ScreenRunner r{options()};
};

TEST_F(PinnedMarkers, StayClearOfEveryHudPanelAndUnderTheHudsTexts) {
  sim::Champion* local = local_champion();
  ASSERT_TRUE(local);
  std::optional<std::uint8_t> killer_slot;
  eng::Query<const sim::Champion&> all(r.world(), {});
  for (auto [e, c] : all)
    if (c.team != local->team && !killer_slot) killer_slot = c.slot;
  ASSERT_TRUE(killer_slot);
  local->shield_time = 0.0f;
  local->spawn_shield = false;
  net::push_sim_event(r.resource<net::EventBus>(), net::Hit{local->slot, *killer_slot, 500.0f,
                                                            catalogue::SlotKind::Primary, false});
  r.step(10);
  ASSERT_TRUE(local_champion()->knocked_out);

  // Behind the camera toward each corner and side, so every marker is pinned.
  const glm::vec3 directions[] = {{-540, 304, 1}, {0, 1, 1},  {540, 304, 1},  {540, 130, 1},
                                  {-540, 190, 1}, {0, -1, 1}, {-540, -304, 1}};
  callouts::Pings& pings = r.resource<callouts::Pings>();
  pings.active.clear();
  std::uint8_t slot = 1;
  for (const glm::vec3 d : directions) {
    callouts::place_ping(pings, slot, "Champion " + std::to_string(slot + 1),
                         callouts::PingKind::Enemy, seen_along(d));
    ++slot;
  }
  ui::KillFeed& feed = r.resource<ui::KillFeed>();
  for (std::uint64_t place : {10u, 18u, 1u})
    ui::push_kill_feed(feed, "Champion 7", "Champion 2", place);
  r.step(3);
  // The killer behind the camera, to the left.
  in_slot(*killer_slot)->position = seen_along({-1.0f, 0.0f, 0.4f}, 10.0f);
  r.step(3);

  const std::vector<eng::PixelRect> hud = panels();
  ASSERT_GE(hud.size(), 10u);
  const std::uint32_t hint = stack_of(single<deathcam::HudRecapHint>());
  const std::uint32_t feed_order = stack_of(single<ui::HudFeed>());
  std::size_t shown = 0;
  eng::Query<const callouts::HudPing&, const eng::ComputedNode&> markers(r.world(), {});
  for (auto [e, marker, node] : markers) {
    if (!node.visible) continue;
    ++shown;
    SCOPED_TRACE(marker.index);
    for (const eng::PixelRect& panel : hud) EXPECT_TRUE(node.rect().intersect(panel).is_empty());
    EXPECT_LT(node.stack_index, hint);
    EXPECT_LT(node.stack_index, feed_order);
  }
  EXPECT_EQ(shown, std::size(directions));

  const eng::ComputedNode& killer =
      *r.world().get<eng::ComputedNode>(single<deathcam::HudKiller>());
  ASSERT_TRUE(killer.visible);
  for (const eng::PixelRect& panel : hud) EXPECT_TRUE(killer.rect().intersect(panel).is_empty());
  EXPECT_LT(killer.stack_index, hint);
}

}  // namespace
}  // namespace quillmere
