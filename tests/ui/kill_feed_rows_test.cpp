// Kill-feed rows: newest five kept in push order.
#include "ui/kill_feed_rows.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::ui {
namespace {

// K0 is the oldest and falls out when the sixth row arrives, so K1 leads and V5 ends. The
// untouched 5.0 shows that pushing sets the full time.
TEST(PushKillFeed, SixRowsInOneFrameKeepTheLastFiveInPushOrder) {
  KillFeed feed;
  for (int i = 0; i < 6; ++i)
    push_kill_feed(feed, "K" + std::to_string(i), "V" + std::to_string(i), 3);
  ASSERT_EQ(feed.entries.size(), 5u);
  EXPECT_EQ(feed.entries.front().killer, "K1");
  EXPECT_EQ(feed.entries.back().victim, "V5");
  EXPECT_EQ(feed.entries.back().seconds_left, 5.0f);
  EXPECT_EQ(feed.entries.back().place, 3u);
}

}  // namespace
}  // namespace quillmere::ui
