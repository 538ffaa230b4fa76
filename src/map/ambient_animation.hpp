// The arena's ambient pieces that move after start-up: rings rising up the lift columns, embers
// climbing above the crucible and steam puffs over the floor vents, with the poses they take at
// a given time. Presentation only: no gameplay state is read or written.
#pragma once

#include <glm/glm.hpp>

namespace quillmere::map {

// One ring of a lift column; `phase` in cycles (0 to 1).
struct LiftRing {
  glm::vec3 base{0.0f};  // where the rise starts, metres
  float height = 0.0f;   // rise per cycle, metres
  float phase = 0.0f;
};

// One ember above the crucible; its translation is recomputed from `base` every frame.
struct Ember {
  glm::vec3 base{0.0f};  // centre of its sway at the bottom of the rise, metres
  float rate = 0.0f;     // cycles per second
  float phase = 0.0f;    // cycles
};

// One steam puff of a floor vent.
struct Steam {
  glm::vec3 base{0.0f};  // where it is born, metres
  float timer = 0.0f;    // age within its cycle, seconds (0 to STEAM_CYCLE)
};

inline constexpr float LIFT_RING_RATE = 0.45f;  // cycles per second
inline constexpr float STEAM_CYCLE = 3.2f;      // seconds

// Translation and uniform scale; the rotation is each system's business.
struct AmbientPose {
  glm::vec3 translation{0.0f};
  float scale = 1.0f;
};

// At elapsed time `t` (seconds): rises by height x u, shrinks by a quarter over the cycle and
// collapses after 0.85 of it.
AmbientPose lift_ring_pose(const LiftRing& ring, float t);
// Sways 0.8 m around its base while it climbs 8 m per cycle, shrinking to 5 % of 0.035.
AmbientPose ember_pose(const Ember& ember, float t);
// The timer after a frame of `dt` seconds, back in [0, STEAM_CYCLE] however long the frame.
float advance_steam_timer(float timer, float dt);
// Rises 5 m and grows from 0.8 to 4 over 0.8 of its cycle, then collapses to nothing.
AmbientPose steam_pose(const Steam& puff);

}  // namespace quillmere::map
