// The local player's own cues: the thresholds at their edges, the order of one frame's pushes,
// the countdown beeps on the real clock, and what is remembered without a local champion.
#include "audio/local_cues.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/sound_runner.hpp"

namespace quillmere::audio {
namespace {

using Cues = std::vector<SoundCue>;

// Entering Playing can sound a cue of its own. Tests that count cues therefore feed this clock
// once and drop the result, or set last_phase to Playing first.
sim::MatchClock playing_clock() {
  sim::MatchClock clock;
  clock.phase = sim::MatchPhase::Playing;
  return clock;
}

// Two frames of the local champion: `before`, then `after`; the cues of the second frame.
struct ChampionCase {
  std::string name;
  // Plain function pointers suffice because the lambdas capture nothing. `after` edits the same
  // champion that `before` prepared, so fields it leaves alone count as unchanged.
  void (*before)(sim::Champion&);
  void (*after)(sim::Champion&);
  Cues expected;
};

TEST(LocalCues, ChampionThresholdsAtTheirEdges) {
  // The pairs sit on either side of each limit. A loss of exactly 5 health is silent and 5.1 is
  // heard; ink sounds on crossing below 15, not while it stays below; a jump needs more than 4 m/s
  // upwards on leaving the ground.
  const ChampionCase cases[] = {
      {"health 100 to 95",
       [](sim::Champion& c) { c.health = 100.0f; },
       [](sim::Champion& c) { c.health = 95.0f; },
       {}},
      {"health 100 to 94.9",
       [](sim::Champion& c) { c.health = 100.0f; },
       [](sim::Champion& c) { c.health = 94.9f; },
       {SoundCue::Hurt}},
      {"ink 15 to 14.9",
       [](sim::Champion& c) { c.ink = 15.0f; },
       [](sim::Champion& c) { c.ink = 14.9f; },
       {SoundCue::LowInk}},
      {"ink 14.9 to 10",
       [](sim::Champion& c) { c.ink = 14.9f; },
       [](sim::Champion& c) { c.ink = 10.0f; },
       {}},
      {"leaves the ground at 4 m/s",
       [](sim::Champion&) {},
       [](sim::Champion& c) {
         c.grounded = false;
         c.velocity.y = 4.0f;
       },
       {}},
      {"leaves the ground at 4.1 m/s",
       [](sim::Champion&) {},
       [](sim::Champion& c) {
         c.grounded = false;
         c.velocity.y = 4.1f;
       },
       {SoundCue::Jump}},
      {"walks off a ledge",
       [](sim::Champion&) {},
       [](sim::Champion& c) {
         // Leaving the ground is not enough for a jump cue: the speed is downwards here.
         c.grounded = false;
         c.velocity.y = -1.0f;
       },
       {}},
      {"dives into its paint",
       [](sim::Champion&) {},
       [](sim::Champion& c) { c.swimming = true; },
       {SoundCue::Dive}},
      {"comes up",
       [](sim::Champion& c) { c.swimming = true; },
       [](sim::Champion& c) { c.swimming = false; },
       {SoundCue::Surface}},
      {"all at once, in step order",
       [](sim::Champion&) {},
       [](sim::Champion& c) {
         // The order of these writes cannot matter, since local_cues sees the finished champion.
         // The order of the expected list comes from the checks inside local_cues.
         c.swimming = true;
         c.grounded = false;
         c.velocity.y = 6.0f;
         c.health = 50.0f;
         c.ink = 5.0f;
       },
       {SoundCue::Dive, SoundCue::Jump, SoundCue::Hurt, SoundCue::LowInk}},
  };
  for (const ChampionCase& c : cases) {
    SCOPED_TRACE(c.name);
    LocalCueState state;
    sim::Champion champion;
    c.before(champion);
    // The first call fills the fresh state with this champion's values; its cues are dropped
    // because they compare against defaults.
    local_cues(state, &champion, 0.0f, playing_clock());
    local_cues(state, &champion, 0.0f, playing_clock());  // settled: nothing changes
    c.after(champion);
    EXPECT_EQ(local_cues(state, &champion, 0.0f, playing_clock()), c.expected);
  }
}

TEST(LocalCues, LowInkSoundsAgainAfterARefill) {
  LocalCueState state;
  // Every cue is collected here, the first frame's included, so the state must already be in
  // Playing or the phase change could add one.
  state.last_phase = sim::MatchPhase::Playing;
  sim::Champion champion;
  Cues heard;
  // 20 to 14 crosses the limit and sounds, 10 is still low and silent, 15 counts as refilled, and
  // the second 14 sounds again.
  for (const float ink : {20.0f, 14.0f, 10.0f, 15.0f, 14.0f}) {
    champion.ink = ink;
    for (const SoundCue cue : local_cues(state, &champion, 0.0f, playing_clock())) {
      heard.push_back(cue);
    }
  }
  EXPECT_EQ(heard, (Cues{SoundCue::LowInk, SoundCue::LowInk}));
}

TEST(LocalCues, WithoutALocalChampionItsMemoryWaitsAndTheRestGoesOn) {
  LocalCueState state;
  sim::Champion champion;
  champion.health = 100.0f;
  local_cues(state, &champion, 0.0f, playing_clock());
  // Gone for a while (knocked out and despawned, or no local player): the hit marker still
  // sounds, health is not compared.
  EXPECT_EQ(local_cues(state, nullptr, 0.22f, playing_clock()), Cues{SoundCue::Hit});
  // The hit marker sounds when its value rises, as from 0 to 0.22 above. Falling to 0.2 is the
  // same hit running out.
  EXPECT_EQ(local_cues(state, nullptr, 0.2f, playing_clock()), Cues{});
  EXPECT_EQ(state.last_health, 100.0f);
  champion.health = 90.0f;
  // Compared with the 100 remembered from before the absence: a loss of 10, over the limit of 5.
  // Forgetting the value while the champion was gone would lose this cue.
  EXPECT_EQ(local_cues(state, &champion, 0.2f, playing_clock()), Cues{SoundCue::Hurt});
}

TEST(LocalCues, TheClockBeepsThreeTwoOneThenGoAndFinishButNotOver) {
  sim::MatchClock clock = sim::match_start_clock(2.0f);
  LocalCueState state;
  std::vector<std::pair<float, SoundCue>> heard;  // countdown or elapsed, cue
  // The frame limit ends the loop if the clock never reaches Over. The frame that enters Over
  // still runs the body, so a cue on that change would be counted and break the expected five.
  for (int frame = 0; frame < 60 * 10 && clock.phase != sim::MatchPhase::Over; ++frame) {
    // The clock steps first, so the first countdown seen is about 2.983, not 3, and still rounds
    // up to second 3.
    sim::step_match_clock(clock, 1.0f / 60.0f);
    for (const SoundCue cue : local_cues(state, nullptr, 0.0f, clock)) {
      heard.emplace_back(
          clock.phase == sim::MatchPhase::Countdown ? clock.countdown : clock.elapsed, cue);
    }
  }
  for (int frame = 0; frame < 10; ++frame) local_cues(state, nullptr, 0.0f, clock);
  ASSERT_EQ(heard.size(), 5u);
  const Cues expected = {SoundCue::Beep, SoundCue::Beep, SoundCue::Beep, SoundCue::Go,
                         SoundCue::Finish};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(heard[i].second, expected[i]) << i;
  EXPECT_GT(heard[0].first, 2.9f);  // the first countdown frame
  EXPECT_LE(heard[1].first, 2.0f);
  // A beep comes on the first frame at or under the whole second. One frame is about 0.0167 s, so
  // the value cannot have dropped below roughly 1.983.
  EXPECT_GT(heard[1].first, 1.98f);
  EXPECT_LE(heard[2].first, 1.0f);
  EXPECT_GT(heard[2].first, 0.98f);
  EXPECT_EQ(state.last_phase, sim::MatchPhase::Over);
  // The next match's first countdown second differs from the 0 stored during play: it beeps.
  clock = sim::match_start_clock(2.0f);
  sim::step_match_clock(clock, 1.0f / 60.0f);
  EXPECT_EQ(local_cues(state, nullptr, 0.0f, clock), Cues{SoundCue::Beep});
}

TEST(CountdownSecond, RoundsUpAndSaturates) {
  const float inf = std::numeric_limits<float>::infinity();
  // Rounding is upwards, so 0.01 still counts as second 1 and -0.5 becomes 0. Values outside the
  // 32-bit range must be clamped before the conversion, which is undefined for them in C++;
  // not-a-number has no nearest second and gives 0.
  const std::pair<float, std::int32_t> cases[] = {
      {3.0f, 3},
      {2.99f, 3},
      {2.0f, 2},
      {0.01f, 1},
      {0.0f, 0},
      {-0.5f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e10f, std::numeric_limits<std::int32_t>::max()},
      {inf, std::numeric_limits<std::int32_t>::max()},
      {-1e10f, std::numeric_limits<std::int32_t>::min()},
      {-inf, std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& [countdown, second] : cases) EXPECT_EQ(countdown_second(countdown), second);
}

// The whole road in a headless match: the clock, the local cues, the player, the mixer.
TEST(PlayLocalCues, AMatchSoundsItsCountdownGoAndFinish) {
  testing::SoundRunner sound(testing::practice_setup(modes::GameMode::PaintControl, 2.0f));
  sound.load_sounds();
  ASSERT_GT(sound.runner().play_to_over(60 * 10), 0);
  // Ten more frames after the end, so that a repeated finish or a cue for Over would show up in
  // the list.
  sound.runner().step(10);
  // The crowd loop started by load_sounds is not part of this list, which holds the cues alone.
  EXPECT_EQ(sound.started_cues(),
            (Cues{SoundCue::Beep, SoundCue::Beep, SoundCue::Beep, SoundCue::Go, SoundCue::Finish}));
}

}  // namespace
}  // namespace quillmere::audio
