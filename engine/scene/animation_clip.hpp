// Keyframed animation data: curves on node translation, rotation and scale, each addressed by
// the path of node names below the animation root so a clip applies to any matching hierarchy.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace eng {

enum class Interpolation : std::uint8_t { Linear, Step, CubicSpline };
enum class AnimatedProperty : std::uint8_t { Translation, Rotation, Scale };

struct AnimationCurve {
  std::vector<std::string> target;  // node names from the animation root's child down to the node
  AnimatedProperty property = AnimatedProperty::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;  // seconds, non-decreasing, at least one
  // One value per key (xyz, or a quaternion as xyzw); cubic splines hold in-tangent, value,
  // out-tangent per key.
  std::vector<glm::vec4> values;
};

struct AnimationClip {
  std::string name;
  float duration = 0.0f;  // the last key time over all curves
  std::vector<AnimationCurve> curves;
};

}  // namespace eng
