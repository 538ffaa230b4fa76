// glTF animations into clips: samplers checked (key times finite and ordered, value counts
// matching the interpolation), targets turned into name paths from the top-level node.
#include <algorithm>
#include <cmath>
#include <string>

#include "eng/scene/gltf_accessors.hpp"
#include "eng/scene/scene.hpp"

namespace eng {
namespace {

// Converts every animation of the model into a clip appended to the scene. Each channel is checked
// and becomes a curve whose target is the list of node names from the top-level ancestor down,
// gathered by climbing parent links and then reversed. The scene's nodes must already be filled
// in, with their parents set and free of cycles, or that climb would not end.
std::vector<std::string> name_path(const Scene& scene, std::uint32_t node) {
  std::vector<std::string> path;
  for (std::optional<std::uint32_t> at = node; at; at = scene.nodes[*at].parent) {
    path.push_back(scene.nodes[*at].name);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Has three outcomes: nothing with an error set, a curve with an empty target for a channel to
// skip, or a full curve. A real target holds at least the node's own name, even if that name is
// blank, so it is never mistaken for a skip.
std::optional<AnimationCurve> read_channel(const tinygltf::Model& model,
                                           const tinygltf::Animation& anim,
                                           const tinygltf::AnimationChannel& ch, const Scene& scene,
                                           std::string& error) {
  if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= scene.nodes.size()) {
    error = "animation channel names a missing node";
    return std::nullopt;
  }
  if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= anim.samplers.size()) {
    error = "animation channel names a missing sampler";
    return std::nullopt;
  }
  AnimationCurve curve;
  int type = TINYGLTF_TYPE_VEC3;
  if (ch.target_path == "translation")
    curve.property = AnimatedProperty::Translation;
  else if (ch.target_path == "scale")
    curve.property = AnimatedProperty::Scale;
  else if (ch.target_path == "rotation")
    curve.property = AnimatedProperty::Rotation, type = TINYGLTF_TYPE_VEC4;
  else
    return AnimationCurve{};  // morph weights: not animated here; empty target marks a skip
  const tinygltf::AnimationSampler& s = anim.samplers[static_cast<std::size_t>(ch.sampler)];
  // Any other string leaves the curve linear.
  if (s.interpolation == "STEP")
    curve.interpolation = Interpolation::Step;
  else if (s.interpolation == "CUBICSPLINE")
    curve.interpolation = Interpolation::CubicSpline;
  std::optional<std::vector<float>> times =
      gltf::read_floats(model, s.input, TINYGLTF_TYPE_SCALAR, error);
  if (!times) return std::nullopt;
  std::optional<std::vector<float>> values = gltf::read_floats(model, s.output, type, error);
  if (!values) return std::nullopt;
  // Finiteness has to be tested as well as order, because comparisons with NaN are false and could
  // pass the sort check.
  const bool finite =
      std::all_of(times->begin(), times->end(),
                  [](float t) { return std::isfinite(t) && t >= 0.0f; }) &&
      std::all_of(values->begin(), values->end(), [](float v) { return std::isfinite(v); });
  if (times->empty() || !finite || !std::is_sorted(times->begin(), times->end())) {
    error = "animation key times are empty, negative or out of order";
    return std::nullopt;
  }
  // A cubic rotation with 5 keys needs 5 * 3 * 4 = 60 floats, which become 15 vectors below.
  // Translation and scale fill three components and leave w at 0.
  const std::size_t per_key = curve.interpolation == Interpolation::CubicSpline ? 3 : 1;
  const std::size_t width = type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
  if (values->size() != times->size() * per_key * width) {
    error = "animation values do not match its key times";
    return std::nullopt;
  }
  curve.times = std::move(*times);
  curve.values.resize(values->size() / width, glm::vec4(0.0f));
  for (std::size_t i = 0; i < curve.values.size(); ++i) {
    for (std::size_t c = 0; c < width; ++c)
      curve.values[i][static_cast<int>(c)] = (*values)[i * width + c];
  }
  curve.target = name_path(scene, static_cast<std::uint32_t>(ch.target_node));
  return curve;
}

}  // namespace

bool read_animations(const tinygltf::Model& model, Scene& scene, std::string& error) {
  for (const tinygltf::Animation& anim : model.animations) {
    AnimationClip clip;
    clip.name = anim.name;
    for (const tinygltf::AnimationChannel& ch : anim.channels) {
      std::optional<AnimationCurve> curve = read_channel(model, anim, ch, scene, error);
      // Clips added before the failure stay in the scene, so the caller must discard it.
      if (!curve) return false;
      if (curve->target.empty()) continue;
      // read_channel guarantees at least one time in sorted order, so the last is the curve's
      // latest.
      clip.duration = std::max(clip.duration, curve->times.back());
      clip.curves.push_back(std::move(*curve));
    }
    // A clip is kept even when all its channels were skipped, so clips stay in step with the
    // model's animations.
    scene.animations.push_back(std::move(clip));
  }
  return true;
}

}  // namespace eng
