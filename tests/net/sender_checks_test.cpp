// Received messages judged by their sender, through the room poll on the in-process hub: a
// foreign peer that speaks the wire format but forges what it sends.
#include "net/sender_checks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "abilities/specials.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "events/event_handlers.hpp"
#include "net/room_join.hpp"
#include "sim/paint_events.hpp"
#include "spawns/spawn_points.hpp"
#include "support/room_peer.hpp"

namespace quillmere::testing {
namespace {

using catalogue::SlotKind;

// The radius in centimetres as the emitters write it.
std::uint16_t splat_cm(float radius_m) {
  sim::MatchClock clock;
  return sim::paint_splat_event(clock, glm::vec3{0.0f}, radius_m, 0, 0).radius;
}

// The item's radius with every factor above 1 of the upgrades it is offered.
float grown(float radius, SlotKind kind, std::size_t index,
            float catalogue::UpgradeMultipliers::*factor) {
  for (const catalogue::UpgradeDef* up : catalogue::upgrade_choices(kind, index))
    radius *= std::max(up->multipliers.*factor, 1.0f);
  return radius;
}

TEST(SplatBound, CoversEveryItemWithItsUpgradesAndPerks) {
  const std::uint16_t bound = net::largest_splat_radius_cm();
  for (std::size_t i = 0; i < catalogue::PRIMARIES.size(); ++i) {
    // The charger's full charge is the widest end splat: 1.55 times the paint radius.
    const float r = grown(catalogue::PRIMARIES[i].stats.paint_radius, SlotKind::Primary, i,
                          &catalogue::UpgradeMultipliers::paint_radius);
    EXPECT_LE(splat_cm(1.55f * r), bound) << catalogue::PRIMARIES[i].id;
  }
  for (std::size_t i = 0; i < catalogue::SECONDARIES.size(); ++i) {
    const float r = grown(catalogue::SECONDARIES[i].stats.radius, SlotKind::Secondary, i,
                          &catalogue::UpgradeMultipliers::radius);
    EXPECT_LE(splat_cm(r * std::sqrt(1.15f)), bound) << catalogue::SECONDARIES[i].id;
  }
  for (std::size_t i = 0; i < catalogue::SPECIALS.size(); ++i) {
    const catalogue::SpecialKind kind = catalogue::SPECIALS[i].kind;
    if (kind == catalogue::SpecialKind::Lance || kind == catalogue::SpecialKind::Sentry) continue;
    const float r = grown(catalogue::SPECIALS[i].stats.radius, SlotKind::Special, i,
                          &catalogue::UpgradeMultipliers::radius);
    EXPECT_LE(splat_cm(r), bound) << catalogue::SPECIALS[i].id;
  }
  // The splats no item sizes stay under it too.
  for (const float fixed :
       {events::KNOCKOUT_SPLAT_RADIUS, abilities::KO_BLAST_RADIUS, spawns::SPAWN_SPLAT_RADIUS}) {
    EXPECT_LE(splat_cm(fixed), bound) << fixed;
  }
  EXPECT_EQ(splat_cm(events::KNOCKOUT_SPLAT_RADIUS), net::KNOCKOUT_SPLAT_RADIUS_CM);
  // The largest is the Cataclysm with a wider core fitted: 24 m * 1.2 * 1.15, not the 655 m the
  // field can hold.
  EXPECT_EQ(bound, 3313);
}

// A foreign program in the room: it speaks the wire format through its own socket.
struct Foreign {
  std::unique_ptr<eng::RoomSocket> socket;
  explicit Foreign(eng::FakeRoomHub& hub) {
    eng::RoomSocketConfig config;
    config.room_url = net::room_url(LaunchOptions{}.signal, "ROOM");
    socket = hub.open(std::move(config));
  }
  PeerId id() const { return PeerId{*socket->own_id()}; }
  void send(const PeerId& to, net::Channel channel, const net::NetMsg& msg) {
    socket->peer_changes();
    std::vector<std::uint8_t> bytes;
    net::write_net_msg(msg, bytes);
    socket->send(net::socket_peer(to), static_cast<std::size_t>(channel), bytes);
  }
};

net::SimEvent splat(std::uint8_t slot, std::uint16_t radius, std::uint8_t team) {
  paint::PaintSplat s;
  s.radius = radius;
  s.team = team;
  s.stamp = (1000u << 4) | slot;
  return s;
}

// The game drives slot 0 (team 0); the foreign peer is slot 1 (team 1) and a third peer slot 2
// (team 1) of the match.
struct MatchWithForeign : ::testing::Test {
  eng::FakeRoomHub hub;
  RoomPeer game{hub};
  std::unique_ptr<Foreign> foreign;

  void SetUp() override {
    game.join("ROOM");
    game.step(2);
    foreign = std::make_unique<Foreign>(hub);
    game.step(2);
    game.setup().slots = {{Controller::local(), 0, 0, 0, 0},
                          {Controller::remote(foreign->id()), 0, 1, 1, 0},
                          {Controller::remote(PeerId{}), 0, 2, 1, 1}};
    game.set_state(AppState::Match);
    game.step();
  }
  PeerId game_id() { return *game.lobby().own_id; }
};

TEST_F(MatchWithForeign, EventsForSlotsTheSenderDoesNotDriveAreDropped) {
  const std::vector<net::SimEvent> sent{
      net::Hit{0, 0, 200.0f, SlotKind::Primary, false},  // knocks out the game's own champion
      net::Hit{0, 1, 30.0f, SlotKind::Primary, false},   // its own shot
      net::Knockout{0, 1, SlotKind::Primary},            // only the victim's driver says so
      net::Spawned{0, 0, 3},
      net::Ping{0, 0, callouts::PingKind::Enemy, {}},
      net::Core{7, 0},
      net::LoadoutChange{0, 1, 1, 1},
      net::Cataclysm{0},
      net::Ability{{}, false, 0, 5.0f, 6.0f},
      splat(0, 100, 0),  // paint in the game's name
      splat(1, 100, 1),  // its own paint
      // Its champion's knock-out, painted in the attacker's name.
      splat(0, net::KNOCKOUT_SPLAT_RADIUS_CM, 0),
      net::Status{0, net::StatusKind::Marked, 3.0f},             // on an enemy
      net::Status{2, net::StatusKind::Blind, 3.0f},              // on a team-mate of another peer
      net::TeamEffect{0, net::TeamEffectKind::Emp, 6.0f, 0.0f},  // on the game's team
      net::TeamEffect{0, net::TeamEffectKind::Armor, 12.0f, 30.0f},  // armour for the game's team
      net::Spawned{1, 1, 2},
  };
  foreign->send(game_id(), net::Channel::Reliable, net::SimEvents{sent});
  game.step();
  const std::vector<net::SimEvent>& got = game.bus().local;
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(std::get<net::Hit>(got[0]).attacker, 1);
  EXPECT_EQ(std::get<paint::PaintSplat>(got[1]).stamp & 15u, 1u);
  EXPECT_EQ(std::get<paint::PaintSplat>(got[2]).radius, net::KNOCKOUT_SPLAT_RADIUS_CM);
  EXPECT_TRUE(std::holds_alternative<net::Status>(got[3]));
  EXPECT_TRUE(std::holds_alternative<net::TeamEffect>(got[4]));
  EXPECT_EQ(std::get<net::Spawned>(got[5]).slot, 1);
}

TEST_F(MatchWithForeign, CombatRecordsOfTheOtherTeamAreDropped) {
  net::Combat combat{{net::ShotRecord{{}, {1, 0, 0}, 0, 0}, net::BeamRecord{{}, {1, 0, 0}, 1},
                      net::DeviceRecord{3, {}, {}, 0, 5.0f, 2.0f}}};
  foreign->send(game_id(), net::Channel::Unreliable, combat);
  game.step();
  EXPECT_EQ(game.resource<audio::SfxQueue>().requests.size(), 1u);
}

TEST_F(MatchWithForeign, OversizedSplatsAndFloodsAreCut) {
  std::vector<net::SimEvent> huge(3, splat(1, std::numeric_limits<std::uint16_t>::max(), 1));
  huge.push_back(splat(1, net::largest_splat_radius_cm(), 1));
  foreign->send(game_id(), net::Channel::Reliable, net::SimEvents{huge});
  game.step();
  ASSERT_EQ(game.bus().local.size(), 1u);
  EXPECT_EQ(std::get<paint::PaintSplat>(game.bus().local[0]).radius,
            net::largest_splat_radius_cm());

  // Large splats are limited by their area: two of the largest per champion in a frame, the
  // rest in the frames after.
  game.bus().local.clear();
  const std::vector<net::SimEvent> large(40, splat(1, net::largest_splat_radius_cm(), 1));
  foreign->send(game_id(), net::Channel::Reliable, net::SimEvents{large});
  const std::size_t per_frame = net::FRAME_CHAMPIONS * net::LARGE_SPLATS_PER_CHAMPION_FRAME;
  game.step();
  EXPECT_EQ(game.bus().local.size(), per_frame);
  game.bus().local.clear();
  game.step();
  game.step();
  EXPECT_EQ(game.bus().local.size(), large.size() - per_frame);
}

TEST_F(MatchWithForeign, AFloodAppliesAFrameBudgetAtATimeAndDropsWhatCannotWait) {
  // 64 KB messages of small splats: one frame applies what eight champions make, in order.
  std::vector<net::SimEvent> flood;
  for (int i = 0; i < 24000; ++i) flood.push_back(splat(1, 50 + i % 7, 1));
  for (std::size_t at = 0; at < flood.size(); at += 4000) {
    const std::vector<net::SimEvent> part(flood.begin() + static_cast<std::ptrdiff_t>(at),
                                          flood.begin() + static_cast<std::ptrdiff_t>(at + 4000));
    foreign->send(game_id(), net::Channel::Reliable, net::SimEvents{part});
  }
  game.step();
  EXPECT_EQ(game.bus().local.size(), net::SENDER_EVENTS_PER_FRAME);
  // What one frame cannot take waits for the next, up to a limit; past it the flood is dropped.
  std::vector<net::SimEvent> applied = game.bus().local;
  for (int frame = 0; frame < 40; ++frame) {
    game.bus().local.clear();
    game.step();
    EXPECT_LE(game.bus().local.size(), net::SENDER_EVENTS_PER_FRAME);
    applied.insert(applied.end(), game.bus().local.begin(), game.bus().local.end());
  }
  const std::size_t expected = net::SENDER_EVENTS_PER_FRAME + net::HELD_EVENTS_LIMIT;
  ASSERT_EQ(applied.size(), expected);
  for (std::size_t i = 0; i < expected; ++i)
    ASSERT_EQ(std::get<paint::PaintSplat>(applied[i]).radius, 50 + i % 7) << i;
}

TEST_F(MatchWithForeign, HostMessagesFromAMemberAreDropped) {
  // The game has the smaller id, so it hosts: nothing the foreign peer says for the host counts.
  game.clock().phase = sim::MatchPhase::Playing;
  game.clock().follower = true;
  foreign->send(game_id(), net::Channel::Reliable, net::MatchEnd{{99.0f, 0.0f}});
  foreign->send(game_id(), net::Channel::Reliable, net::ChosenMode{modes::GameMode::Harvest});
  game.step();
  EXPECT_FALSE(game.clock().force_end);
  EXPECT_EQ(game.resource<modes::ModeState>().scores[0], 0.0f);
  EXPECT_EQ(game.lobby().chosen_mode, 0);
}

TEST(HostMessages, OnlyTheViewsHostEndsTheMatchOrSetsScoresAndClock) {
  eng::FakeRoomHub hub;
  RoomPeer host(hub), member(hub);
  join_room("ROOM", host, member);
  Foreign foreign(hub);
  step_all(2, host, member);
  const PeerId to = *member.lobby().own_id;
  foreign.send(to, net::Channel::Reliable,
               net::MatchStart{{{to, 0, 0, 0, 1, 2, 3, 0}}, 20.0f, modes::GameMode::Hotspot});
  member.step();
  EXPECT_NE(member.setup().mode, 3);
  member.set_state(AppState::Match);
  member.step();
  member.resource<modes::ModeState>().target = 100;
  member.clock() = sim::match_start_clock(60.0f);
  member.clock().phase = sim::MatchPhase::Playing;
  const float inf = std::numeric_limits<float>::infinity();
  foreign.send(to, net::Channel::Unreliable, net::HostState{{50.0f, 0.0f}, {}});
  foreign.send(to, net::Channel::Unreliable, net::Clock{30.0f});
  foreign.send(to, net::Channel::Reliable, net::MatchEnd{{50.0f, 0.0f}});
  member.step();
  EXPECT_EQ(member.resource<modes::ModeState>().scores[0], 0.0f);
  EXPECT_LT(member.clock().elapsed, 1.0f);
  EXPECT_FALSE(member.clock().force_end);

  // The host's own infinite score is refused as well; a finite one merges.
  auto host_sends = [&](const net::HostState& state) {
    std::vector<std::uint8_t> bytes;
    net::write_net_msg(state, bytes);
    host.resource<net::RoomSocket>().link->send(net::socket_peer(to), 1, bytes);
    member.step();
  };
  host_sends(net::HostState{{inf, 0.0f}, {}});
  EXPECT_EQ(member.resource<modes::ModeState>().scores[0], 0.0f);
  host_sends(net::HostState{{7.0f, 0.0f}, {}});
  EXPECT_EQ(member.resource<modes::ModeState>().scores[0], 7.0f);
}

}  // namespace
}  // namespace quillmere::testing

namespace quillmere::testing {
namespace {

// The host leaves and the next smallest id starts the match before the leave reaches this peer.
TEST(HostMessages, ANewHostsStartWaitsForItsOldHostsLeave) {
  eng::FakeRoomHub hub;
  Foreign old_host(hub), new_host(hub);
  RoomPeer game(hub);
  game.join("ROOM");
  game.step(2);
  const PeerId to = *game.lobby().own_id;
  for (Foreign* f : {&old_host, &new_host})
    f->send(to, net::Channel::Reliable, net::LobbyInfo{1, 2, 3, 5, 0});
  game.step();
  ASSERT_EQ(game.lobby().members.size(), 2u);

  // A member that claims the start while a smaller member it knows of is in its roster is no host.
  const auto start = [&](std::vector<PeerId> peers) {
    net::MatchStart msg{{}, 20.0f, modes::GameMode::Outposts};
    for (std::size_t i = 0; i < peers.size(); ++i)
      msg.roster.push_back({peers[i], static_cast<std::uint8_t>(i),
                            static_cast<std::uint8_t>(i & 1), static_cast<std::uint8_t>(i / 2), 1,
                            2, 3, 0});
    return msg;
  };
  new_host.send(to, net::Channel::Reliable, start({old_host.id(), new_host.id(), to}));
  game.step();
  EXPECT_NE(game.setup().mode, 2);
  EXPECT_FALSE(game.resource<net::RoomSocket>().held_start.has_value());

  // Without the old host it is the new host's start: it waits for the leave, then applies.
  new_host.send(to, net::Channel::Reliable, start({new_host.id(), to}));
  game.step();
  EXPECT_NE(game.setup().mode, 2);
  hub.kill(old_host.id().bytes);
  game.step();
  EXPECT_EQ(game.setup().mode, 2);
  ASSERT_EQ(game.setup().slots.size(), 2u);
  EXPECT_TRUE(game.setup().slots[1].controller.is_local());
}

}  // namespace
}  // namespace quillmere::testing
