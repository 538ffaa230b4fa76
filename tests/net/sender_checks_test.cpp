// Received messages judged by their sender, through the room poll on the in-process hub: a
// foreign peer that speaks the wire format but forges what it sends.
#include "net/sender_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "abilities/specials.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "eng/core/log.hpp"
#include "events/event_handlers.hpp"
#include "net/peer_order.hpp"
#include "net/room_join.hpp"
#include "sim/paint_events.hpp"
#include "spawns/spawn_points.hpp"
#include "support/foreign_peer.hpp"
#include "support/log_capture.hpp"
#include "support/room_peer.hpp"

namespace quillmere::testing {
namespace {

using catalogue::SlotKind;

struct MatchWithForeign : ::testing::Test, ForeignMatch {};

TEST_F(MatchWithForeign, EventsForSlotsTheSenderDoesNotDriveAreDropped) {
  const std::vector<net::SimEvent> sent{
      net::Hit{0, 0, 200.0f, SlotKind::Primary, false},  // knocks out the game's own champion
      net::Hit{0, 1, 28.0f, SlotKind::Primary, false},   // its own shot
      net::Knockout{0, 1, SlotKind::Primary},            // only the victim's driver says so
      net::Spawned{0, 0, 3},
      net::Ping{0, 0, callouts::PingKind::Enemy, {}},
      net::Core{7, 0},
      net::LoadoutChange{0, 1, 1, 1},
      net::Cataclysm{0},
      net::Ability{{}, false, 0, 5.0f, 6.0f},
      splat(0, 100, 0),  // paint in the game's name
      splat(1, 100, 1),  // its own paint
      // Its champion's knock-out, then the splat painted in the attacker's name.
      net::Knockout{1, 0, SlotKind::Primary},
      splat(0, net::KNOCKOUT_SPLAT_RADIUS_CM, 0),
      net::Status{0, net::StatusKind::Marked, 3.0f},             // on an enemy
      net::Status{2, net::StatusKind::Blind, 3.0f},              // on a team-mate of another peer
      net::TeamEffect{0, net::TeamEffectKind::Emp, 6.0f, 0.0f},  // on the game's team
      net::TeamEffect{0, net::TeamEffectKind::Armor, 12.0f, 30.0f},  // armour for the game's team
      net::Spawned{1, 1, 2},
  };
  send(net::SimEvents{sent});
  game.step();
  const std::vector<net::SimEvent>& got = game.bus().local;
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(std::get<net::Hit>(got[0]).attacker, 1);
  EXPECT_EQ(std::get<paint::PaintSplat>(got[1]).stamp & 15u, 1u);
  EXPECT_TRUE(std::holds_alternative<net::Knockout>(got[2]));
  EXPECT_EQ(std::get<paint::PaintSplat>(got[3]).radius, net::KNOCKOUT_SPLAT_RADIUS_CM);
  EXPECT_TRUE(std::holds_alternative<net::Status>(got[4]));
  EXPECT_TRUE(std::holds_alternative<net::TeamEffect>(got[5]));
  EXPECT_EQ(std::get<net::Spawned>(got[6]).slot, 1);
}

TEST_F(MatchWithForeign, CombatRecordsOfTheOtherTeamAreDropped) {
  net::Combat combat{{net::ShotRecord{{}, {1, 0, 0}, 0, 0}, net::BeamRecord{{}, {1, 0, 0}, 1},
                      net::DeviceRecord{3, {}, {}, 0, 5.0f, 2.0f}}};
  send(combat, net::Channel::Unreliable);
  game.step();
  EXPECT_EQ(game.resource<audio::SfxQueue>().requests.size(), 1u);
}

// Each event says its champion did more than its items can: it is refused with its warning and
// the rest of the message applies.
TEST(EventBounds, WhatNoItemOfTheSendersChampionMakesIsRefusedWithOneWarning) {
  const float huge = 1e30f;
  struct Case {
    net::SimEvent event;
    const char* warning;
  };
  const std::vector<Case> cases{
      {net::Hit{0, 1, 1e6f, SlotKind::Primary, false},
       "dropping Hit from {}: damage 1000000 is above the"},
      {net::Hit{0, 1, 100.0f, SlotKind::Special, false},  // a Shell deals nothing
       "dropping Hit from {}: damage 100 is above the 0"},
      {net::Hit{2, 1, 20.0f, SlotKind::Primary, false},
       "dropping Hit from {}: it hits its own team, and no champion hurts a team-mate"},
      {net::Hit{0, 1, -5.0f, SlotKind::Primary, false}, "dropping Hit from {}: damage below 0"},
      {splat(1, 3300, 1), "dropping PaintSplat from {}: radius 3300 cm is above the"},
      {splat(1, 100, 0), "dropping PaintSplat from {}: not its champion's team"},
      {splat(0, net::KNOCKOUT_SPLAT_RADIUS_CM, 0),
       "dropping PaintSplat from {}: no knock-out of its champions to paint for"},
      {net::Status{0, net::StatusKind::Blind, huge},
       "dropping Status from {}: 1000000015047466219876688855040.0 s is longer than any item"},
      {net::Status{0, net::StatusKind::SlowDrain, 3.6f},
       "dropping Status from {}: 3.6 s is longer than any item makes it"},
      {net::TeamEffect{1, net::TeamEffectKind::Armor, 12.0f, huge},
       "dropping TeamEffect from {}: power"},
      {net::TeamEffect{0, net::TeamEffectKind::Emp, huge, 0.0f},
       "dropping TeamEffect from {}: 1000000015047466219876688855040.0 s is longer than any "
       "special makes it"},
      {net::TeamEffect{1, net::TeamEffectKind::Recon, 12.0f, 30.0f},
       "dropping TeamEffect from {}: power 30 is above what any special gives"},
      {net::Ability{{}, false, 1, 1e9f, 200.0f},
       "dropping Ability from {}: a wall longer or longer-lived than any item raises"},
      {net::Core{123, 1}, "dropping Core from {}: no cores in this match"},
      {net::Spawned{1, 0, 3}, "dropping SpawnNote from {}: not its champion's team"},
      {net::Spawned{1, 1, 200}, "dropping SpawnNote from {}: no such spawn point"},
  };
  for (const Case& c : cases) {
    ForeignMatch m;
    NetWarnings warnings;
    const net::SimEvent good = net::Spawned{1, 1, 2};
    m.send(net::SimEvents{{c.event, c.event, good}});
    m.game.step();
    const std::string expected = fmt::format(fmt::runtime(c.warning), m.peer());
    SCOPED_TRACE(expected);
    ASSERT_EQ(m.game.bus().local.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<net::Spawned>(m.game.bus().local[0]));
    // One line for the two copies.
    EXPECT_EQ(warnings.count(expected), 1u) << fmt::format("{}", fmt::join(warnings.lines(), ""));
    EXPECT_EQ(warnings.lines().size(), 1u);
  }
}

TEST(EventBounds, ARecordPastWhatAnyItemMakesIsNotReplayed) {
  struct Case {
    net::CombatRecord record;
    const char* warning;
  };
  const std::vector<Case> cases{
      {net::DeviceRecord{3, {}, {}, 1, 1e9f, 2.0f},
       "dropping Device from {}: longer-lived, wider or faster than any item makes it"},
      {net::DeviceRecord{0, {}, {}, 1, 5.0f, 200.0f},
       "dropping Device from {}: longer-lived, wider or faster than any item makes it"},
      {net::ThrowRecord{{}, {1, 0, 0}, 1, 1e9f},
       "dropping Throw from {}: faster or with a longer fuse than any throw"},
      {net::ShotRecord{{}, {1e5f, 0, 0}, 1, 0},
       "dropping Shot from {}: faster than any shot flies"},
      {net::BeamRecord{{}, {1000.0f, 0, 0}, 1},
       "dropping Beam from {}: longer than any beam reaches"},
  };
  for (const Case& c : cases) {
    ForeignMatch m;
    NetWarnings warnings;
    m.send(net::Combat{{c.record, net::BeamRecord{{}, {1, 0, 0}, 1}}}, net::Channel::Unreliable);
    m.game.step();
    const std::string expected = fmt::format(fmt::runtime(c.warning), m.peer());
    SCOPED_TRACE(expected);
    // Only the good beam's cue.
    EXPECT_EQ(m.game.resource<audio::SfxQueue>().requests.size(), 1u);
    EXPECT_EQ(warnings.count(expected), 1u);
  }
}

TEST_F(MatchWithForeign, CoresApplyOnlyOnceTheyLieInThisMatchAndOnlyOnce) {
  NetWarnings warnings;
  modes::ModeState& mode = game.resource<modes::ModeState>();
  mode.mode = modes::GameMode::Harvest;
  mode.cores.push_back(modes::Core{0x10001, {}, 0.0f, 0});
  send(net::SimEvents{{net::Core{0x10001, 1}, net::Core{0x10001, 1}}});
  game.step();
  ASSERT_EQ(game.bus().local.size(), 1u);
  EXPECT_EQ(warnings.count("that peer picked up this core already"), 1u);

  // A core this peer has not dropped yet waits for the knock-out that drops it; an invented
  // one, and everything sent after it, waits until it can wait no longer.
  game.bus().local.clear();
  send(net::SimEvents{{net::Core{0x20001, 1}, net::Spawned{1, 1, 2}}});
  game.step(3);
  EXPECT_TRUE(game.bus().local.empty());
  mode.cores.push_back(modes::Core{0x20001, {}, 0.0f, 0});
  game.step();
  ASSERT_EQ(game.bus().local.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<net::Core>(game.bus().local[0]));

  game.bus().local.clear();
  send(net::SimEvents{{net::Core{0x7777, 1}, net::Spawned{1, 1, 2}}});
  game.step(static_cast<int>(net::CATCH_UP_SECONDS / ROOM_FRAME) + 2);
  ASSERT_EQ(game.bus().local.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<net::Spawned>(game.bus().local[0]));
  EXPECT_EQ(warnings.count("dropping Core from " + peer() +
                           ": this peer never saw the knock-out that drops that core"),
            1u);
}

// Walls, devices and thrown things last, so what one frame lets in adds up: past what the
// sender's champions can have at once the new one is refused (a wall waits a while for a
// knock-out that would let its champion raise it), and room comes back as they end.
TEST_F(MatchWithForeign, LiveWallsDevicesAndThrowsStayWithinWhatItsChampionsCanHave) {
  NetWarnings warnings;
  const float life = 0.5f;
  const std::size_t walls = net::live_barriers_per_champion();
  send(net::SimEvents{
      std::vector<net::SimEvent>(walls + 3, net::Ability{{}, false, 1, life, 4.0f})});
  game.step();
  EXPECT_EQ(game.bus().local.size(), walls);
  EXPECT_TRUE(warnings.lines().empty());
  // The first of them to end makes room for those that wait.
  game.bus().local.clear();
  game.step(static_cast<int>(life / ROOM_FRAME) + 2);
  EXPECT_EQ(game.bus().local.size(), 3u);

  const auto replayed = [&](const net::CombatRecord& record, std::size_t count) {
    game.resource<audio::SfxQueue>().requests.clear();
    send(net::Combat{std::vector<net::CombatRecord>(count, record)}, net::Channel::Unreliable);
    game.step();
    return game.resource<audio::SfxQueue>().requests.size();
  };
  const net::CombatRecord device = net::DeviceRecord{3, {}, {}, 1, life, 2.0f};
  const net::CombatRecord thrown = net::ThrowRecord{{}, {1, 0, 0}, 1, life};
  // A device replays silently: count what was spawned by the refusals instead.
  replayed(device, net::live_devices_per_champion() + 2);
  EXPECT_EQ(warnings.count("more devices than its champions can have placed"), 1u);
  EXPECT_EQ(replayed(thrown, net::live_throws_per_champion() + 2), net::live_throws_per_champion());
  EXPECT_EQ(warnings.count("more thrown things than its champions can have out"), 1u);

  // Once they have ended there is room again.
  game.step(static_cast<int>((net::THROW_FLIGHT_SECONDS + life) / ROOM_FRAME) + 2);
  game.bus().local.clear();
  send(net::SimEvents{{net::Ability{{}, false, 1, life, 4.0f}}});
  game.step();
  EXPECT_EQ(game.bus().local.size(), 1u);
  EXPECT_EQ(replayed(thrown, 1), 1u);
}

TEST_F(MatchWithForeign, PaintBeyondWhatItsItemsMakeWaitsForItsTime) {
  NetWarnings warnings;
  const std::uint16_t largest = net::largest_splat_cm(SlotKind::Primary, 0);
  const std::size_t sent = 400;
  send(net::SimEvents{std::vector<net::SimEvent>(sent, splat(1, largest, 1))});
  // What the rules let the champion paint by a moment: one use of each item, its knock-out and
  // spawn, and a second of its items' rate, then that rate.
  const net::LoadoutRows rows{0, 0, 0};
  const double cost = static_cast<double>(largest) * largest;
  const auto allowed = [&](double seconds) {
    return static_cast<std::size_t>(
        (net::paint_burst(rows) + net::paint_rate(rows) * (net::PAINT_AHEAD_SECONDS + seconds)) /
        cost);
  };
  std::size_t applied = 0;
  for (int frame = 1; frame <= 64 * 12 && applied < sent; ++frame) {
    game.step();
    applied += game.bus().local.size();
    game.bus().local.clear();
    ASSERT_LE(applied, allowed(frame * ROOM_FRAME) + 1) << "frame " << frame;
    if (frame == 1) {
      EXPECT_GE(applied, allowed(0.0) - 1);
    }
  }
  // None is lost: honest paint that comes bunched only waits.
  EXPECT_EQ(applied, sent);
  EXPECT_TRUE(warnings.lines().empty());
}

TEST_F(MatchWithForeign, AFloodAppliesAFrameBudgetAtATimeAndDropsWhatCannotWait) {
  // 64 KB messages of feet splats: one frame applies what eight champions make, in order.
  std::vector<net::SimEvent> flood;
  for (int i = 0; i < 24000; ++i) flood.push_back(splat(1, 50 + i % 7, 1));
  for (std::size_t at = 0; at < flood.size(); at += 4000) {
    const std::vector<net::SimEvent> part(flood.begin() + static_cast<std::ptrdiff_t>(at),
                                          flood.begin() + static_cast<std::ptrdiff_t>(at + 4000));
    send(net::SimEvents{part});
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
  const std::vector<net::HeldEvents>& held = game.resource<net::RoomSocket>().held_events;
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(applied.size() + held[0].events.size(),
            net::SENDER_EVENTS_PER_FRAME + net::HELD_EVENTS_LIMIT);
  for (std::size_t i = 0; i < applied.size(); ++i)
    ASSERT_EQ(std::get<paint::PaintSplat>(applied[i]).radius, 50 + i % 7) << i;
}

TEST_F(MatchWithForeign, HostMessagesFromAMemberAreDropped) {
  // The game has the smaller id, so it hosts: nothing the foreign peer says for the host counts.
  game.clock().phase = sim::MatchPhase::Playing;
  game.clock().follower = true;
  send(net::MatchEnd{{99.0f, 0.0f}});
  send(net::ChosenMode{modes::GameMode::Harvest});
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

// The host leaves and the next smallest id ends the match before the leave reaches this peer:
// its end waits for this view to name it, its clock is not heard till then, and nobody else's
// end counts.
TEST(HostMessages, ANewHostsEndWaitsForItsOldHostsLeave) {
  eng::FakeRoomHub hub;
  Foreign old_host(hub), new_host(hub);
  RoomPeer game(hub);
  game.join("ROOM");
  game.step(2);
  Foreign later(hub);
  const PeerId to = *game.lobby().own_id;
  for (Foreign* f : {&old_host, &new_host, &later})
    f->send(to, net::Channel::Reliable, net::LobbyInfo{1, 2, 3, 5, 0});
  game.step();
  ASSERT_EQ(game.lobby().members.size(), 3u);
  game.set_state(AppState::Match);
  game.step();
  game.clock() = sim::match_start_clock(60.0f);
  game.clock().phase = sim::MatchPhase::Playing;
  NetWarnings warnings;

  new_host.send(to, net::Channel::Unreliable, net::Clock{30.0f});
  new_host.send(to, net::Channel::Reliable, net::MatchEnd{{4.0f, 2.0f}});
  game.step();
  EXPECT_FALSE(game.clock().force_end);
  EXPECT_LT(game.clock().elapsed, 1.0f);
  EXPECT_TRUE(warnings.lines().empty());
  // A peer no drop makes host is refused at once.
  later.send(to, net::Channel::Reliable, net::MatchEnd{{0.0f, 9.0f}});
  game.step();
  EXPECT_EQ(warnings.count("dropping MatchEnd from " + net::peer_text(later.id()) +
                           ": that peer does not host the room"),
            1u);

  hub.kill(old_host.id().bytes);
  game.step();
  EXPECT_TRUE(game.clock().force_end);
  EXPECT_EQ(game.resource<modes::ModeState>().scores, (std::array<float, 2>{4.0f, 2.0f}));
}

// A flood of junk: each sender and cause writes a line a second, and the next line counts what
// it held back.
TEST(PeerWarnings, JunkPacketsWriteOneLineASecondPerSenderAndChannel) {
  eng::FakeRoomHub hub;
  RoomPeer game(hub);
  game.join("ROOM");
  game.step(2);
  Foreign junk(hub);
  game.step(2);
  NetWarnings warnings;
  const PeerId to = *game.lobby().own_id;
  const std::uint8_t byte[] = {0x0A};
  for (int frame = 0; frame < 80; ++frame) {
    junk.socket->peer_changes();
    for (int i = 0; i < 20; ++i) {
      junk.socket->send(net::socket_peer(to), 0, byte);
      junk.socket->send(net::socket_peer(to), 1, byte);
    }
    game.step();
  }
  const std::string peer = net::peer_text(junk.id());
  // 80 frames of 1/64 s: the first second's line and one more with the count.
  EXPECT_EQ(warnings.lines(),
            (std::vector<std::string>{
                "dropping malformed packet from " + peer + "\n",
                "dropping malformed reliable packet from " + peer + "\n",
                "dropping malformed packet from " + peer + " (1279 more since the last line)\n",
                "dropping malformed reliable packet from " + peer +
                    " (1279 more since the last line)\n"}));
}

}  // namespace
}  // namespace quillmere::testing
