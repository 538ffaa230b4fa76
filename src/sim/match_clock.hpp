// The one clock of a match: countdown, playing time up to the length, a finish hold, and the
// counter paint splats draw their seeds from.
#pragma once

#include <cstdint>

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"

namespace quillmere::sim {

enum class MatchPhase : std::uint8_t { Countdown = 0, Playing = 1, Finished = 2, Over = 3 };

inline constexpr float COUNTDOWN_SECONDS = 3.0f;
inline constexpr float FINISH_HOLD_SECONDS = 3.0f;
// How long a follower waits past the length for the host's end.
inline constexpr float FOLLOWER_GRACE_SECONDS = 2.0f;

struct MatchClock {
  // Runs below 0 by at most one frame.
  float countdown = 0.0f;
  // Stops at `duration` when the match finishes.
  float elapsed = 0.0f;
  float duration = 0.0f;
  float hold = 0.0f;
  // Advanced (wrapping) by every paint-splat emitter before it takes a seed.
  std::uint16_t event_counter = 0;
  MatchPhase phase = MatchPhase::Countdown;
  // Another peer hosts: play never ends by itself before the grace past `duration`.
  bool follower = false;
  // Play ends at the next playing step, whatever the time.
  bool force_end = false;
};

// Play is on: scores and paint count only then. A forced end stops play before the next step
// turns the phase to Finished.
constexpr bool in_play(const MatchClock& clock) {
  return clock.phase == MatchPhase::Playing && !clock.force_end;
}

// A clock at the start of a match of the given length.
MatchClock match_start_clock(float length);

// One frame of t seconds of real time; one phase acts per frame.
void step_match_clock(MatchClock& clock, float t);

// Steps with the unscaled real frame time, not the game's delta.
void tick_match_clock(eng::Res<eng::Time> time, eng::ResMut<MatchClock> clock);

}  // namespace quillmere::sim
