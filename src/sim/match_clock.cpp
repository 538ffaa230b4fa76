// Phase steps of the match clock.
#include "sim/match_clock.hpp"

#include <cmath>

namespace quillmere::sim {

// Fields not set here keep their defaults, so follower and force_end are false afterwards and a
// follower has to be marked after this call.
MatchClock match_start_clock(float length) {
  MatchClock clock;
  clock.countdown = COUNTDOWN_SECONDS;
  clock.duration = length;
  return clock;
}

void step_match_clock(MatchClock& clock, float t) {
  switch (clock.phase) {
    case MatchPhase::Countdown:
      clock.countdown -= t;
      // The rest of this frame is not carried into the playing time.
      if (clock.countdown <= 0.0f) clock.phase = MatchPhase::Playing;
      break;
    case MatchPhase::Playing: {
      clock.elapsed += t;
      // With a duration of 180 s a follower plays on to 182 unless force_end comes first, and
      // elapsed is then set back to 180.
      const float end = clock.duration + (clock.follower ? FOLLOWER_GRACE_SECONDS : 0.0f);
      if (clock.force_end || clock.elapsed >= end) {
        // A NaN duration makes the comparison above false, so only force_end ends such a match,
        // and elapsed stays as it is.
        if (!std::isnan(clock.duration)) clock.elapsed = std::fmin(clock.elapsed, clock.duration);
        clock.phase = MatchPhase::Finished;
        clock.hold = FINISH_HOLD_SECONDS;
      }
      break;
    }
    case MatchPhase::Finished:
      clock.hold -= t;
      if (clock.hold <= 0.0f) clock.phase = MatchPhase::Over;
      break;
    case MatchPhase::Over:
      break;
  }
}

void tick_match_clock(eng::Res<eng::Time> time, eng::ResMut<MatchClock> clock) {
  if (clock.read().phase == MatchPhase::Over) return;
  step_match_clock(*clock, time->real_delta_secs());
}

}  // namespace quillmere::sim
