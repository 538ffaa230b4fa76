// Bloom mip sizes and per-mip weights.
#include "eng/render/bloom.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<glm::uvec2> bloom_mip_sizes(glm::uvec2 view, std::uint32_t max_mip_dimension) {
  std::vector<glm::uvec2> sizes;
  if (view.x == 0 || view.y == 0) return sizes;
  const float largest = float(std::max(view.x, view.y));
  const float scale = std::min(1.0f, float(std::max(max_mip_dimension, 1u)) / largest);
  glm::uvec2 size = glm::max(glm::uvec2(1), glm::uvec2(glm::round(glm::vec2(view) * scale)));
  // Stop at about four texels on the larger side: smaller mips add nothing but cost.
  const int count = std::max(1, int(std::floor(std::log2(float(std::max(size.x, size.y))))) - 1);
  for (int i = 0; i < count; ++i) {
    sizes.push_back(size);
    size = glm::max(glm::uvec2(1), size / 2u);
  }
  return sizes;
}

float bloom_mip_weight(const Bloom& bloom, std::uint32_t mip, std::uint32_t mip_count) {
  const float last = mip_count > 1 ? float(mip_count - 1) : 1.0f;
  const float depth = std::clamp(float(mip) / last, 0.0f, 1.0f);
  // A curvature of 1 would divide by zero; just below it the boost is a step.
  const float curvature = std::clamp(bloom.low_frequency_boost_curvature, 0.0f, 0.999f);
  float boost =
      (1.0f - std::pow(1.0f - depth, 1.0f / (1.0f - curvature))) * bloom.low_frequency_boost;
  const float frequency = std::max(bloom.high_pass_frequency, 1e-4f);
  const float high_pass = 1.0f - std::clamp((depth - frequency) / frequency, 0.0f, 1.0f);
  // Mixing rather than adding: the boost takes its share from what intensity leaves.
  if (bloom.composite_mode == BloomCompositeMode::EnergyConserving) boost *= 1.0f - bloom.intensity;
  return std::clamp((bloom.intensity + boost) * high_pass, 0.0f, 1.0f);
}

glm::vec4 bloom_threshold_curve(const BloomPrefilter& prefilter) {
  const float threshold = std::max(prefilter.threshold, 0.0f);
  const float knee = threshold * std::clamp(prefilter.threshold_softness, 0.0f, 1.0f);
  return {threshold, threshold - knee, 2.0f * knee, 0.25f / std::max(knee, 1e-5f)};
}

}  // namespace eng
