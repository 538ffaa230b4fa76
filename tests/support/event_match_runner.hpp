// The headless match runner with the event consumer registered and the resources it needs.
#pragma once

#include "bot_stimuli/stimuli.hpp"
#include "crowd_mood/crowd_mood.hpp"
#include "support/match_runner.hpp"
#include "events/sim_events_apply.hpp"
#include "spawns/spawn_memory.hpp"

namespace quillmere::testing {

inline void add_event_consumer(MatchRunner& runner) {
  runner.app().insert_resource(stadium::CrowdMood{});
  runner.app().insert_resource(bots::Stimuli{});
  runner.app().insert_resource(spawns::SpawnMemory{});
  runner.app()
      .add_systems(eng::Update, {eng::system<events::apply_sim_events>()})
      .run_if(eng::in_state(AppState::Match));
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
