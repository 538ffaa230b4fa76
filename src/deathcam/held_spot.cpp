// Held-spot and alive-time tracking.
#include "deathcam/held_spot.hpp"

#include <glm/geometric.hpp>

namespace quillmere::deathcam {
namespace {

// Each frame adds its time to a champion's alive and held times, or moves the anchor to where it
// stands and zeroes the hold.
void restart_hold(sim::Champion& c) {
  c.anchor = c.position;
  c.held_time = 0.0f;
}

}  // namespace

void step_held_spot(sim::Champion& c, bool playing, float dt) {
  if (c.knocked_out) {
    restart_hold(c);
    return;
  }
  c.alive_time += dt;
  // Measured from the anchor, not the last frame, so slow drift adds up: 5.0 away still holds, 5.1
  // restarts.
  if (!playing || glm::distance(c.position, c.anchor) > HELD_SPOT_RADIUS) {
    restart_hold(c);
  } else {
    c.held_time += dt;
  }
}

void track_held_spot(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                     eng::Query<sim::Champion&> champions) {
  const bool playing = clock->phase == sim::MatchPhase::Playing;
  const float dt = time->delta_secs();
  for (auto [entity, champion] : champions) step_held_spot(champion, playing, dt);
}

}  // namespace quillmere::deathcam
