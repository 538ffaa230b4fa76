// Two peers play one online match through the in-process hub, each driving its own champion:
// both grids end with the same paint, and each peer's copy of the other's champion follows it.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bots/bot_brain.hpp"
#include "eng/ecs/query.hpp"
#include "shared/event_bus.hpp"
#include "sim/paint_events.hpp"
#include "support/log_capture.hpp"
#include "support/online_room.hpp"
#include "ui/kill_feed.hpp"

namespace quillmere::testing {
namespace {

constexpr float LENGTH = 10.0f;
// Countdown, play, the follower's grace and the finish hold, with room to spare.
constexpr int FRAME_LIMIT = 60 * 30;

std::optional<sim::Champion> champion_of_slot(MatchRunner& runner, std::uint8_t slot) {
  for (const sim::Champion& c : runner.champions()) {
    if (c.slot == slot) return c;
  }
  return std::nullopt;
}

TEST(MatchLoopback, TwoPeersEndWithOnePaintAndFollowEachOthersChampion) {
  OnlineRoom room(2, LENGTH);
  std::vector<float> gaps;
  bool both_in_match = false;
  const bool over = room.play_to_over(FRAME_LIMIT, [&] {
    if (!room.peer(0).in_match() || !room.peer(1).in_match()) return;
    both_in_match = true;
    for (std::size_t viewer = 0; viewer < 2; ++viewer) {
      MatchRunner& here = room.peer(viewer).runner();
      MatchRunner& there = room.peer(1 - viewer).runner();
      if (here.resource<sim::MatchClock>().phase != sim::MatchPhase::Playing) continue;
      for (const sim::Champion& driven : there.champions()) {
        if (!driven.controller.is_local()) continue;
        const std::optional<sim::Champion> copy = champion_of_slot(here, driven.slot);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->controller.is_remote());
        gaps.push_back(glm::distance(copy->position, driven.position));
      }
    }
  });
  ASSERT_TRUE(over);
  ASSERT_TRUE(both_in_match);

  ASSERT_TRUE(room.final_paint(0));
  EXPECT_EQ(room.final_paint(0), room.final_paint(1));
  const std::vector<std::uint8_t> unpainted(
      room.peer(0).runner().resource<paint::PaintGrid>().cells.size());
  EXPECT_NE(room.final_paint(0), modes::paint_hash(unpainted));

  // Snapshots come every 0.05 s and the copy glides toward where they say: it stays close but
  // for the moments after a respawn, until the next snapshot snaps it across.
  ASSERT_GT(gaps.size(), 600u);
  std::sort(gaps.begin(), gaps.end());
  EXPECT_LT(gaps[gaps.size() / 2], 0.5f);
  EXPECT_LT(gaps[gaps.size() * 95 / 100], 1.0f);
}

std::size_t outgoing_splats(MatchRunner& runner) {
  const std::vector<net::SimEvent>& outgoing = runner.resource<net::EventBus>().outgoing;
  return static_cast<std::size_t>(
      std::count_if(outgoing.begin(), outgoing.end(),
                    [](const auto& e) { return std::holds_alternative<paint::PaintSplat>(e); }));
}

// Each peer closes its match a hold after its own buzzer with the paint it has by then, so a
// splat made after the buzzer (here the respawn burst of a champion downed just before it) could
// come too late for a peer that closes earlier.
TEST(MatchLoopback, NoPeerPaintsAfterItsBuzzerAndThreePeersEndWithOnePaint) {
  OnlineRoom room(3, LENGTH);
  std::vector<std::size_t> late_splats(room.size(), 0);
  std::vector<bool> hit_sent(room.size(), false);
  std::vector<bool> downed(room.size(), false);
  const bool over = room.play_to_over(FRAME_LIMIT, [&] {
    for (std::size_t p = 0; p < room.size(); ++p) {
      MatchRunner& runner = room.peer(p).runner();
      if (!room.peer(p).in_match()) continue;
      const sim::MatchClock& clock = runner.resource<sim::MatchClock>();
      if (clock.phase == sim::MatchPhase::Finished || clock.phase == sim::MatchPhase::Over)
        late_splats[p] += outgoing_splats(runner);
      for (const sim::Champion& c : runner.champions()) {
        if (c.controller.is_local() && c.knocked_out) downed[p] = true;
      }
      // A knock-out whose respawn wait (5 s in this mode) ends in the finish hold.
      if (clock.phase != sim::MatchPhase::Playing || clock.elapsed < LENGTH - 3.5f || hit_sent[p])
        continue;
      hit_sent[p] = true;
      const std::vector<sim::Champion> all = runner.champions();
      for (const sim::Champion& victim : all) {
        if (!victim.controller.is_local()) continue;
        const auto enemy = std::find_if(all.begin(), all.end(),
                                        [&](const auto& c) { return c.team != victim.team; });
        ASSERT_NE(enemy, all.end());
        runner.resource<net::EventBus>().local.push_back(
            net::Hit{victim.slot, enemy->slot, 500.0f});
      }
    }
  });
  ASSERT_TRUE(over);
  for (std::size_t p = 0; p < room.size(); ++p) {
    EXPECT_TRUE(downed[p]) << "peer " << p;
    EXPECT_EQ(late_splats[p], 0u) << "peer " << p;
    ASSERT_TRUE(room.final_paint(p));
    EXPECT_EQ(room.final_paint(p), room.final_paint(0)) << "peer " << p;
  }
}

TEST(MatchLoopback, AHostThatDiesMidMatchLeavesItsSlotToTheNextSmallestIdAsABot) {
  OnlineRoom room(3, LENGTH);
  for (int frame = 0; frame < 60 * 5; ++frame) room.step();
  ASSERT_TRUE(room.peer(2).in_match());
  const PeerId second = *room.peer(1).runner().resource<net::Lobby>().own_id;
  room.drop(0);
  room.step();

  MatchRunner& heir = room.peer(1).runner();
  MatchRunner& third = room.peer(2).runner();
  // The host played slot 0, as the roster goes by peer id.
  EXPECT_TRUE(champion_of_slot(heir, 0)->controller.is_bot());
  eng::Query<const sim::Champion&, eng::With<bots::BotBrain>> brains(heir.world(), {});
  EXPECT_EQ(brains.count(), 1u);
  EXPECT_EQ(champion_of_slot(third, 0)->controller, Controller::remote(second));
  for (MatchRunner* peer : {&heir, &third}) {
    ASSERT_TRUE(peer->resource<ui::KillFeed>().banner);
    EXPECT_EQ(peer->resource<ui::KillFeed>().banner->text,
              "Champion 1 dropped  -  a bot took over");
  }
  // The heir now hosts: its match end closes the third's match too.
  ASSERT_TRUE(room.play_to_over(FRAME_LIMIT, [] {}));
  EXPECT_EQ(room.final_paint(1), room.final_paint(2));
}

// The heir of a dropped host drives its slot, and sends for it, before the third peer has seen
// the drop (peers see it apart, by what reaches each of them when). The third holds those events
// until its own view names the heir, then applies them: nothing is refused, and both end with
// one paint.
TEST(MatchLoopback, TheHeirsFirstEventsForATakenSlotWaitForTheThirdPeerToSeeTheDrop) {
  OnlineRoom room(3, LENGTH);
  for (int frame = 0; frame < 60 * 4; ++frame) room.step();
  ASSERT_TRUE(room.peer(2).in_match());
  LogCapture warnings("quillmere::net");
  const PeerId host = *room.peer(0).runner().resource<net::Lobby>().own_id;
  const PeerId third = *room.peer(2).runner().resource<net::Lobby>().own_id;
  room.hub().hold_changes(net::socket_peer(third), true);
  room.drop(0);
  std::size_t held = 0;
  MatchRunner& heir = room.peer(1).runner();
  for (int frame = 0; frame < 30; ++frame) {
    // What the heir's new bot paints for slot 0 as it takes over.
    if (const std::optional<sim::Champion> bot = champion_of_slot(heir, 0);
        bot && bot->controller.is_bot()) {
      sim::MatchClock& clock = heir.resource<sim::MatchClock>();
      net::push_sim_event(heir.resource<net::EventBus>(),
                          sim::paint_splat_event(clock, bot->position + glm::vec3(frame, 0, 0),
                                                 1.5f, bot->team, bot->slot));
    }
    room.step();
    for (const net::HeldEvents& entry :
         room.peer(2).runner().resource<net::RoomSocket>().held_events)
      held = std::max(held, entry.events.size());
  }
  MatchRunner& late = room.peer(2).runner();
  EXPECT_TRUE(champion_of_slot(heir, 0)->controller.is_bot());
  EXPECT_EQ(champion_of_slot(late, 0)->controller, Controller::remote(host));
  // The heir's bot painted for slot 0 in those frames: its events wait on the third.
  EXPECT_GT(held, 0u);

  room.hub().hold_changes(net::socket_peer(third), false);
  ASSERT_TRUE(room.play_to_over(FRAME_LIMIT, [] {}));
  EXPECT_EQ(room.final_paint(1), room.final_paint(2));
  EXPECT_EQ(warnings.count("dropping"), 0u) << fmt::format("{}", fmt::join(warnings.lines(), ""));
}

// A host frozen until the others dropped it: they go on as after its death, and on waking it
// says that it lost the room instead of passing its lone match off as the room's.
TEST(MatchLoopback, AHostTheRoomDroppedSaysItLostTheRoomAndTheOthersAgree) {
  OnlineRoom room(3, LENGTH);
  for (int frame = 0; frame < 60 * 5; ++frame) room.step();
  ASSERT_TRUE(room.peer(2).in_match());
  const PeerId second = *room.peer(1).runner().resource<net::Lobby>().own_id;
  room.hub().drop(net::socket_peer(*room.peer(0).runner().resource<net::Lobby>().own_id));
  room.step();

  MatchRunner& woken = room.peer(0).runner();
  EXPECT_EQ(woken.resource<net::Lobby>().error, std::string(net::ROOM_LOST_TEXT));
  ASSERT_TRUE(woken.resource<ui::KillFeed>().banner);
  EXPECT_EQ(woken.resource<ui::KillFeed>().banner->text, net::ROOM_LOST_TEXT);
  for (const sim::Champion& c : woken.champions()) EXPECT_FALSE(c.controller.is_remote());
  EXPECT_TRUE(champion_of_slot(room.peer(1).runner(), 0)->controller.is_bot());
  EXPECT_EQ(champion_of_slot(room.peer(2).runner(), 0)->controller, Controller::remote(second));
  ASSERT_TRUE(room.play_to_over(FRAME_LIMIT, [] {}));
  EXPECT_EQ(room.final_paint(1), room.final_paint(2));
}

}  // namespace
}  // namespace quillmere::testing
