// The headless match runner with the event consumer and the owners' readers registered as the
// game registers them.
#pragma once

#include "app/game_systems.hpp"
#include "support/match_runner.hpp"

namespace quillmere::testing {

inline void add_event_consumer(MatchRunner& runner) {
  quillmere::app::register_apply_events_systems(runner.app());
  quillmere::app::register_reader_systems(runner.app());
}

// Enters the match and steps until the clock is playing; false when it never got there.
inline bool play_until_playing(MatchRunner& runner, int frame_limit = 400) {
  runner.request(AppState::Match);
  for (int frame = 0; frame < frame_limit; ++frame) {
    runner.step();
    if (runner.state() == AppState::Match &&
        runner.resource<sim::MatchClock>().phase == sim::MatchPhase::Playing) {
      return true;
    }
  }
  return false;
}

}  // namespace quillmere::testing
