// Idle matches run headless to the end in every mode, the same way for the same seed.
#include "support/match_runner.hpp"

#include <gtest/gtest.h>

#include "support/every_mode.hpp"

namespace quillmere::testing {
namespace {

constexpr float IDLE_LENGTH = 20.0f;
// Countdown, play and the finish hold at 60 frames per second, with a frame of slack.
constexpr int EXPECTED_FRAMES = (3 + 20 + 3) * 60;

class IdleMatch : public ::testing::TestWithParam<modes::GameMode> {};

TEST_P(IdleMatch, RunsToOverAndRepeatsWithTheSameSeed) {
  std::uint64_t hashes[2] = {0, 0};
  for (std::uint64_t& hash : hashes) {
    MatchRunner runner(practice_setup(GetParam(), IDLE_LENGTH));
    const int frames = runner.play_to_over(EXPECTED_FRAMES + 120);
    ASSERT_GT(frames, 0) << "never reached Over";
    EXPECT_NEAR(frames, EXPECTED_FRAMES, 3);
    EXPECT_EQ(runner.resource<sim::MatchClock>().elapsed, IDLE_LENGTH);
    EXPECT_EQ(runner.champions().size(), 8u);
    EXPECT_EQ(runner.resource<modes::ModeState>().mode, GetParam());
    hash = runner.state_hash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, IdleMatch, ::testing::ValuesIn(EVERY_MODE), mode_case_name);

}  // namespace
}  // namespace quillmere::testing
