// The peer order and the host it elects, and which room operation writes which lobby field.
#include "net/room_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/peer_order.hpp"

namespace quillmere::testing {
namespace {

PeerId peer(std::uint8_t first, std::uint8_t fill, std::uint8_t last) {
  PeerId id;
  // The fill comes first, since it covers the whole array and would overwrite the first and last
  // bytes if it ran after them.
  id.bytes.fill(fill);
  id.bytes.front() = first;
  id.bytes.back() = last;
  return id;
}

TEST(PeerOrder, IdsOrderAsTheirBigEndianNumbers) {
  struct Pair {
    PeerId smaller;
    PeerId larger;
  };
  // The last pair checks a byte in the middle: 0xFF in the last place is still smaller than a 1
  // further forward. Reading the bytes from the other end would turn this pair round.
  const std::vector<Pair> pairs{
      {peer(0, 0, 1), peer(0, 0, 2)},              // only the last byte differs
      {peer(0x01, 0xFF, 0xFF), peer(0x02, 0, 0)},  // the first byte decides over the rest
      {peer(0x7F, 0xFF, 0xFF), peer(0x80, 0, 0)},
      {peer(0, 0, 0xFF), peer(0, 1, 0)},
  };
  for (const Pair& p : pairs) {
    EXPECT_LT(p.smaller, p.larger);
    // The comparison of ids and that of their numbers must agree, or peers could elect different
    // hosts. The round trip below shows that the conversion loses no byte.
    EXPECT_LT(net::peer_number(p.smaller), net::peer_number(p.larger));
    EXPECT_EQ(net::peer_from_number(net::peer_number(p.larger)), p.larger);
  }
  EXPECT_EQ(net::peer_number(peer(0, 0, 1)), 1u);
  // An id of all 0xFF bytes gives the largest 128-bit number, so each bit of the number is filled
  // from the id.
  EXPECT_EQ(net::peer_number(peer(0xFF, 0xFF, 0xFF)), ~eng::codec::u128{0});
}

TEST(PeerOrder, TheSmallestKnownIdHosts) {
  net::Lobby lobby;
  EXPECT_FALSE(net::is_host(lobby));  // own id not known yet, even alone
  lobby.members.push_back({peer(0, 0, 9)});
  EXPECT_FALSE(net::is_host(lobby));
  lobby.members.clear();
  lobby.own_id = peer(0, 0, 5);
  EXPECT_TRUE(net::is_host(lobby));  // alone
  lobby.members.push_back({peer(0, 0, 9)});
  EXPECT_TRUE(net::is_host(lobby));
  // The smaller id is added last and still takes the host role from 5, so the election does not
  // depend on the order of the list.
  lobby.members.push_back({peer(0, 0, 4)});
  EXPECT_FALSE(net::is_host(lobby));
}

// A lobby with every field away from its default.
net::Lobby lobby_in_use() {
  // The tests call this twice, run the operation on one copy and edit the other by hand. Comparing
  // whole lobbies then catches a field that was changed without need, which works only while no
  // field here equals its default.
  net::Lobby lobby;
  lobby.own_id = peer(0, 0, 5);
  // The ids 9 and 7 are not in rising order, so an operation that sorted the members would be
  // noticed.
  lobby.members = {{peer(0, 0, 9), 12, 1, 3, 1, 2}, {peer(0, 0, 7), 30, 0, 4, 5, 6}};
  lobby.room = "ABCD";
  lobby.votes = {{peer(0, 0, 9), 3}};
  lobby.error = "Lost connection to the signaling service";
  lobby.local_entry = net::LobbyEntry{1, 2, 3};
  lobby.sent_entry = net::LobbyEntry{1, 2, 3};
  lobby.level = 14;
  lobby.reforges = 2;
  lobby.snapshot_timer = 0.02f;
  lobby.host_timer = 0.3f;
  lobby.vote_timer = 11.0f;
  lobby.match_count = 3;
  lobby.end_sent = true;
  lobby.voting = true;
  lobby.chosen_mode = 2;
  lobby.sent_mode = 2;
  lobby.my_vote = 4;
  lobby.sent_vote = 4;
  return lobby;
}

TEST(RoomState, JoinClearsTheConnectionAndKeepsTheVotingState) {
  net::Lobby lobby = lobby_in_use();
  net::lobby_join(lobby, "WXYZ");
  net::Lobby expected = lobby_in_use();
  expected.room = "WXYZ";
  expected.own_id.reset();
  expected.members.clear();
  expected.error.reset();
  // Forgetting the sent entry makes the poll announce the loadout again, since the peers of the
  // new room have not seen it.
  expected.sent_entry.reset();
  EXPECT_EQ(lobby, expected);
}

TEST(RoomState, LeaveClearsTheRoomAndItsVotesAndKeepsTheEntryAndError) {
  net::Lobby lobby = lobby_in_use();
  net::lobby_leave(lobby);
  net::Lobby expected = lobby_in_use();
  expected.own_id.reset();
  expected.members.clear();
  expected.room.clear();
  expected.votes.clear();
  expected.voting = false;
  // Both the vote and the record of what was sent are cleared. If just one were, the two would
  // differ and look like a vote still to be sent.
  expected.my_vote = net::NO_MODE;
  expected.sent_vote = net::NO_MODE;
  expected.match_count = 0;
  EXPECT_EQ(lobby, expected);

  // A vote cast before leaving is gone after joining again.
  net::lobby_join(lobby, "ABCD");
  // A join alone keeps the voting state, so it is the leave before it that must have cleared this.
  EXPECT_EQ(lobby.my_vote, net::NO_MODE);
  EXPECT_FALSE(lobby.voting);
}

TEST(RoomState, MatchStartTakesTheModeAndEndsTheVote) {
  net::Lobby lobby = lobby_in_use();
  net::lobby_match_started(lobby, modes::GameMode::Harvest);
  net::Lobby expected = lobby_in_use();
  // The lobby stores the mode as its number, and 4 is Harvest.
  expected.chosen_mode = 4;
  expected.end_sent = false;
  expected.voting = false;
  expected.my_vote = net::NO_MODE;
  expected.sent_vote = net::NO_MODE;
  // The old votes go with the start, so they cannot count in the next vote. The match count is not
  // touched and stays at 3.
  expected.votes.clear();
  EXPECT_EQ(lobby, expected);
}

TEST(RoomState, MembersUpdateInPlaceAndKeepTheirOrder) {
  net::Lobby lobby = lobby_in_use();
  // The message lists the entry before the last two numbers, while the member stores those two
  // first: {7, 8, 9, 13, 2} becomes 13, 2, 7, 8, 9. A mix-up of the two orders would compile and
  // show only here.
  net::lobby_member_announced(lobby, peer(0, 0, 9), net::LobbyInfo{7, 8, 9, 13, 2});
  net::lobby_member_announced(lobby, peer(0, 0, 1), net::LobbyInfo{0, 0, 0, 1, 0});
  const std::vector<net::LobbyMember> announced{{peer(0, 0, 9), 13, 2, 7, 8, 9},
                                                {peer(0, 0, 7), 30, 0, 4, 5, 6},
                                                {peer(0, 0, 1), 1, 0, 0, 0, 0}};
  // Peer 9 keeps its first place after the update, and peer 1 goes to the end although its id is
  // the smallest.
  EXPECT_EQ(lobby.members, announced);

  net::lobby_member_left(lobby, peer(0, 0, 9));
  net::lobby_member_left(lobby, peer(0, 0, 3));  // never announced: nothing changes
  const std::vector<net::LobbyMember> left{announced[1], announced[2]};
  EXPECT_EQ(lobby.members, left);
  EXPECT_EQ(lobby.votes.size(), 1u);  // the dropped peer's vote stays; the tally skips it
}

TEST(RoomState, ASecondVoteReplacesTheFirst) {
  net::Lobby lobby = lobby_in_use();
  net::lobby_vote_received(lobby, peer(0, 0, 7), modes::GameMode::Knockout);
  net::lobby_vote_received(lobby, peer(0, 0, 9), modes::GameMode::PaintControl);
  // Peer 9 held the only vote at the start, for mode 3. It now stands after 7 with mode 0, so the
  // old vote was removed and not overwritten where it stood.
  const std::vector<net::LobbyVote> votes{{peer(0, 0, 7), 1}, {peer(0, 0, 9), 0}};
  EXPECT_EQ(lobby.votes, votes);
}

TEST(RoomState, SignallingLossKeepsTheFirstErrorAndEmptiesTheMembers) {
  net::Lobby lobby = lobby_in_use();
  lobby.error.reset();
  net::lobby_signalling_lost(lobby);
  EXPECT_EQ(lobby.error, "Lost connection to the signaling service");
  EXPECT_TRUE(lobby.members.empty());

  // An error that is already set says what went wrong first, so the loss of signalling must not
  // replace it.
  lobby.error = "earlier";
  net::lobby_signalling_lost(lobby);
  EXPECT_EQ(lobby.error, "earlier");
}

TEST(RoomState, ANewPeerMakesTheHostAnnounceTheModeAgain) {
  net::Lobby lobby = lobby_in_use();
  net::lobby_peer_connected(lobby);
  // The host announces when the chosen mode differs from the sent one. Resetting the sent mode
  // makes 2 differ again, so the newcomer learns it without any change to the choice.
  EXPECT_EQ(lobby.sent_mode, net::NO_MODE);
  EXPECT_EQ(lobby.chosen_mode, 2);
}

}  // namespace
}  // namespace quillmere::testing
