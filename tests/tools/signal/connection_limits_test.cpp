// The connection caps in their order, the per-source shares, and the refusal log's one line per
// spell.
#include "signal/connection_limits.hpp"

#include <gtest/gtest.h>

namespace {

using quillmere::signal::address_share_key;
using quillmere::signal::ConnectionCaps;
using quillmere::signal::ConnectionCounts;
using quillmere::signal::Refusal;
using quillmere::signal::RefusalLog;
using quillmere::signal::RoomShares;

// Exercises the server's bookkeeping classes without any sockets. In ConnectionCounts and
// RoomShares, asking (check, fits) is apart from recording (opened, upgraded, closed, joined,
// left), so a caller asks first and records what it then does. RefusalLog turns repeated refusals
// into one line per spell, with settle called as a periodic tick that ends it. Addresses are plain
// string keys here, and address_share_key decides which hosts share one.
TEST(ConnectionCounts, EachCapRefusesAtItsLimitAndFreesWhenAConnectionCloses) {
  // In order: 4 connections, 3 handshakes, 2 connections per address, 2 handshakes per address.
  const ConnectionCaps caps{4, 3, 2, 2};
  ConnectionCounts counts;
  counts.opened("a");
  EXPECT_EQ(counts.check("a", caps), std::nullopt);
  counts.opened("a");
  // Two unfinished connections fill both of a's shares; the connection share is the one reported.
  EXPECT_EQ(counts.check("a", caps), Refusal::per_address);
  EXPECT_EQ(counts.check("b", caps), std::nullopt);
  counts.opened("b");
  EXPECT_EQ(counts.check("c", caps), Refusal::handshakes);
  counts.upgraded("a");  // an upgraded peer still counts as a connection
  counts.opened("c");
  // Four connections are open and three of them still shake hands, so two caps are reached; the
  // total is reported first.
  EXPECT_EQ(counts.check("d", caps), Refusal::connections);
  EXPECT_EQ(counts.busiest_address(), 2u);

  // The flag says whether the connection had upgraded: true leaves the handshake count alone,
  // false lowers it, so 3 becomes 2 over these two calls.
  counts.closed("a", true);
  counts.closed("c", false);
  EXPECT_EQ(counts.total(), 2u);
  EXPECT_EQ(counts.handshaking(), 2u);
  EXPECT_EQ(counts.check("a", caps), std::nullopt);
  EXPECT_EQ(counts.from("c"), 0u);
}

TEST(ConnectionCounts, OneSourceHoldsOnlyItsShareOfTheUpgrades) {
  const ConnectionCaps caps{100, 10, 5, 2};
  ConnectionCounts counts;
  counts.opened("a");
  counts.opened("a");
  // Two connections are under the share of five, so the handshake share is what refuses.
  EXPECT_EQ(counts.check("a", caps), Refusal::handshakes_per_address);
  EXPECT_EQ(counts.check("b", caps), std::nullopt);
  EXPECT_EQ(counts.busiest_handshaker(), 2u);
  // Upgraded connections leave the upgrade share free, up to the connection share.
  counts.upgraded("a");
  counts.upgraded("a");
  // Three more rounds take a from two connections to its share of five, with no handshake left
  // pending.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(counts.check("a", caps), std::nullopt);
    counts.opened("a");
    counts.upgraded("a");
  }
  EXPECT_EQ(counts.check("a", caps), Refusal::per_address);
  EXPECT_EQ(counts.handshaking_from("a"), 0u);
  EXPECT_EQ(counts.busiest_handshaker(), 0u);
}

TEST(AddressShareKey, IPv6CountsByItsSlash64AndMappedIPv4AsIPv4) {
  struct Case {
    const char* host;
    const char* key;
  };
  // An IPv6 key keeps the first four groups, with or without brackets in the input. Text that is
  // no address comes back unchanged.
  const Case cases[] = {
      {"127.0.0.2", "127.0.0.2"},
      {"[2001:db8:1:2:aaaa:bbbb:cccc:dddd]", "[2001:db8:1:2::]/64"},
      {"2001:db8:1:2::7", "[2001:db8:1:2::]/64"},
      {"[2001:db8:1:3::7]", "[2001:db8:1:3::]/64"},
      {"[::1]", "[::]/64"},
      {"[::ffff:10.1.2.3]", "10.1.2.3"},
      {"", ""},
      {"not an address", "not an address"},
  };
  for (const Case& c : cases) EXPECT_EQ(address_share_key(c.host), c.key) << c.host;
}

TEST(RoomShares, ASourceIsInAtMostItsShareOfRoomsAndAnyNumberOfPeersInEach) {
  RoomShares shares;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(shares.fits("a", "ONE", 2));
    shares.joined("a", "ONE");
  }
  ASSERT_TRUE(shares.fits("a", "TWO", 2));
  shares.joined("a", "TWO");
  EXPECT_FALSE(shares.fits("a", "THREE", 2));
  // A room the source is already in costs nothing more, even with its share used up.
  EXPECT_TRUE(shares.fits("a", "TWO", 2));
  EXPECT_TRUE(shares.fits("b", "THREE", 2));
  EXPECT_EQ(shares.busiest(), 2u);
  // A room counts until the source's last peer in it leaves.
  for (int i = 0; i < 7; ++i) shares.left("a", "ONE");
  // Eight joins less seven leaves still hold one place in ONE.
  EXPECT_FALSE(shares.fits("a", "THREE", 2));
  shares.left("a", "ONE");
  EXPECT_TRUE(shares.fits("a", "THREE", 2));
  EXPECT_EQ(shares.rooms_of("a"), 1u);
  shares.left("a", "TWO");
  shares.left("a", "TWO");  // more leaves than joins change nothing
  EXPECT_EQ(shares.rooms_of("a"), 0u);
  EXPECT_EQ(shares.busiest(), 0u);
}

TEST(RefusalLog, OneLinePerSpellThatEndsOnlyAfterAQuietTickWithTheConditionClear) {
  RefusalLog log;
  EXPECT_TRUE(log.refused(Refusal::connections));
  // The second argument is a number of refusals to add at once.
  EXPECT_FALSE(log.refused(Refusal::connections, 5));
  EXPECT_TRUE(log.refused(Refusal::rooms));                         // kinds are apart
  EXPECT_EQ(log.settle(Refusal::connections, true), std::nullopt);  // still at the cap
  EXPECT_FALSE(log.refused(Refusal::connections));
  EXPECT_EQ(log.settle(Refusal::connections, false), std::nullopt);  // refused since the last tick
  // The count takes in the refusal that was logged: 1 + 5 + 1 = 7. The one for rooms stays out of
  // it.
  EXPECT_EQ(log.settle(Refusal::connections, false), 7u);
  EXPECT_EQ(log.settle(Refusal::connections, false), std::nullopt);
  EXPECT_TRUE(log.refused(Refusal::connections));  // a new spell gets its line again
  EXPECT_EQ(log.settle(Refusal::handshakes, false), std::nullopt);
}

}  // namespace
