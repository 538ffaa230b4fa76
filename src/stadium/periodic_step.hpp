// The countdown that throttles the stadium's work: the crowd moves 20 times a second at most,
// the scoreboard is redrawn twice a second.
#pragma once

namespace quillmere::stadium {

// Counts `timer` down by `dt`; true when it has run out, and then it restarts at `period`
// whatever the overshoot, so one long frame is one step and not several.
inline bool periodic_step_due(float& timer, float dt, float period) {
  timer -= dt;
  if (timer > 0.0f) return false;
  timer = period;
  return true;
}

}  // namespace quillmere::stadium
