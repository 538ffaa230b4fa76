// The kill feed and banner as the HUD ages and shows them: rows and banner count down by the
// frame time and go when they run out; the banner line and the feed text follow.
#include "ui/kill_feed_display.hpp"

#include <gtest/gtest.h>

#include "support/hud_world.hpp"
#include "ui/banner.hpp"
#include "ui/kill_feed_rows.hpp"

namespace quillmere::ui {
namespace {

using testing::HudWorld;

constexpr float FRAME_60 = 1.0f / 60.0f;

// Many small subtractions of a rounded 1/60 add up to the five seconds, so this pins the exact
// frame on which a row goes, despite the rounding.
TEST(AgeKillFeed, ARowOfFiveSecondsGoesAfter300FramesAt60PerSecond) {
  KillFeed feed;
  push_kill_feed(feed, "A", "B", 1);
  for (int frame = 1; frame < 300; ++frame) age_kill_feed(feed, FRAME_60);
  ASSERT_EQ(feed.entries.size(), 1u) << "still there after 299 frames";
  age_kill_feed(feed, FRAME_60);
  EXPECT_TRUE(feed.entries.empty());
}

TEST(AgeKillFeed, ExpiredRowsGoAndTheOthersKeepTheirOrder) {
  KillFeed feed;
  // The fields are killer, victim, seconds left and place. Ageing by 0.2 s leaves 0.3, -0.1 and
  // 1.8, so only the middle row goes and the third moves up to index 1.
  feed.entries = {{"A", "B", 0.5f, 1}, {"C", "D", 0.1f, 2}, {"E", "F", 2.0f, 3}};
  age_kill_feed(feed, 0.2f);
  ASSERT_EQ(feed.entries.size(), 2u);
  EXPECT_EQ(feed.entries[0].killer, "A");
  EXPECT_FLOAT_EQ(feed.entries[0].seconds_left, 0.3f);
  EXPECT_EQ(feed.entries[1].killer, "E");
}

TEST(AgeKillFeed, ABannerOfNoTimeGoesOnTheNextRefreshAndARowAtExactlyZeroGoesToo) {
  KillFeed feed;
  set_banner(feed, "GONE", glm::vec4(1.0f), 0.0f);
  feed.entries = {{"A", "B", 0.25f, 1}};
  // A refresh of no time still removes what has already run out, while the row with 0.25 s left
  // stays.
  age_kill_feed(feed, 0.0f);
  EXPECT_FALSE(feed.banner);
  EXPECT_EQ(feed.entries.size(), 1u);
  // 0.25 is exact in binary, so the row lands on exactly zero. This fixes the limit as inclusive:
  // a row at zero is gone.
  age_kill_feed(feed, 0.25f);
  EXPECT_TRUE(feed.entries.empty());
}

TEST(FeedText, RowsOldestFirstWithTheirPlacesAndNoTrailingBreak) {
  KillFeed feed;
  EXPECT_EQ(feed_text(feed), "") << "no rows: empty, not a blank line";
  push_kill_feed(feed, "Champion 1", "Champion 6", 1);
  push_kill_feed(feed, "Champion 5", "Champion 2", 16);
  EXPECT_EQ(feed_text(feed),
            "Champion 1 KO'd Champion 6  -  Mid\n"
            "Champion 5 KO'd Champion 2  -  West Base");
}

TEST(FeedTextDeathTest, ARowOutsideThePlacesStopsTheProgram) {
  KillFeed feed;
  // The row is written straight into the entries with place 22, which has no name. feed_text has
  // to stop with a message rather than read past its names.
  feed.entries = {{"A", "B", 5.0f, 22}};
  EXPECT_DEATH(feed_text(feed), "names no place");
}

TEST(HudKillFeed, TheBannerLineShowsTheBannerInItsColourUntilItRunsOut) {
  HudWorld w;
  const glm::vec4 gold{1.0f, 0.86f, 0.3f, 1.0f};
  set_banner(w.resource<KillFeed>(), "CORE HARVESTED", gold, 1.6f);
  w.step(0.5f);
  // The same line entity serves every banner, so the colour checks below can keep using it.
  const eng::Entity line = w.single<HudBanner>();
  EXPECT_EQ(w.text<HudBanner>(), "CORE HARVESTED");
  EXPECT_EQ(w.world().get<eng::TextColor>(line)->color, eng::Color::srgb(1.0f, 0.86f, 0.3f));
  EXPECT_FLOAT_EQ(w.resource<KillFeed>().banner->seconds_left, 1.1f);

  // A new banner replaces it at once, text, colour and time.
  set_banner(w.resource<KillFeed>(), "HOTSPOT MOVED", glm::vec4(0.6f, 0.85f, 1.0f, 1.0f), 2.2f);
  w.step(0.2f);
  EXPECT_EQ(w.text<HudBanner>(), "HOTSPOT MOVED");
  EXPECT_EQ(w.world().get<eng::TextColor>(line)->color, eng::Color::srgb(0.6f, 0.85f, 1.0f));
  EXPECT_FLOAT_EQ(w.resource<KillFeed>().banner->seconds_left, 2.0f);

  // This uses up the 2.0 s that were left. The line is then emptied and its colour goes back to
  // white, so no old tint stays behind.
  w.step(2.0f);
  EXPECT_FALSE(w.resource<KillFeed>().banner);
  EXPECT_EQ(w.text<HudBanner>(), "");
  EXPECT_EQ(w.world().get<eng::TextColor>(line)->color, eng::WHITE);
}

// The first row has 2 s left when the second is pushed. One second later they have 1 s and 4 s,
// then 0 s and 3 s, so the first goes, and the last 4 s clear the second.
TEST(HudKillFeed, TheFeedLineFollowsTheRowsAsTheyAge) {
  HudWorld w;
  KillFeed& feed = w.resource<KillFeed>();
  push_kill_feed(feed, "Champion 1", "Champion 6", 1);
  w.step(3.0f);
  push_kill_feed(w.resource<KillFeed>(), "Champion 7", "Champion 3", 0);
  w.step(1.0f);
  EXPECT_EQ(w.text<HudFeed>(),
            "Champion 1 KO'd Champion 6  -  Mid\n"
            "Champion 7 KO'd Champion 3  -  Underpass");
  w.step(1.0f);
  EXPECT_EQ(w.text<HudFeed>(), "Champion 7 KO'd Champion 3  -  Underpass");
  w.step(4.0f);
  EXPECT_EQ(w.text<HudFeed>(), "");
}

}  // namespace
}  // namespace quillmere::ui
