// Match clock phases at 1/60 s frames, the follower's grace, force-end and long frames.
#include "sim/match_clock.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "eng/app/app.hpp"
#include "eng/app/time_plugin.hpp"

namespace quillmere::sim {
namespace {

// Steps match clocks by hand through countdown, playing, finished and over, mostly in frames of
// this length. Each test starts from match_start_clock and changes a single condition, such as the
// follower flag, a forced end or an overlong step. The last test runs the clock as a system in an
// app to see which time it uses.
constexpr float FRAME = 1.0f / 60.0f;

// Frames stepped until the clock reaches the phase; -1 when it never does within the limit.
int frames_until(MatchClock& clock, MatchPhase phase, int limit) {
  for (int frame = 1; frame <= limit; ++frame) {
    step_match_clock(clock, FRAME);
    if (clock.phase == phase) return frame;
  }
  return -1;
}

TEST(MatchClock, PhasesOfA180SecondMatchAtSixtyFramesPerSecond) {
  MatchClock clock = match_start_clock(180.0f);
  EXPECT_EQ(clock.phase, MatchPhase::Countdown);
  EXPECT_EQ(clock.countdown, 3.0f);

  const int to_play = frames_until(clock, MatchPhase::Playing, 1000);
  // Three seconds at 60 frames a second make 180 frames, give or take one for rounding in the
  // repeated subtraction.
  EXPECT_NEAR(to_play, 180, 1);
  EXPECT_LE(clock.countdown, 0.0f);
  // The countdown is not clamped, so it may end below zero by less than one frame.
  EXPECT_GT(clock.countdown, -FRAME);
  EXPECT_EQ(clock.elapsed, 0.0f);

  float before = 0.0f;
  int frames = 0;
  // The frame limit ends the loop if the clock never finishes.
  while (clock.phase == MatchPhase::Playing && frames < 20000) {
    before = clock.elapsed;
    step_match_clock(clock, FRAME);
    ++frames;
  }
  EXPECT_EQ(clock.phase, MatchPhase::Finished);
  EXPECT_LT(before, 180.0f);  // finished in the frame that first reached the length
  EXPECT_EQ(clock.elapsed, 180.0f);
  EXPECT_EQ(clock.hold, 3.0f);
  EXPECT_NEAR(frames, 10800, 2);

  const int to_over = frames_until(clock, MatchPhase::Over, 1000);
  EXPECT_NEAR(to_over, 180, 1);
  const MatchClock over = clock;
  // Over is the last phase: even a step of 5 s leaves both times alone.
  step_match_clock(clock, 5.0f);
  EXPECT_EQ(clock.hold, over.hold);
  EXPECT_EQ(clock.elapsed, over.elapsed);
}

TEST(MatchClock, AFollowerRunsTwoSecondsPastTheLengthAndShowsTheLength) {
  MatchClock clock = match_start_clock(180.0f);
  clock.follower = true;
  ASSERT_GT(frames_until(clock, MatchPhase::Playing, 1000), 0);
  float before = 0.0f;
  while (clock.phase == MatchPhase::Playing) {
    before = clock.elapsed;
    step_match_clock(clock, FRAME);
  }
  // The last step crossed 182, allowing a little for rounding. The extra two seconds are then cut
  // off the elapsed time.
  EXPECT_GE(before + FRAME, 182.0f - 1e-3f);
  EXPECT_LT(before, 182.0f);
  EXPECT_EQ(clock.elapsed, 180.0f);
}

TEST(MatchClock, ForceEndDuringTheCountdownActsAtTheFirstPlayingStep) {
  MatchClock clock = match_start_clock(180.0f);
  clock.force_end = true;
  step_match_clock(clock, FRAME);
  EXPECT_EQ(clock.phase, MatchPhase::Countdown);
  ASSERT_GT(frames_until(clock, MatchPhase::Playing, 1000), 0);
  step_match_clock(clock, FRAME);
  EXPECT_EQ(clock.phase, MatchPhase::Finished);
  // A forced end keeps the time really played. Elapsed time is cut down to the length but not
  // raised to it.
  EXPECT_FLOAT_EQ(clock.elapsed, FRAME);
}

TEST(MatchClock, ALongFrameDoesNotCarryItsRestIntoPlayingTime) {
  MatchClock clock = match_start_clock(10.0f);
  step_match_clock(clock, 5.0f);
  EXPECT_EQ(clock.phase, MatchPhase::Playing);
  EXPECT_EQ(clock.elapsed, 0.0f);
  // 3 - 5 = -2: the extra two seconds stay in the countdown and are not added to the elapsed time.
  EXPECT_EQ(clock.countdown, -2.0f);
  step_match_clock(clock, 50.0f);
  EXPECT_EQ(clock.phase, MatchPhase::Finished);
  EXPECT_EQ(clock.elapsed, 10.0f);
}

TEST(MatchClock, ANanLengthLeavesTheElapsedTimeAsItIs) {
  MatchClock clock = match_start_clock(std::nanf(""));
  clock.phase = MatchPhase::Playing;
  // No comparison with NaN is true, so the length can't end this match and the forced end has to.
  // The elapsed time must come out as 0.5, not NaN.
  clock.force_end = true;
  step_match_clock(clock, 0.5f);
  EXPECT_EQ(clock.phase, MatchPhase::Finished);
  EXPECT_EQ(clock.elapsed, 0.5f);
}

TEST(TickMatchClock, StepsWithRealTimeNotTheScaledGameTime) {
  eng::App app;
  app.add_plugin(eng::TimePlugin{});
  app.insert_resource(eng::TimeUpdateStrategy::manual(0.1));
  app.insert_resource(match_start_clock(60.0f));
  app.add_systems(eng::Update, eng::system(tick_match_clock, "tick_match_clock"));
  app.world().resource_mut<eng::Time>()->relative_speed = 0.5;
  app.update();
  app.update();
  const MatchClock* clock = app.world().resource<MatchClock>();
  // Two updates of 0.1 s leave 2.8, where game time at half speed would leave 2.9.
  EXPECT_NEAR(clock->countdown, 3.0f - 2 * 0.1f, 1e-5f);
}

}  // namespace
}  // namespace quillmere::sim
