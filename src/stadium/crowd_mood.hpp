// The crowd's excitement: gameplay raises it on knock-outs and big splats, the crowd lets it decay.
#pragma once

#include <algorithm>

namespace quillmere::stadium {

struct CrowdMood {
  // 0 calm .. 1 on its feet.
  float value = 0.0f;
};

// Excitement never goes past 1, however much happens in one frame.
inline void raise_crowd_mood(CrowdMood& mood, float amount) {
  mood.value = std::min(mood.value + amount, 1.0f);
}

}  // namespace quillmere::stadium
