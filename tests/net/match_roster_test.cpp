// The vote tally and its tie rule, the teams by level, the roster of at most eight and the
// match set-up every peer builds from one roster.
#include "net/match_roster.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "catalogue/catalogue.hpp"

namespace quillmere::testing {
namespace {

// Ids made here differ in their last byte alone, so they sort in the order of the numbers passed.
// The roster tests rely on that order.
PeerId peer(std::uint8_t last) {
  PeerId id;
  id.bytes.back() = last;
  return id;
}

// The three loadout values follow from the id (id, id + 1, id + 2), so a roster row shows which
// member it was built from: member 4 carries 4, 5 and 6.
net::LobbyMember member(std::uint8_t id, std::uint32_t level, std::uint32_t reforges = 0) {
  return net::LobbyMember{
      peer(id), level, reforges, id, std::uint8_t(id + 1), std::uint8_t(id + 2)};
}

TEST(VoteTally, TheCurrentModeKeepsItsTiesAndTheLowestModeWinsTheRest) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> votes;  // members' votes, one member each
    // Counted beside the members' votes; NO_MODE stands for a peer that has not voted itself.
    std::uint8_t my_vote;
    std::uint8_t chosen;
    std::uint8_t expected;
  };
  // In the first two cases modes 0 and 3 get two votes each, as my_vote adds one to mode 3. With 3
  // chosen the tie stays at 3; with 1 chosen it falls to 0, the lower of the tied modes. The clear
  // winner shows that the chosen mode has no edge beyond ties: 2 beats it by two votes to one.
  const std::vector<Case> cases{
      {"tie including the current mode", {0, 0, 3}, 3, 3, 3},
      {"tie without the current mode", {0, 0, 3}, 3, 1, 0},
      {"nobody voted", {}, net::NO_MODE, 4, 4},
      {"clear winner", {2, 2}, 1, 1, 2},
      {"a vote past the modes counts for nothing", {9, 9}, net::NO_MODE, 2, 2},
  };
  for (const Case& c : cases) {
    net::Lobby lobby;
    lobby.own_id = peer(1);
    // Each vote needs a member with the same id, as the tally skips votes of peers that are not in
    // the room. Ids start at 10 to stay clear of this peer's own id, 1.
    for (std::size_t i = 0; i < c.votes.size(); ++i) {
      lobby.members.push_back(member(std::uint8_t(10 + i), 1));
      lobby.votes.push_back({peer(std::uint8_t(10 + i)), c.votes[i]});
    }
    lobby.my_vote = c.my_vote;
    lobby.chosen_mode = c.chosen;
    EXPECT_EQ(net::tally_mode_votes(lobby), c.expected) << c.name;
  }
}

// Counting the two absent peers would give mode 4 two votes against one for mode 1, so a result of
// 1 proves they were skipped.
TEST(VoteTally, AVoteOfAPeerThatLeftIsNotCounted) {
  net::Lobby lobby;
  lobby.own_id = peer(1);
  lobby.chosen_mode = 0;
  lobby.members = {member(2, 1)};
  lobby.votes = {{peer(2), 1}, {peer(3), 4}, {peer(4), 4}};  // 3 and 4 have left
  EXPECT_EQ(net::tally_mode_votes(lobby), 1);
}

// The pattern 0 1 1 0 is dealt by rank, but the result is in input order. The first 40 takes team
// 0, the second 40 and the 25 take team 1, and the 10 takes team 0, which gives 50 levels against
// 65.
TEST(RosterTeams, LevelsRankThePlayersIntoTheTeamPattern) {
  // Levels 10, 40, 40, 25: ranked 1, 2, 3, 0.
  EXPECT_EQ(net::assign_roster_slots(std::vector<std::uint32_t>{10, 40, 40, 25}),
            (std::vector<std::uint8_t>{0, 0, 1, 1}));
  // Equal levels keep the roster order: 0 1 1 0 0 1 1 0.
  EXPECT_EQ(net::assign_roster_slots(std::vector<std::uint32_t>(8, 5)),
            (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 1, 1, 0}));
  EXPECT_TRUE(net::assign_roster_slots({}).empty());
}

TEST(Roster, SortsByIdCountsTeamIndicesAndKeepsEight) {
  // Roster order by id: 1 (level 10), 2 (40), 3 (40), 4 (25): teams 0, 0, 1, 1.
  const std::vector<net::LobbyMember> members{member(4, 25, 2), member(2, 40), member(3, 40)};
  // This peer is not among the members: its id, loadout, level and reforges are passed separately
  // and merged before the sort. The members come in as 4, 2, 3 to show that arrival order does not
  // matter.
  const std::vector<net::RosterEntry> roster =
      net::build_roster(peer(1), net::LobbyEntry{7, 8, 9}, 10, 1, members);
  ASSERT_EQ(roster.size(), 4u);
  // The team index counts within a team in roster order, so it starts again at 0 with player 2,
  // the first of team 1.
  const std::vector<std::uint8_t> teams{0, 0, 1, 1}, team_indices{0, 1, 0, 1};
  for (std::size_t i = 0; i < roster.size(); ++i) {
    EXPECT_EQ(roster[i].peer, peer(std::uint8_t(i + 1)));
    EXPECT_EQ(roster[i].player_index, i);
    EXPECT_EQ(roster[i].team, teams[i]) << i;
    EXPECT_EQ(roster[i].team_index, team_indices[i]) << i;
  }
  EXPECT_EQ(roster[0].primary, 7);
  EXPECT_EQ(roster[0].reforges, 1u);
  EXPECT_EQ(roster[3].primary, 4);
  EXPECT_EQ(roster[3].special, 6);
  EXPECT_EQ(roster[3].reforges, 2u);

  // Nine players: the largest id gets no slot.
  std::vector<net::LobbyMember> crowd;
  // Ids 2 to 9 are eight members, and this peer makes nine. The sort comes before the cut, so
  // which player is left out depends on the ids and not on who arrived last.
  for (std::uint8_t id = 2; id <= 9; ++id) crowd.push_back(member(id, 1));
  const std::vector<net::RosterEntry> full =
      net::build_roster(peer(1), net::LobbyEntry{}, 1, 0, crowd);
  ASSERT_EQ(full.size(), 8u);
  for (const net::RosterEntry& e : full) EXPECT_NE(e.peer, peer(9));
}

// A usable duration wins over the mode's own length. NaN and negative values fall back to that
// length, 180 s for mode 0 and 300 s for mode 3.
TEST(MatchLength, DurationOptionElsePaintControlIsShorter) {
  EXPECT_EQ(net::online_match_length(std::nullopt, 0), 180.0f);
  EXPECT_EQ(net::online_match_length(std::nullopt, 3), 300.0f);
  EXPECT_EQ(net::online_match_length(20.0f, 0), 20.0f);
  // The host never starts a room's match that cannot end or ends at once.
  EXPECT_EQ(net::online_match_length(std::numeric_limits<float>::quiet_NaN(), 0), 180.0f);
  EXPECT_EQ(net::online_match_length(-10.0f, 3), 300.0f);
}

// The lobby, the slots and the event queues begin with leftovers of an earlier round, so a reset
// that start_match_from_roster skips shows up below.
TEST(RosterStart, TheRosterBecomesTheSlotsAndTheRoomStartsPlaying) {
  net::Lobby lobby;
  lobby.own_id = peer(2);
  lobby.voting = true;
  lobby.my_vote = 1;
  lobby.sent_vote = 1;
  lobby.end_sent = true;
  lobby.votes = {{peer(1), 1}};
  MatchSetup setup;
  setup.slots.resize(8);
  net::EventBus bus;
  bus.local.resize(3);
  bus.outgoing.resize(2);
  bus.outgoing_combat.resize(1);
  eng::NextState<AppState> next;
  // A row holds the peer, player index, team, team index, the three loadout values and the
  // reforges. The slot record keeps the same values but puts the reforges second, right after the
  // controller.
  const std::vector<net::RosterEntry> roster{{peer(1), 0, 0, 0, 3, 1, 2, 4},
                                             {peer(2), 1, 1, 0, 5, 6, 7, 0}};
  net::start_match_from_roster(lobby, setup, bus, next, peer(2), roster, 20.0f,
                               modes::GameMode::Hotspot);
  ASSERT_EQ(setup.slots.size(), 2u);
  EXPECT_EQ(setup.slots[0], (SlotRecord{Controller::remote(peer(1)), 4, 0, 0, 0, 3, 1, 2}));
  EXPECT_EQ(setup.slots[1], (SlotRecord{Controller::local(), 0, 1, 1, 0, 5, 6, 7}));
  EXPECT_EQ(setup.length, 20.0f);
  EXPECT_EQ(setup.mode, 3);
  EXPECT_TRUE(setup.online);
  EXPECT_EQ(lobby.chosen_mode, 3);
  EXPECT_FALSE(lobby.voting);
  // This flag must be cleared for each match: while it is set, due_match_sync sends no match end.
  EXPECT_FALSE(lobby.end_sent);
  EXPECT_EQ(lobby.my_vote, net::NO_MODE);
  EXPECT_EQ(lobby.sent_vote, net::NO_MODE);
  EXPECT_TRUE(lobby.votes.empty());
  EXPECT_TRUE(bus.local.empty() && bus.outgoing.empty() && bus.outgoing_combat.empty());
  EXPECT_EQ(next.pending, AppState::Match);

  // Rows past the item tables, from a faulty peer, select a row modulo the table.
  const std::vector<net::RosterEntry> faulty{{peer(1), 0, 0, 0, 45, 20, 255, 0}};
  net::start_match_from_roster(lobby, setup, bus, next, peer(2), faulty, 20.0f,
                               modes::GameMode::Hotspot);
  // The expected rows are computed from the table sizes, so the check still holds when a table
  // grows.
  EXPECT_EQ(setup.slots[0].primary, 45 % catalogue::PRIMARIES.size());
  EXPECT_EQ(setup.slots[0].secondary, 20 % catalogue::SECONDARIES.size());
  EXPECT_EQ(setup.slots[0].special, 255 % catalogue::SPECIALS.size());
}

}  // namespace
}  // namespace quillmere::testing
