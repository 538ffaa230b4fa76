// Scheduled screenshots: which requests fall due when, and that each is
// taken once.
#include "app/screenshots.hpp"

#include <gtest/gtest.h>

namespace quillmere::app {
namespace {

LaunchOptions shots(std::vector<ShotRequest> list) {
  LaunchOptions o;
  o.shots = std::move(list);
  return o;
}

TEST(ScheduledShots, DueShotsLeaveInOrderAndTheRestStay) {
  // The request for 5.0 is listed first, so the test also shows that a waiting shot neither holds
  // back nor reorders the due ones behind it.
  LaunchOptions o = shots({{"late.png", 5.0f}, {"a.png", 0.0f}, {"b.png", 0.0f}, {"c.jpg", 1.0f}});
  const deathcam::DeathRecap none;
  EXPECT_EQ(take_due_shots(o, 0.0f, none), (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(take_due_shots(o, 0.5f, none), std::vector<std::string>{});
  // The due time is inclusive: a request for 1.0 leaves in the call made at exactly 1.0.
  EXPECT_EQ(take_due_shots(o, 1.0f, none), std::vector<std::string>{"c.jpg"});
  EXPECT_EQ(o.shots, (std::vector<ShotRequest>{{"late.png", 5.0f}}));
}

TEST(ScheduledShots, DeathShotOnceAfterTheLocalChampionIsDownLongEnough) {
  LaunchOptions o;
  o.shot_on_death = "down.png";
  deathcam::DeathRecap recap;
  recap.time_down = 5.0f;
  EXPECT_TRUE(take_due_shots(o, 10.0f, recap).empty());  // no recap shown
  // From here a recap is present, so time_down alone decides; the 5.0 above was not enough without
  // one.
  recap.recap = deathcam::Recap{"KO", ""};
  recap.time_down = 1.8f;
  EXPECT_TRUE(take_due_shots(o, 10.0f, recap).empty());  // not past 1.8 s yet
  recap.time_down = 1.81f;
  EXPECT_EQ(take_due_shots(o, 10.0f, recap), std::vector<std::string>{"down.png"});
  // Taking the death shot clears its request, which is why the same recap yields nothing in the
  // next call.
  EXPECT_FALSE(o.shot_on_death);
  EXPECT_TRUE(take_due_shots(o, 10.0f, recap).empty());
}

TEST(ScheduledShots, PathsAreHandedOnUnchanged) {
  LaunchOptions o = shots({{"", 0.0f}, {"dir/with space@x.png", 0.0f}});
  EXPECT_EQ(take_due_shots(o, 0.0f, {}), (std::vector<std::string>{"", "dir/with space@x.png"}));
}

}  // namespace
}  // namespace quillmere::app
