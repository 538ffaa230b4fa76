// The crowd's excitement: gameplay raises it on knock-outs and big splats, the crowd lets it decay.
#pragma once

#include <algorithm>

namespace quillmere::stadium {

struct CrowdMood {
  // 0 calm .. 1 on its feet.
  float value = 0.0f;
};

// Excitement lost per second: one knock-out's 0.75 fades in about 2.7 s.
inline constexpr float CROWD_MOOD_DECAY = 0.28f;

// Excitement never goes past 1, however much happens in one frame.
inline void raise_crowd_mood(CrowdMood& mood, float amount) {
  mood.value = std::min(mood.value + amount, 1.0f);
}

// One frame of `dt` seconds of calming down, never below 0.
inline void decay_crowd_mood(CrowdMood& mood, float dt) {
  mood.value = std::max(mood.value - CROWD_MOOD_DECAY * dt, 0.0f);
}

}  // namespace quillmere::stadium
