// The room poll on the in-process hub: joining, members and the host, the announcements, the
// event chunks, the receive table's guards, the held start and the loss of signalling.
#include "net/room_poll.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "eng/ecs/world.hpp"
#include "net/room_send.hpp"
#include "net/room_state.hpp"
#include "support/room_peer.hpp"

namespace quillmere::testing {
namespace {

// The slot number serves as a tag, so the tests can tell one event from another and check their
// order.
net::SimEvent spawn_note(std::uint8_t n) { return net::Spawned{n, 0, 0}; }

// std::get throws when the event holds another kind, so a wrong event fails the test instead of
// comparing equal by chance.
std::uint8_t spawn_slot(const net::SimEvent& event) { return std::get<net::Spawned>(event).slot; }

// Only the last byte is set, so these ids order by that byte: 3 before 5 before 9.
PeerId peer(std::uint8_t last) {
  PeerId id;
  id.bytes.back() = last;
  return id;
}

// The peers share one hub and move only when stepped. Each joins with different numbers, so a
// field that is mixed up between peers or within an entry shows in the comparisons.
TEST(RoomPoll, PeersJoinAnnounceThemselvesAndTheSmallestIdHosts) {
  eng::FakeRoomHub hub;
  RoomPeer a(hub), b(hub), c(hub);
  a.join("ABCD", {1, 2, 3}, 7);
  b.join("ABCD", {4, 5, 6}, 20);
  c.join("ABCD", {7, 8, 9}, 33);
  step_all(3, a, b, c);
  for (RoomPeer* p : {&a, &b, &c}) {
    ASSERT_TRUE(p->has_socket());
    EXPECT_EQ(p->lobby().room, "ABCD");
    ASSERT_TRUE(p->lobby().own_id.has_value());
    EXPECT_EQ(p->lobby().members.size(), 2u);
  }
  // The first joiner has the smallest id; the others follow it on the clock.
  EXPECT_TRUE(net::is_host(a.lobby()));
  EXPECT_FALSE(net::is_host(b.lobby()));
  EXPECT_FALSE(a.clock().follower);
  EXPECT_TRUE(b.clock().follower);
  EXPECT_TRUE(c.clock().follower);
  // The order of the two members in c's list is not assumed: b is looked up by its id, and when
  // the first entry is not b the second must be.
  const net::LobbyMember& of_b =
      c.lobby().members[0].peer == *b.lobby().own_id ? c.lobby().members[0] : c.lobby().members[1];
  // The member holds the 20 given to join and a 0 before the three entry values 4, 5 and 6, so the
  // whole announcement is compared at once.
  EXPECT_EQ(of_b, (net::LobbyMember{*b.lobby().own_id, 20, 0, 4, 5, 6}));

  // The host announces its mode; a new choice reaches everyone.
  a.lobby().chosen_mode = 2;
  step_all(2, a, b, c);
  EXPECT_EQ(b.lobby().chosen_mode, 2);
  EXPECT_EQ(c.lobby().chosen_mode, 2);

  // A changed loadout is announced again and replaces the member in place.
  const std::vector<net::LobbyMember> before = a.lobby().members;
  // Only the local entry is written and no request is made: the poll itself has to notice that the
  // entry differs from the one it last announced.
  c.lobby().local_entry = net::LobbyEntry{10, 11, 12};
  step_all(2, a, b, c);
  ASSERT_EQ(a.lobby().members.size(), 2u);
  EXPECT_EQ(a.lobby().members[0].peer, before[0].peer);
  EXPECT_EQ(a.lobby().members[1].peer, before[1].peer);
  const auto& of_c =
      a.lobby().members[0].peer == *c.lobby().own_id ? a.lobby().members[0] : a.lobby().members[1];
  EXPECT_EQ(of_c.primary, 10);

  // The host leaves: the next smallest id hosts, without a message about it.
  hub.kill(a.lobby().own_id->bytes);
  // The killed peer is not stepped. For b, the election follows from its member list alone: with
  // the smaller id gone, its own is the smallest it knows.
  step_all(2, b, c);
  EXPECT_EQ(b.lobby().members.size(), 1u);
  EXPECT_TRUE(net::is_host(b.lobby()));
  // The follower flag has to change together with the election, or the new host would go on
  // following a peer that is gone.
  EXPECT_FALSE(b.clock().follower);
}

TEST(RoomPoll, LeavingRemovesTheSocketAndForgetsTheRoom) {
  eng::FakeRoomHub hub;
  RoomPeer a(hub), b(hub);
  join_room("ROOM", a, b);
  // The vote and the match count are moved away from their defaults first, so that the checks
  // after the leave prove they were cleared.
  a.lobby().my_vote = 2;
  a.lobby().match_count = 3;
  a.request(net::RoomRequest{net::RoomRequestKind::Leave, {}});
  step_all(3, a, b);
  EXPECT_FALSE(a.has_socket());
  EXPECT_FALSE(a.lobby().own_id.has_value());
  EXPECT_TRUE(a.lobby().room.empty());
  EXPECT_EQ(a.lobby().my_vote, net::NO_MODE);
  EXPECT_EQ(a.lobby().match_count, 0u);
  // b made no request of its own: its list empties because the hub tells it that the other peer
  // went away.
  EXPECT_TRUE(b.lobby().members.empty());
}

TEST(RoomPoll, OutgoingEventsLeaveInChunksOfTwoHundredInOrder) {
  std::vector<net::SimEvent> events;
  // The remainder by 251 fits in a byte and does not repeat in step with the chunks: event 0 has
  // tag 0, event 200 has tag 200 and event 400 has tag 149. Swapped or repeated chunks therefore
  // cannot pass the order check.
  for (int i = 0; i < 450; ++i) events.push_back(spawn_note(std::uint8_t(i % 251)));
  const std::vector<net::SimEvents> chunks = net::chunk_events(events);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].events.size(), 200u);
  EXPECT_EQ(chunks[1].events.size(), 200u);
  EXPECT_EQ(chunks[2].events.size(), 50u);
  // The first event of the second chunk is number 200, so nothing is lost or sent twice at the
  // border between chunks.
  EXPECT_EQ(spawn_slot(chunks[1].events.front()), spawn_slot(events[200]));
  // An empty list gives no chunk at all, rather than one empty chunk that would still be sent as a
  // message.
  EXPECT_TRUE(net::chunk_events({}).empty());

  // Through the room: a peer in a match receives all of them in order, the sender's list is
  // taken whole, and the combat records go too.
  eng::FakeRoomHub hub;
  RoomPeer a(hub), b(hub);
  join_room("ROOM", a, b);
  // The receiver has to be in a match, because events that reach a peer in the lobby are dropped
  // unless a match is about to start.
  b.set_state(AppState::Match);
  // The list is copied, so the original is still there to compare with after the poll has emptied
  // the bus.
  a.bus().outgoing = events;
  a.bus().outgoing_combat.push_back(net::BeamRecord{{0, 1, 0}, {1, 1, 0}, 2});
  step_all(2, a, b);
  EXPECT_TRUE(a.bus().outgoing.empty());
  EXPECT_TRUE(a.bus().outgoing_combat.empty());
  // The size is asserted before the loop, which would otherwise read past the end of a shorter
  // list.
  ASSERT_EQ(b.bus().local.size(), 450u);
  for (std::size_t i = 0; i < events.size(); ++i)
    ASSERT_EQ(spawn_slot(b.bus().local[i]), spawn_slot(events[i])) << i;
}

// With nothing to receive, admit, announce or send, the poll writes nothing, so nothing it may
// write is marked changed; a later poll that has something to do marks what it writes.
TEST(RoomPoll, AnIdlePollLeavesEveryResourceItMayWriteUnchanged) {
  // The order of this list matters: the checks below read index 1 as the lobby, 3 as the event bus
  // and 5 as the match clock.
  const auto ticks = [](RoomPeer& p) {
    return std::vector<eng::Tick>{p.changed_tick<net::RoomSocket>(),
                                  p.changed_tick<net::Lobby>(),
                                  p.changed_tick<MatchSetup>(),
                                  p.changed_tick<net::EventBus>(),
                                  p.changed_tick<eng::NextState<AppState>>(),
                                  p.changed_tick<sim::MatchClock>(),
                                  p.changed_tick<modes::ModeState>(),
                                  p.changed_tick<audio::SfxQueue>(),
                                  p.changed_tick<vfx::VfxQueue>()};
  };
  for (const AppState state : {AppState::Lobby, AppState::Match}) {
    eng::FakeRoomHub hub;
    RoomPeer a(hub), b(hub);
    join_room("ROOM", a, b);
    a.set_state(state);
    b.set_state(state);
    // These rounds let the join traffic and the state change settle, so the ticks read next can
    // only move through idle polls.
    step_all(3, a, b);
    for (RoomPeer* p : {&a, &b}) {
      const std::vector<eng::Tick> before = ticks(*p);
      p->step(2);
      EXPECT_EQ(ticks(*p), before) << (state == AppState::Match ? "match" : "lobby");
    }
    // Something to send: the bus is written (its outgoing list taken), and the rest stays.
    a.bus().outgoing.push_back(spawn_note(1));
    // The ticks are read after the event was pushed, so the change expected at index 3 comes from
    // the poll taking the list and not from the test filling it.
    const std::vector<eng::Tick> before = ticks(a);
    a.step();
    const std::vector<eng::Tick> after = ticks(a);
    EXPECT_NE(after[3], before[3]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[5], before[5]);
  }
}

// A receive table in plain objects, for one message at a time.
struct Receiver {
  eng::World world;
  eng::CommandQueue queue;
  // Members are initialised in the order they are declared, so the world and the queue have to
  // stand above the commands that are built from them.
  eng::Commands commands{world, queue};
  net::RoomSocket socket;
  net::Lobby lobby;
  MatchSetup setup;
  net::EventBus bus;
  eng::NextState<AppState> next;
  sim::MatchClock clock;
  modes::ModeState mode_state;
  audio::SfxQueue sfx;
  vfx::VfxQueue vfx;

  Receiver() {
    // The own id 5 lies between the two members. With 3 present this peer follows; a case that
    // leaves only 9 makes it the host.
    lobby.own_id = peer(5);
    lobby.members = {{peer(3)}, {peer(9)}};  // peer 3 hosts
    clock = sim::match_start_clock(60.0f);
    // One zone gives the single zone entry of a host state a place to land.
    mode_state.zones.resize(1);
  }
  // The message goes straight to the receive table, past the socket and the hub. Effects stay in
  // this object from one call to the next, and a requested state change shows only as pending,
  // since nothing here applies it.
  void receive(AppState state, net::Channel channel, net::NetMsg msg, PeerId from = peer(3)) {
    net::RoomPoll poll{.socket = socket,
                       .lobby = lobby,
                       .setup = setup,
                       .bus = bus,
                       .state = state,
                       .next = next,
                       .clock = clock,
                       .mode_state = mode_state,
                       .commands = commands,
                       .sfx = sfx,
                       .vfx = vfx};
    net::apply_net_msg(poll, from, channel, std::move(msg));
  }
};

// The one player is the receiver's own id 5. The number after the id is the slot, which the case
// with two players in one slot repeats on purpose.
net::MatchStart one_player_start() {
  return net::MatchStart{{{peer(5), 0, 0, 0, 1, 2, 3, 0}}, 20.0f, modes::GameMode::Knockout};
}

TEST(ReceiveTable, EachMessageActsOnlyUnderItsGuard) {
  using Phase = sim::MatchPhase;
  // Each case sets the state and phase, lets prepare adjust the receiver, delivers one message and
  // then asks took_effect about a single visible result.
  struct Case {
    const char* name;
    AppState state;
    Phase phase;
    std::function<void(Receiver&)> prepare;
    net::Channel channel;
    net::NetMsg msg;
    std::function<bool(const Receiver&)> took_effect;
    bool expected;
  };
  const auto noop = [](Receiver&) {};
  const auto got_events = [](const Receiver& r) { return !r.bus.local.empty(); };
  const auto started = [](const Receiver& r) { return r.next.pending == AppState::Match; };
  const auto voted = [](const Receiver& r) { return !r.lobby.votes.empty(); };
  // Both the host state and the match end carry 4 as their first score, so one probe serves both
  // messages.
  const auto scored = [](const Receiver& r) { return r.mode_state.scores[0] == 4.0f; };
  const auto member = [](const Receiver& r) { return r.lobby.members.size() == 3; };
  const net::SimEvents events{{spawn_note(1)}};
  const net::HostState host{{4.0f, 1.0f}, {{0.5f, std::uint8_t{1}}}};
  // The cases come in pairs that differ in as little as possible, so a failure points to one
  // guard: the same message is tried on the other channel, in another state or phase, or with the
  // own id missing. Events in the lobby count only once the next state is set to Match, since they
  // belong to the match about to start.
  const std::vector<Case> cases{
      {"events in a match", AppState::Match, Phase::Playing, noop, net::Channel::Reliable, events,
       got_events, true},
      {"events in the lobby are dropped", AppState::Lobby, Phase::Countdown, noop,
       net::Channel::Reliable, events, got_events, false},
      {"events on the results screen are dropped", AppState::Results, Phase::Over, noop,
       net::Channel::Reliable, events, got_events, false},
      {"events for a match about to start", AppState::Lobby, Phase::Countdown,
       [](Receiver& r) { r.next.set(AppState::Match); }, net::Channel::Reliable, events, got_events,
       true},
      {"events on the unreliable channel are ignored", AppState::Match, Phase::Playing, noop,
       net::Channel::Unreliable, events, got_events, false},
      {"a start in the lobby", AppState::Lobby, Phase::Countdown, noop, net::Channel::Reliable,
       one_player_start(), started, true},
      {"a start before the own id is known", AppState::Lobby, Phase::Countdown,
       [](Receiver& r) { r.lobby.own_id.reset(); }, net::Channel::Reliable, one_player_start(),
       started, false},
      {"a start during a playing match", AppState::Match, Phase::Playing, noop,
       net::Channel::Reliable, one_player_start(), started, false},
      {"a start with two players in one slot", AppState::Lobby, Phase::Countdown, noop,
       net::Channel::Reliable,
       net::MatchStart{{{peer(5), 0, 0, 0, 1, 2, 3, 0}, {peer(3), 0, 1, 0, 1, 2, 3, 0}},
                       20.0f,
                       modes::GameMode::Knockout},
       started, false},
      {"a vote during play is ignored", AppState::Match, Phase::Playing, noop,
       net::Channel::Reliable, net::Vote{modes::GameMode::Harvest}, voted, false},
      {"a vote during the countdown", AppState::Match, Phase::Countdown, noop,
       net::Channel::Reliable, net::Vote{modes::GameMode::Harvest}, voted, true},
      {"a vote during the finish hold", AppState::Match, Phase::Finished, noop,
       net::Channel::Reliable, net::Vote{modes::GameMode::Harvest}, voted, true},
      {"a vote on the results screen", AppState::Results, Phase::Over, noop, net::Channel::Reliable,
       net::Vote{modes::GameMode::Harvest}, voted, true},
      {"host state on a follower in a match", AppState::Match, Phase::Playing, noop,
       net::Channel::Unreliable, host, scored, true},
      {"host state outside a match", AppState::Lobby, Phase::Countdown, noop,
       net::Channel::Unreliable, host, scored, false},
      {"host state on the host itself", AppState::Match, Phase::Playing,
       [](Receiver& r) { r.lobby.members = {{peer(9)}}; }, net::Channel::Unreliable, host, scored,
       false},
      {"host state on the reliable channel", AppState::Match, Phase::Playing, noop,
       net::Channel::Reliable, host, scored, false},
      {"a match end in any state", AppState::Results, Phase::Over, noop, net::Channel::Reliable,
       net::MatchEnd{{4.0f, 0.0f}}, scored, true},
      {"a new peer's announcement", AppState::Lobby, Phase::Countdown, noop, net::Channel::Reliable,
       net::LobbyInfo{1, 2, 3, 4, 0}, member, true},
  };
  for (const Case& c : cases) {
    // A new receiver for each case keeps the effects of one message from satisfying the probe of
    // the next.
    Receiver r;
    r.clock.phase = c.phase;
    c.prepare(r);
    // Peer 7 is not among the two members, so its announcement must add a third. The other
    // messages come from peer 3, the host in the default setup.
    const PeerId sender = std::holds_alternative<net::LobbyInfo>(c.msg) ? peer(7) : peer(3);
    r.receive(c.state, c.channel, c.msg, sender);
    EXPECT_EQ(c.took_effect(r), c.expected) << c.name;
  }
}

TEST(ReceiveTable, HostStateMergesScoresUpwardsAndZonesInOrder) {
  Receiver r;
  r.clock.phase = sim::MatchPhase::Playing;
  // The first score is above the 5 that arrives and the second meets a NaN, so both must stay: the
  // merge only raises a score, and a NaN never replaces a number.
  r.mode_state.scores = {10.0f, 2.0f};
  r.mode_state.zones.resize(2);
  r.mode_state.zones[1].progress = 0.9f;
  // The message has one zone entry for two zones. Entries go by position: zone 0 takes 0.25 and
  // owner 1, while zone 1 has no entry and keeps 0.9.
  r.receive(AppState::Match, net::Channel::Unreliable,
            net::HostState{{5.0f, std::nanf("")}, {{0.25f, std::uint8_t{1}}}});
  EXPECT_EQ(r.mode_state.scores[0], 10.0f);
  EXPECT_EQ(r.mode_state.scores[1], 2.0f);
  EXPECT_EQ(r.mode_state.zones[0].progress, 0.25f);
  EXPECT_EQ(r.mode_state.zones[0].owner, 1);
  EXPECT_EQ(r.mode_state.zones[1].progress, 0.9f);

  r.receive(AppState::Match, net::Channel::Reliable, net::MatchEnd{{3.0f, 8.0f}});
  // The match end is final and replaces the scores instead of merging them, so the first one falls
  // from 10 to 3.
  EXPECT_EQ(r.mode_state.scores[0], 3.0f);
  EXPECT_EQ(r.mode_state.scores[1], 8.0f);
  // The end is passed on through this flag on the clock, which is why a start that follows at once
  // can still find the phase at Playing.
  EXPECT_TRUE(r.clock.force_end);
}

TEST(ReceiveTable, AStartDuringTheFinishHoldIsHeldForAfterTheMatch) {
  for (const bool forced : {false, true}) {
    Receiver r;
    // Finishing by the clock, or by the host's end that came just before the start.
    r.clock.phase = forced ? sim::MatchPhase::Playing : sim::MatchPhase::Finished;
    r.clock.force_end = forced;
    r.receive(AppState::Match, net::Channel::Reliable, one_player_start());
    // Nothing may be pending yet, or the finish hold would be cut short by the next match.
    EXPECT_FALSE(r.next.pending.has_value());
    ASSERT_TRUE(r.socket.held_start.has_value());
    EXPECT_EQ(r.socket.held_start->mode, modes::GameMode::Knockout);
  }
}

TEST(RoomPoll, AHeldStartBeginsTheNextMatchOnceTheMatchIsLeft) {
  eng::FakeRoomHub hub;
  RoomPeer host(hub), other(hub);
  join_room("ROOM", host, other);
  other.set_state(AppState::Match);
  other.step();
  // The phase is set after the step, so the poll that receives the start already finds the match
  // finishing.
  other.clock().phase = sim::MatchPhase::Finished;
  // Mode 4 differs from the 0 that the other peer's setup still holds, so the checks can tell
  // whether the start has been applied.
  host.lobby().chosen_mode = 4;
  host.request(net::RoomRequest{net::RoomRequestKind::HostStart, {}});
  step_all(2, host, other);
  EXPECT_EQ(host.state(), AppState::Match);
  EXPECT_EQ(host.setup().mode, 4);
  // Still finishing: the start waits.
  EXPECT_EQ(other.setup().mode, 0);
  // Leaving the match is what releases the start. The host is not stepped again, so the setup has
  // to come from the message held earlier.
  other.set_state(AppState::Results);
  other.step(2);
  EXPECT_EQ(other.state(), AppState::Match);
  EXPECT_EQ(other.setup().mode, 4);
  ASSERT_EQ(other.setup().slots.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(other.setup().slots[i].team, host.setup().slots[i].team);
    // Teams agree on both machines, but a slot played locally on one is remote on the other, so
    // its controller kind must differ between the two setups.
    EXPECT_NE(other.setup().slots[i].controller.kind, host.setup().slots[i].controller.kind);
  }
}

TEST(RoomPoll, LosingSignallingShowsTheErrorAndStopsTheRoom) {
  eng::FakeRoomHub hub;
  RoomPeer a(hub), b(hub);
  join_room("ROOM", a, b);
  b.set_state(AppState::Match);
  b.step();
  // The flag has to be true here, or finding it false after the loss would prove nothing.
  ASSERT_TRUE(b.clock().follower);
  hub.shut_down();
  // The event is queued after the hub has shut down, so the poll that discovers the loss has to
  // drop it as well.
  b.bus().outgoing.push_back(spawn_note(1));
  b.step();
  EXPECT_EQ(b.lobby().error, std::string(net::SIGNALLING_LOST_TEXT));
  EXPECT_TRUE(b.lobby().members.empty());
  // With the members gone there is no smaller id left to follow.
  EXPECT_FALSE(b.clock().follower);
  EXPECT_TRUE(b.bus().outgoing.empty());
  // Every later poll drops what the match produces; the socket stays until the leave.
  b.bus().outgoing.push_back(spawn_note(2));
  b.bus().outgoing_combat.push_back(net::BeamRecord{});
  b.step();
  EXPECT_TRUE(b.bus().outgoing.empty());
  EXPECT_TRUE(b.bus().outgoing_combat.empty());
  EXPECT_TRUE(b.has_socket());
}

// The others dropped this peer (it stood still): it says so instead of playing on as if still in
// the room, and its way back is a new join, under a new id, which the room links as any newcomer.
TEST(RoomPoll, APeerTheRoomDroppedSaysSoAndComesBackOnlyByJoiningAgain) {
  eng::FakeRoomHub hub;
  RoomPeer a(hub), b(hub), c(hub);
  join_room("ROOM", a, b, c);
  // The id is copied now because joining again replaces it, and the last checks need the old one.
  const PeerId dropped = *c.lobby().own_id;
  hub.drop(net::socket_peer(dropped));
  step_all(2, a, b, c);
  EXPECT_EQ(c.lobby().error, std::string(net::ROOM_LOST_TEXT));
  // The dropped peer clears its whole list, while the two that remain each lose just one member
  // and keep their link to each other.
  EXPECT_TRUE(c.lobby().members.empty());
  EXPECT_EQ(a.lobby().members.size(), 1u);
  EXPECT_EQ(b.lobby().members.size(), 1u);

  // The leave has to come first to remove the old socket. It keeps the error in the lobby; the
  // join that follows is what clears it.
  c.request(net::RoomRequest{net::RoomRequestKind::Leave, {}});
  step_all(2, a, b, c);
  c.join("ROOM");
  step_all(3, a, b, c);
  EXPECT_FALSE(c.lobby().error.has_value());
  ASSERT_TRUE(c.lobby().own_id.has_value());
  // A returning peer gets no special treatment: a new id also means that its place in the host
  // order may change.
  EXPECT_NE(*c.lobby().own_id, dropped);
  EXPECT_EQ(c.lobby().members.size(), 2u);
  EXPECT_EQ(a.lobby().members.size(), 2u);
}

}  // namespace
}  // namespace quillmere::testing
