// A room member's own events held to how often and how far its champion's items reach: its
// Hits come no faster than its items deal and land no farther than they carry from where its
// snapshots put it, its paint and its cores likewise, its shots in flight are as many as its
// items keep up; and a wait that never resolves costs one wait, not one per event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "net/item_reach.hpp"
#include "net/sender_checks.hpp"
#include "sim/champion.hpp"
#include "support/foreign_peer.hpp"

namespace quillmere::testing {
namespace {

using catalogue::SlotKind;

std::uint8_t row_of(std::string_view id) {
  if (const auto row = catalogue::parse_primary_id(id)) return static_cast<std::uint8_t>(*row);
  if (const auto row = catalogue::parse_secondary_id(id)) return static_cast<std::uint8_t>(*row);
  return static_cast<std::uint8_t>(catalogue::parse_special_id(id).value_or(0));
}

constexpr int CATCH_UP_FRAMES = static_cast<int>(net::CATCH_UP_SECONDS / ROOM_FRAME) + 2;

// The match's champions stand as entities: the game's own (slot 0) where the game puts it, the
// foreign peer's (slot 1) where its snapshots say.
struct ReachMatch : ::testing::Test, ForeignMatch {
  void stand(glm::vec3 foreign_at, glm::vec3 game_at, std::uint8_t primary = 0,
             std::uint8_t secondary = 0) {
    game.setup().slots[1].primary = primary;
    game.setup().slots[1].secondary = secondary;
    for (const SlotRecord& record : game.setup().slots) {
      sim::Champion c;
      c.controller = record.controller;
      c.slot = record.slot;
      c.team = record.team;
      c.primary = c.loadout_primary = record.primary;
      c.secondary = record.secondary;
      c.special = record.special;
      c.position = record.slot == 0 ? game_at : record.slot == 1 ? foreign_at : glm::vec3{30, 0, 0};
      const eng::Entity entity = game.world().spawn(c);
      if (record.slot == 0) game_champion = entity;
    }
    snapshot(foreign_at);
    game.step();
    game.bus().local.clear();
  }
  void snapshot(glm::vec3 at) {
    foreign_at = at;
    send(net::Snapshots{{net::PeerSnapshot{1, at}}}, net::Channel::Unreliable);
  }
  // Steps until the bus holds `count` applied events or the frames run out, the foreign
  // champion standing where it stood; the frames stepped.
  int step_until_applied(std::size_t count, int frame_limit) {
    for (int frame = 1; frame <= frame_limit; ++frame) {
      snapshot(foreign_at);
      game.step();
      if (game.bus().local.size() >= count) return frame;
    }
    return -1;
  }
  std::string dropping(std::string_view kind, std::string_view why) {
    return fmt::format("dropping {} from {}: {}", kind, peer(), why);
  }
  eng::Entity game_champion;
  glm::vec3 foreign_at{0.0f};
};

const char* const OUT_OF_REACH =
    "it lands beyond what its champion's items reach from where this peer saw it";

TEST_F(ReachMatch, HitsAtTheLargestComeNoFasterThanTheItemsDealThem) {
  stand({0, 0, 0}, {2, 0, 0});
  NetWarnings warnings;
  const float largest = net::largest_hit(SlotKind::Primary, 0);
  const std::size_t sent = 5;
  send(net::SimEvents{
      std::vector<net::SimEvent>(sent, net::Hit{0, 1, largest, SlotKind::Primary, false})});
  // One shot ahead, then the weapon's fastest rate with room for bunching.
  const double rate = net::DAMAGE_MARGIN * net::item_damage_rate(SlotKind::Primary, 0);
  std::size_t applied = 0;
  for (int frame = 1; frame <= 64 && applied < sent; ++frame) {
    game.step();
    applied += game.bus().local.size();
    game.bus().local.clear();
    if (frame == 1) {
      EXPECT_EQ(applied, 1u);
    }
    EXPECT_LE(applied, 1 + static_cast<std::size_t>(rate * frame * ROOM_FRAME / largest));
  }
  // None is lost: they only wait for their time.
  EXPECT_EQ(applied, sent);
  EXPECT_TRUE(warnings.lines().empty());
}

TEST_F(ReachMatch, AHitBeyondItsItemsReachWaitsThenGoesAndTheNextGoesAtOnce) {
  // A roller's contact hit reaches a few metres; nothing else of its deals that much.
  stand({0, 0, 0}, {30, 0, 0}, row_of("steamroll"));
  NetWarnings warnings;
  const net::SimEvent contact = net::Hit{0, 1, 100.0f, SlotKind::Primary, false};
  send(net::SimEvents{{contact, net::Spawned{1, 1, 2}}});
  game.step(3);
  EXPECT_TRUE(game.bus().local.empty());
  EXPECT_GE(step_until_applied(1, CATCH_UP_FRAMES) + 3, CATCH_UP_FRAMES - 3);
  ASSERT_EQ(game.bus().local.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<net::Spawned>(game.bus().local[0]));
  EXPECT_EQ(warnings.count(dropping("Hit", OUT_OF_REACH)), 1u);

  // The cause has had its wait: the next such hit is judged at once, and one in reach applies.
  game.bus().local.clear();
  send(net::SimEvents{{contact, net::Spawned{1, 1, 2}}});
  game.step();
  ASSERT_EQ(game.bus().local.size(), 1u);
  game.bus().local.clear();
  snapshot({28, 0, 0});
  send(net::SimEvents{{contact}});
  game.step();
  EXPECT_EQ(game.bus().local.size(), 1u);
}

TEST_F(ReachMatch, AHitThatArrivesBeforeTheSnapshotPuttingItsChampionInReachWaitsForIt) {
  stand({0, 0, 0}, {20, 0, 0}, row_of("steamroll"));
  NetWarnings warnings;
  send(net::SimEvents{{net::Hit{0, 1, 100.0f, SlotKind::Primary, false}}});
  game.step();
  EXPECT_TRUE(game.bus().local.empty());
  snapshot({18, 0, 0});
  game.step();
  EXPECT_EQ(game.bus().local.size(), 1u);
  EXPECT_TRUE(warnings.lines().empty());
}

TEST_F(ReachMatch, PaintAndCoresLandOnlyWithinReachOfTheirChampion) {
  stand({0, 0, 0}, {2, 0, 0}, row_of("steamroll"), row_of("stim"));
  NetWarnings warnings;
  // A splat wider than any the roller flings is its stroke at its feet, not 30 m off.
  paint::PaintSplat stroke = std::get<paint::PaintSplat>(splat(1, 270, 1));
  stroke.x = 3000;
  send(net::SimEvents{{stroke, net::Spawned{1, 1, 2}}});
  EXPECT_GE(step_until_applied(1, CATCH_UP_FRAMES), CATCH_UP_FRAMES - 3);
  EXPECT_EQ(warnings.count(dropping("PaintSplat", OUT_OF_REACH)), 1u);

  game.bus().local.clear();
  stroke.x = 50;
  send(net::SimEvents{{stroke}});
  game.step();
  EXPECT_EQ(game.bus().local.size(), 1u);

  // A core is picked up where its picker stands.
  game.bus().local.clear();
  modes::ModeState& mode = game.resource<modes::ModeState>();
  mode.mode = modes::GameMode::Harvest;
  mode.cores.push_back(modes::Core{0x1, {20, 0, 0}, 0.0f, 0});
  mode.cores.push_back(modes::Core{0x2, {0.5f, 0, 0}, 0.0f, 0});
  snapshot({0, 0, 0});
  send(net::SimEvents{{net::Core{0x1, 1}, net::Core{0x2, 1}}});
  game.step();
  ASSERT_EQ(game.bus().local.size(), 1u);
  EXPECT_EQ(std::get<net::Core>(game.bus().local[0]).core_id, 0x2u);
}

TEST_F(ReachMatch, TwoCoresNeverSeenThenASpawnCostOneWait) {
  stand({0, 0, 0}, {2, 0, 0});
  game.resource<modes::ModeState>().mode = modes::GameMode::Harvest;
  NetWarnings warnings;
  send(net::SimEvents{{net::Core{0x70001, 1}, net::Core{0x70002, 1}, net::Spawned{1, 1, 2}}});
  const int frames = step_until_applied(1, 3 * CATCH_UP_FRAMES);
  ASSERT_GT(frames, 0);
  EXPECT_LE(frames * ROOM_FRAME, net::CATCH_UP_SECONDS + 0.1);
  ASSERT_EQ(game.bus().local.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<net::Spawned>(game.bus().local[0]));
  EXPECT_EQ(
      warnings.count(dropping("Core", "this peer never saw the knock-out that drops that core")),
      1u);
}

// The peer that dropped a core later than this one lets a champion pick it up just before it
// ages out there; here it has aged out already. This peer saw the knock-out, so it counts it.
TEST_F(ReachMatch, ACoreAgedOutHereIsStillPickedUpWhereItLay) {
  stand({5, 0, 5}, {2, 0, 0});
  NetWarnings warnings;
  modes::ModeState& mode = game.resource<modes::ModeState>();
  mode.mode = modes::GameMode::Harvest;
  mode.cores.push_back(modes::Core{0x1, {5, 0, 5}, 0.0f, 0});
  game.step();
  mode.cores.clear();
  game.step(static_cast<int>(net::CORE_SECONDS / ROOM_FRAME));
  snapshot({5, 0, 5});
  send(net::SimEvents{{net::Core{0x1, 1}}});
  game.step();
  ASSERT_EQ(game.bus().local.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<net::Core>(game.bus().local[0]));

  // A core never seen lying whose knock-out this peer counted is known as well.
  game.bus().local.clear();
  game.world().get_mut<sim::Champion>(game_champion)->downs = 2;
  send(net::SimEvents{{net::Core{0x2, 1}}});
  game.step();
  EXPECT_EQ(game.bus().local.size(), 1u);
  EXPECT_TRUE(warnings.lines().empty());
}

// With the perk that resets the secondary on a knock-out, each knock-out lets one more wall
// stand within a wall's life.
TEST_F(ReachMatch, FiveWallsWithThreeKnockoutsBetweenThemAreAllBuilt) {
  stand({0, 0, 0}, {2, 0, 0}, 0, row_of("barrier"));
  NetWarnings warnings;
  const float life = net::largest_barrier_life();
  const net::SimEvent wall = net::Ability{{}, false, 1, life, 4.0f};
  const auto knockout = [&] {
    // The game's champion goes down to the foreign one: this peer's consumer says so.
    game.bus().outgoing.push_back(net::Knockout{0, 1, SlotKind::Primary});
  };
  send(net::SimEvents{{wall, wall}});
  knockout();
  game.step();
  send(net::SimEvents{{wall}});
  knockout();
  game.step();
  send(net::SimEvents{{wall}});
  knockout();
  game.step();
  send(net::SimEvents{{wall}});
  game.step();
  EXPECT_EQ(game.bus().local.size(), 5u);
  EXPECT_TRUE(warnings.lines().empty());
}

TEST_F(ReachMatch, ShotsInFlightAreAsManyAsItsChampionsItemsKeepUp) {
  stand({0, 0, 0}, {2, 0, 0});
  NetWarnings warnings;
  const std::size_t cap = net::item_shots_in_flight(SlotKind::Primary, 0);
  const net::CombatRecord shot = net::ShotRecord{{}, {1, 0, 0}, 1, 0};
  send(net::Combat{std::vector<net::CombatRecord>(256, shot)}, net::Channel::Unreliable);
  game.step();
  EXPECT_EQ(game.resource<audio::SfxQueue>().requests.size(), cap);
  EXPECT_EQ(warnings.count(dropping("Shot", "more shots than its champions can have in flight")),
            1u);
}

}  // namespace
}  // namespace quillmere::testing
