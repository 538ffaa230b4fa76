// The host's state and match end applied to a peer's mode state and clock, bad values refused.
#include "modes/host_state.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quillmere::modes {
namespace {

// Starts with non-zero scores and an owned first zone, so that a value wrongly overwritten, or
// wrongly left alone, shows in the checks.
modes::ModeState outposts() {
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Outposts, 4, nullptr);
  state.scores = {10.0f, 20.0f};
  state.zones[0].progress = -0.5f;
  state.zones[0].owner = 0;
  return state;
}

TEST(ApplyHostState, ScoresOnlyRiseAndANaNLeavesOurs) {
  modes::ModeState state = outposts();
  sim::MatchClock clock;
  // Team 0 rises from 10 to 12, while the host's 5 is below our 20 and is ignored.
  apply_host_state(state, clock, HostState{{12.0f, 5.0f}, {}, 0.0f});
  EXPECT_EQ(state.scores, (std::array<float, 2>{12.0f, 20.0f}));
  // Each team is judged by itself: the NaN leaves 12 standing and 25 is still taken for the other
  // team.
  apply_host_state(state, clock, HostState{{NAN, 25.0f}, {}, 0.0f});
  EXPECT_EQ(state.scores, (std::array<float, 2>{12.0f, 25.0f}));
}

TEST(ApplyHostState, ZonesBothListsHaveTakeTheHostsProgressAndOwner) {
  modes::ModeState state = outposts();
  sim::MatchClock clock;
  HostState host;
  host.zones = {{0.3f, std::nullopt}, {1.0f, 1}, {-1.0f, 0}, {0.5f, 1}};  // one zone more than ours
  apply_host_state(state, clock, host);
  // The host's fourth zone is dropped, not appended.
  EXPECT_EQ(state.zones.size(), 3u);
  EXPECT_FLOAT_EQ(state.zones[0].progress, 0.3f);
  // An absent owner is a value too: it clears the owner that zone 0 had.
  EXPECT_FALSE(state.zones[0].owner);
  EXPECT_EQ(state.zones[1].owner, 1);
  EXPECT_EQ(state.zones[2].owner, 0);
}

TEST(ApplyHostState, RefusesOwnersPastTheTwoTeamsAndNonFiniteValues) {
  const struct {
    HostZone zone;
    const char* what;
  } cases[] = {{{1.0f, 2}, "owner 2"},
               {{1.0f, 255}, "owner 255"},
               {{NAN, 1}, "NaN progress"},
               {{INFINITY, std::nullopt}, "infinite progress"}};
  for (const auto& c : cases) {
    modes::ModeState state = outposts();
    sim::MatchClock clock;
    apply_host_state(state, clock, HostState{{0.0f, 0.0f}, {c.zone}, 0.0f});
    // A zone is taken whole or not at all. With owner 2 the progress of 1.0 is valid yet must not
    // be stored, and with a NaN progress the valid owner 1 is refused.
    EXPECT_FLOAT_EQ(state.zones[0].progress, -0.5f) << c.what;
    EXPECT_EQ(state.zones[0].owner, 0) << c.what;
  }
}

TEST(ApplyHostState, OnlyAFollowersClockTakesTheHostsFiniteTime) {
  const struct {
    bool follower;
    float host_elapsed;
    float elapsed;
  } cases[] = {
      {true, 42.0f, 42.0f}, {false, 42.0f, 7.0f}, {true, NAN, 7.0f}, {true, -INFINITY, 7.0f}};
  // Our clock starts at 7, so a result of 7 means the host's time was refused, either because this
  // clock is no follower or because the time is not finite.
  for (const auto& c : cases) {
    modes::ModeState state = outposts();
    sim::MatchClock clock;
    clock.elapsed = 7.0f;
    clock.follower = c.follower;
    apply_host_state(state, clock, HostState{{0.0f, 0.0f}, {}, c.host_elapsed});
    EXPECT_EQ(clock.elapsed, c.elapsed);
  }
}

TEST(ApplyHostMatchEnd, TheHostsScoresStandAndPlayEnds) {
  modes::ModeState state = outposts();
  sim::MatchClock clock;
  // Team 0 drops from 10 to 3 here, so the final scores do not follow the rise-only rule of
  // apply_host_state.
  apply_host_match_end(state, clock, {3.0f, 150.0f});
  EXPECT_EQ(state.scores, (std::array<float, 2>{3.0f, 150.0f}));
  EXPECT_TRUE(clock.force_end);
}

}  // namespace
}  // namespace quillmere::modes
