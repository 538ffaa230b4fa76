// The connection caps in their order, and the refusal log's one line per spell.
#include "signal/connection_limits.hpp"

#include <gtest/gtest.h>

namespace {

using quillmere::signal::ConnectionCaps;
using quillmere::signal::ConnectionCounts;
using quillmere::signal::Refusal;
using quillmere::signal::RefusalLog;

TEST(ConnectionCounts, EachCapRefusesAtItsLimitAndFreesWhenAConnectionCloses) {
  const ConnectionCaps caps{4, 3, 2};
  ConnectionCounts counts;
  counts.opened("a");
  EXPECT_EQ(counts.check("a", caps), std::nullopt);
  counts.opened("a");
  EXPECT_EQ(counts.check("a", caps), Refusal::per_address);
  EXPECT_EQ(counts.check("b", caps), std::nullopt);
  counts.opened("b");
  EXPECT_EQ(counts.check("c", caps), Refusal::handshakes);
  counts.upgraded();  // an upgraded peer still counts as a connection
  counts.opened("c");
  EXPECT_EQ(counts.check("d", caps), Refusal::connections);
  EXPECT_EQ(counts.busiest_address(), 2u);

  counts.closed("a", true);
  counts.closed("c", false);
  EXPECT_EQ(counts.total(), 2u);
  EXPECT_EQ(counts.handshaking(), 2u);
  EXPECT_EQ(counts.check("a", caps), std::nullopt);
  EXPECT_EQ(counts.from("c"), 0u);
}

TEST(RefusalLog, OneLinePerSpellThatEndsOnlyAfterAQuietTickWithTheConditionClear) {
  RefusalLog log;
  EXPECT_TRUE(log.refused(Refusal::connections));
  EXPECT_FALSE(log.refused(Refusal::connections, 5));
  EXPECT_TRUE(log.refused(Refusal::rooms));                         // kinds are apart
  EXPECT_EQ(log.settle(Refusal::connections, true), std::nullopt);  // still at the cap
  EXPECT_FALSE(log.refused(Refusal::connections));
  EXPECT_EQ(log.settle(Refusal::connections, false), std::nullopt);  // refused since the last tick
  EXPECT_EQ(log.settle(Refusal::connections, false), 7u);
  EXPECT_EQ(log.settle(Refusal::connections, false), std::nullopt);
  EXPECT_TRUE(log.refused(Refusal::connections));  // a new spell gets its line again
  EXPECT_EQ(log.settle(Refusal::handshakes, false), std::nullopt);
}

}  // namespace
