// Screen-space ambient occlusion: on a camera, it darkens the ambient and
// indirect light where nearby geometry hides the sky (creases, corners, the
// foot of walls).
#pragma once

namespace eng {

enum class SsaoQuality { Low, Medium, High, Ultra };

struct ScreenSpaceAmbientOcclusion {
  SsaoQuality quality_level = SsaoQuality::High;
  // Metres every visible surface is taken to extend behind itself: what lies
  // further behind it does not occlude, so thin poles do not darken far walls.
  float constant_object_thickness = 0.25f;
};

// Occlusion samples per pixel at a quality level.
constexpr int ssao_sample_count(SsaoQuality quality) {
  switch (quality) {
    case SsaoQuality::Low:
      return 4;
    case SsaoQuality::Medium:
      return 8;
    case SsaoQuality::High:
      return 16;
    case SsaoQuality::Ultra:
      return 32;
  }
  return 16;
}

}  // namespace eng
