// Curve sampling: step, linear (slerp for rotations) and cubic Hermite splines.
#include <algorithm>
#include <cmath>

#include "eng/anim/animation.hpp"

namespace eng {
namespace {

// Evaluates one curve at a given time by finding the pair of keys around it and interpolating
// between their values. Values travel as vec4 in x, y, z, w order and become quaternions only for
// slerp. Most paths end in finish, which normalises rotations and passes other properties through.
glm::quat as_quat(glm::vec4 v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 as_vec(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

glm::vec4 finish(const AnimationCurve& curve, glm::vec4 v) {
  if (curve.property != AnimatedProperty::Rotation) return v;
  const float len = glm::length(v);
  return len > 0.0f ? v / len : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

glm::vec4 sample_curve(const AnimationCurve& curve, float t) {
  const std::vector<float>& times = curve.times;
  const bool cubic = curve.interpolation == Interpolation::CubicSpline;
  const std::size_t per_key = cubic ? 3 : 1;
  if (times.empty() || curve.values.size() < times.size() * per_key)
    return glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  // Cubic keys store in-tangent, value and out-tangent in a row, so the value of key 2 is at index
  // 2 * 3 + 1 = 7.
  auto value = [&](std::size_t key) { return curve.values[key * per_key + (cubic ? 1 : 0)]; };
  if (t <= times.front()) return finish(curve, value(0));
  // Past these two returns t lies strictly between the first and last key, so key k + 1 exists.
  if (t >= times.back()) return finish(curve, value(times.size() - 1));
  // The key at or before t.
  const std::size_t k =
      static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
  const float span = times[k + 1] - times[k];
  const float s = span > 0.0f ? (t - times[k]) / span : 0.0f;
  switch (curve.interpolation) {
    case Interpolation::Step:
      return finish(curve, value(k));
    case Interpolation::Linear:
      if (curve.property == AnimatedProperty::Rotation) {
        return as_vec(glm::normalize(glm::slerp(as_quat(value(k)), as_quat(value(k + 1)), s)));
      }
      return glm::mix(value(k), value(k + 1), s);
    case Interpolation::CubicSpline: {
      const glm::vec4 p0 = value(k);
      // Tangents are slopes per second, while s runs from 0 to 1 over the span, hence the scaling.
      const glm::vec4 m0 = curve.values[k * 3 + 2] * span;  // out-tangent of k
      const glm::vec4 p1 = value(k + 1);
      const glm::vec4 m1 = curve.values[(k + 1) * 3] * span;  // in-tangent of k + 1
      const float s2 = s * s;
      const float s3 = s2 * s;
      // At s = 0 the four factors are 1, 0, 0, 0, which gives p0; at s = 1 only p1 remains.
      return finish(curve, (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 +
                               (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * m1);
    }
  }
  return value(k);
}

}  // namespace eng
