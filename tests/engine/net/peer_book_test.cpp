// The bookkeeping under both room sockets: connect only with every channel open, disconnect
// once, no packets of a gone peer, bounded queues, a sticky loss and the answer to a drop.
#include "eng/net/peer_book.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Drives one PeerBook by hand, with no sockets or threads, and checks what it reports at each
// step. Link events go in through add_link, channel_opened and link_closed, and packets through
// push_inbound; take_changes and take_inbound drain what has gathered. The order of those calls
// matters, because taking the changes is also what releases a new peer's packets. The last test
// covers answer_drop, a free function that decides from its arguments alone.
const eng::PeerId P = eng::peer_id_from_halves(7, 1);
// Differs from P only in the high half, 8 against 7, so P < Q; the mutual drop cases rely on that
// order.
const eng::PeerId Q = eng::peer_id_from_halves(8, 1);

eng::PeerBook two_channel_book(eng::InboundLimits limits = {}) {
  return eng::PeerBook({eng::RELIABLE_CHANNEL, eng::UNRELIABLE_CHANNEL}, limits);
}

TEST(PeerBook, ConnectedOnlyOnceEveryChannelIsOpenAndDisconnectedOnce) {
  auto book = two_channel_book();
  ASSERT_TRUE(book.add_link(P));
  book.channel_opened(P, 0);
  EXPECT_TRUE(book.take_changes().changes.empty());
  book.channel_opened(P, 1);
  // A repeated open of the same channel must not report the peer a second time.
  book.channel_opened(P, 1);
  auto changes = book.take_changes().changes;
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].state, eng::PeerState::Connected);
  EXPECT_EQ(book.connected_peers(), std::vector<eng::PeerId>{P});
  book.link_closed(P);
  book.link_closed(P);
  changes = book.take_changes().changes;
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].state, eng::PeerState::Disconnected);
  EXPECT_FALSE(book.add_link(P)) << "an id is never linked twice";
  // A link that ends before connecting reports nothing.
  book.add_link(Q);
  book.link_closed(Q);
  EXPECT_TRUE(book.take_changes().changes.empty());
}

TEST(PeerBook, PacketsWaitForTheConnectReportAndGoWithTheDisconnect) {
  auto book = two_channel_book();
  book.add_link(P);
  book.channel_opened(P, 0);
  book.channel_opened(P, 1);
  EXPECT_EQ(book.push_inbound(P, 0, {1}), eng::InboundResult::Queued);
  // The early take must also leave the packet in the queue, since the same packet is expected
  // after take_changes.
  EXPECT_TRUE(book.take_inbound(0).empty()) << "not yet reported connected";
  book.take_changes();
  EXPECT_EQ(book.take_inbound(0).size(), 1u);
  book.push_inbound(P, 0, {2});
  book.link_closed(P);
  // The packet goes as soon as the link closes, even though the Disconnected change has not been
  // taken yet.
  EXPECT_TRUE(book.take_inbound(0).empty());
  EXPECT_EQ(book.push_inbound(P, 0, {3}), eng::InboundResult::Dropped);
}

TEST(PeerBook, FullQueuesDropUnreliableAndOverflowReliable) {
  // Two payloads of 60 come to 120, below 200, yet the second is refused, so more than payload
  // bytes counts against the limit. The first reliable packet still fits after the unreliable one,
  // so the channels do not share one allowance.
  auto book = two_channel_book({200, 200});
  book.add_link(P);
  book.channel_opened(P, 0);
  book.channel_opened(P, 1);
  std::vector<std::uint8_t> packet(60);
  EXPECT_EQ(book.push_inbound(P, 1, packet), eng::InboundResult::Queued);
  EXPECT_EQ(book.push_inbound(P, 1, packet), eng::InboundResult::Dropped);
  EXPECT_EQ(book.push_inbound(P, 0, packet), eng::InboundResult::Queued);
  EXPECT_EQ(book.push_inbound(P, 0, packet), eng::InboundResult::ReliableOverflow);
}

TEST(PeerBook, SignallingAndRoomLossAreStickyAndEndEveryLink) {
  for (const bool dropped : {false, true}) {
    auto book = two_channel_book();
    book.add_link(P);
    book.channel_opened(P, 0);
    book.channel_opened(P, 1);
    // Takes the Connected change out first, so the empty list expected below speaks for the loss
    // alone.
    book.take_changes();
    if (dropped) {
      book.room_lost();
    } else {
      book.signalling_lost();
    }
    for (int poll = 0; poll < 2; ++poll) {
      auto changes = book.take_changes();
      EXPECT_TRUE(changes.signalling_lost);
      EXPECT_EQ(changes.room_lost, dropped);
      // Losing the room yields no Disconnected change per peer; the flags are the whole report.
      EXPECT_TRUE(changes.changes.empty());
    }
    EXPECT_TRUE(book.connected_peers().empty());
    EXPECT_FALSE(book.add_link(Q));
  }
}

// P < Q. A dropped peer that had the link connected leaves; when both ends dropped it, exactly
// one of them (the larger id) does; a link that never connected is only closed.
TEST(PeerBook, APeerDroppedByAnotherLeavesTheRoomAndOnlyTheLargerIdOfAMutualDrop) {
  struct Case {
    const char* name;
    std::optional<eng::PeerId> own;
    eng::PeerId from;
    bool dropped_it_too;
    bool was_connected;
    bool believable;
    eng::DropAnswer answer;
  };
  // In the mutual rows believable is false and the larger id still leaves, so that flag only
  // weighs when the drop is one-sided.
  const Case cases[] = {
      {"dropped while linked", P, Q, false, true, true, eng::DropAnswer::LeaveRoom},
      {"dropped while linked, not believable", P, Q, false, true, false,
       eng::DropAnswer::CloseLink},
      {"never connected", P, Q, false, false, true, eng::DropAnswer::CloseLink},
      {"mutual, smaller id stays", P, Q, true, true, false, eng::DropAnswer::Ignore},
      {"mutual, larger id leaves", Q, P, true, true, false, eng::DropAnswer::LeaveRoom},
      {"mutual, own id unknown", std::nullopt, P, true, true, true, eng::DropAnswer::Ignore},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::answer_drop(c.own, c.from, c.dropped_it_too, c.was_connected, c.believable),
              c.answer)
        << c.name;
  }
}

}  // namespace
