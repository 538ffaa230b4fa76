// The unattended first start and the vote between matches, on peers of the in-process hub:
// every peer starts from the host's one roster.
#include "net/lobby_systems.hpp"

#include <gtest/gtest.h>

#include "support/room_peer.hpp"

namespace quillmere::testing {
namespace {

LaunchOptions auto_start(std::uint64_t players) {
  LaunchOptions options;
  options.auto_start = players;
  options.duration = 20.0f;
  return options;
}

// Controllers are left out on purpose, since each peer sees its own slot as local. The size
// assertion leaves only this helper when it fails: it protects the indexing below, but the calling
// test carries on.
void expect_same_roster(RoomPeer& host, RoomPeer& other) {
  ASSERT_EQ(other.setup().slots.size(), host.setup().slots.size());
  for (std::size_t i = 0; i < host.setup().slots.size(); ++i) {
    const SlotRecord& h = host.setup().slots[i];
    const SlotRecord& o = other.setup().slots[i];
    EXPECT_EQ(std::tie(h.slot, h.team, h.team_index, h.primary),
              std::tie(o.slot, o.team, o.team_index, o.primary));
  }
  EXPECT_EQ(other.setup().length, host.setup().length);
  EXPECT_EQ(other.setup().mode, host.setup().mode);
  EXPECT_TRUE(other.setup().online);
}

TEST(AutoStart, TheHostStartsOnceTheRoomHoldsEnoughPlayers) {
  eng::FakeRoomHub hub;
  RoomPeer host(hub, auto_start(3)), second(hub, auto_start(3)), third(hub, auto_start(3));
  host.join("ROOM", {1, 1, 1}, 30);
  second.join("ROOM", {2, 2, 2}, 10);
  step_all(4, host, second);
  EXPECT_EQ(host.state(), AppState::Lobby);  // two of three
  third.join("ROOM", {3, 3, 3}, 20);
  step_all(4, host, second, third);
  for (RoomPeer* p : {&host, &second, &third}) EXPECT_EQ(p->state(), AppState::Match);
  ASSERT_EQ(host.setup().slots.size(), 3u);
  EXPECT_EQ(host.setup().length, 20.0f);
  // The same slot has a different controller on each peer: everyone finds itself local in its own
  // slot of the shared roster.
  EXPECT_TRUE(host.setup().slots[0].controller.is_local());
  EXPECT_TRUE(second.setup().slots[1].controller.is_local());
  EXPECT_TRUE(third.setup().slots[2].controller.is_local());
  expect_same_roster(host, second);
  expect_same_roster(host, third);
  // Levels 30, 10, 20: the best on team 0, the second and third best on team 1.
  EXPECT_EQ(host.setup().slots[0].team, 0);
  EXPECT_EQ(host.setup().slots[1].team, 1);
  EXPECT_EQ(host.setup().slots[2].team, 1);
  // The level 20 player gets index 1 on its team although it outranks the level 10 one, so the
  // index does not follow level.
  EXPECT_EQ(host.setup().slots[2].team_index, 1);

  // It fires once a run: back in the room, nothing starts by itself.
  host.set_state(AppState::Lobby);
  second.set_state(AppState::Lobby);
  third.set_state(AppState::Lobby);
  // The room still holds three players, so the condition for starting is met again; the host must
  // remember that it has already fired.
  step_all(4, host, second, third);
  EXPECT_EQ(host.state(), AppState::Lobby);
}

// With a threshold of one the host fills the room by itself, so the start must not depend on
// another peer.
TEST(AutoStart, AHostAloneStartsWhenItsIdIsKnownWithAutoStartOne) {
  eng::FakeRoomHub hub;
  RoomPeer host(hub, auto_start(1));
  host.join("SOLO");
  host.step(3);
  EXPECT_EQ(host.state(), AppState::Match);
  ASSERT_EQ(host.setup().slots.size(), 1u);
  EXPECT_TRUE(host.setup().slots[0].controller.is_local());
}

// Two peers between matches, voting as the match end leaves them.
class Vote : public ::testing::Test {
 protected:
  // Puts both peers into a running vote by hand, with no match played. The host votes 2 and the
  // other 3, and the last mode, 3, is set on both so that a tie has something to fall back on.
  Vote() : host(hub, vote_options(2)), other(hub, vote_options(3)) {
    join_room("ROOM", host, other);
    for (RoomPeer* p : {&host, &other}) {
      p->lobby().voting = true;
      p->lobby().vote_timer = 20.0f;
      p->lobby().chosen_mode = 3;
      p->set_state(AppState::Results);
    }
  }
  static LaunchOptions vote_options(std::uint8_t vote) {
    LaunchOptions options;
    options.duration = 20.0f;
    options.vote = vote;
    return options;
  }
  // Declared before the peers, so that it is built before they join it and outlives them on
  // destruction.
  eng::FakeRoomHub hub;
  RoomPeer host, other;
};

TEST_F(Vote, EveryoneVotedStartsTheTalliedModeAtOnceOnEveryPeer) {
  // Nearly all of the 20 s are left after these few steps, so the start comes from the votes being
  // complete and not from the timer.
  step_all(4, host, other);
  // Votes 2 and 3 tie; the last match's mode keeps the tie.
  EXPECT_EQ(host.state(), AppState::Match);
  EXPECT_EQ(other.state(), AppState::Match);
  EXPECT_EQ(host.setup().mode, 3);
  expect_same_roster(host, other);
  for (RoomPeer* p : {&host, &other}) {
    EXPECT_FALSE(p->lobby().voting);
    EXPECT_EQ(p->lobby().my_vote, net::NO_MODE);
    EXPECT_TRUE(p->lobby().votes.empty());
  }
}

TEST_F(Vote, WithoutEveryVoteTheHostWaitsForTheTimer) {
  other.lobby().my_vote = net::NO_MODE;
  // Clearing the vote alone is not enough: the launch option would cast it again on the next step.
  other.resource<LaunchOptions>().vote = NOT_GIVEN;
  step_all(4, host, other);
  EXPECT_EQ(host.state(), AppState::Results);
  EXPECT_LT(host.lobby().vote_timer, 20.0f);
  EXPECT_EQ(host.lobby().my_vote, 2);
  host.lobby().vote_timer = 0.01f;
  step_all(3, host, other);
  // Only the host's vote counts: mode 2.
  EXPECT_EQ(host.state(), AppState::Match);
  EXPECT_EQ(other.state(), AppState::Match);
  // The last match's mode is 3, but it only settles ties, so a single vote for 2 beats it.
  EXPECT_EQ(host.setup().mode, 2);
  EXPECT_EQ(other.setup().mode, 2);
}

TEST_F(Vote, AfterSignallingLossTheVoteStandsStill) {
  // The hub goes down before the first step. Both peers have a vote to cast from their options,
  // yet neither the votes nor the timer may start a match now.
  hub.shut_down();
  step_all(4, host, other);
  EXPECT_EQ(host.lobby().vote_timer, 20.0f);
  EXPECT_EQ(host.state(), AppState::Results);
}

}  // namespace
}  // namespace quillmere::testing
