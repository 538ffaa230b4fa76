// Light falloff shared by the shader (mirrored there) and tests.
#include "eng/render/light.hpp"

#include <algorithm>

namespace eng {

float range_attenuation(float distance, float range) {
  if (range <= 0.0f) return 0.0f;
  const float x = distance / range;
  const float x4 = x * x * x * x;
  const float w = std::clamp(1.0f - x4, 0.0f, 1.0f);
  return w * w;
}

}  // namespace eng
