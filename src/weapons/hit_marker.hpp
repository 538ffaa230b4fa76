// The feedback that tells the local player a hit landed, which the hit cross and hit sound read.
// It lives beside the clock so every combat path can raise it without depending on the weapons.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"

namespace quillmere::weapons {

inline constexpr float HIT_MARKER_SECONDS = 0.22f;
// A hit later than this after the previous one starts a new run of damage.
inline constexpr float HIT_RUN_GAP_SECONDS = 0.8f;

struct HitMarker {
  // Time the hit cross stays lit.
  float timer = 0.0f;
  // Damage summed over the current run of hits.
  float strength = 0.0f;
  // Time since the last hit.
  float age = 0.0f;
};

// The one rule by which a hit on an enemy is confirmed to the local player.
inline void mark_hit(HitMarker& marker, float damage) {
  if (marker.age > HIT_RUN_GAP_SECONDS) marker.strength = 0.0f;
  marker.strength += damage;
  marker.timer = HIT_MARKER_SECONDS;
  marker.age = 0.0f;
}

// Advances the marker by t seconds of game time.
inline void step_hit_marker(HitMarker& marker, float t) {
  marker.timer = marker.timer - t > 0.0f ? marker.timer - t : 0.0f;
  marker.age += t;
}

void tick_hit_marker(eng::Res<eng::Time> time, eng::ResMut<HitMarker> marker);

}  // namespace quillmere::weapons
