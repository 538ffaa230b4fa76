// Bloom on a camera: the settings component and the pure rules of its mip
// chain (mip sizes, per-mip blend weights, the soft-threshold curve).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace eng {

// How the blurred light is put back: mixed with the scene (scene·(1−w)+bloom·w,
// so flat areas keep their brightness) or added on top.
enum class BloomCompositeMode { EnergyConserving, Additive };

// Light below `threshold` is kept out of the chain; `threshold_softness`
// (0..1) widens the knee around it. A threshold of 0 keeps everything.
struct BloomPrefilter {
  float threshold = 0.0f;
  float threshold_softness = 0.0f;
};

// On a camera entity: blurs the HDR image through a mip chain and composites
// it before tonemapping.
struct Bloom {
  float intensity = 0.12f;
  float low_frequency_boost = 0.7f;             // extra weight of the wide (deep) mips
  float low_frequency_boost_curvature = 0.95f;  // 0..1: how quickly the boost reaches deep mips
  float high_pass_frequency = 1.0f;             // 0..1: deeper mips than this fraction fade out
  BloomPrefilter prefilter;
  BloomCompositeMode composite_mode = BloomCompositeMode::EnergyConserving;
  std::uint32_t max_mip_dimension = 512;  // largest side of the first mip, in texels
  glm::vec2 scale{1.0f};                  // upsample filter radius, in source texels
};

// Sizes of the chain's mips for a view, largest first: the first mip's larger
// side is at most max_mip_dimension (never above the view), each next mip is
// half the last, down to a few texels. Empty for an empty view.
std::vector<glm::uvec2> bloom_mip_sizes(glm::uvec2 view, std::uint32_t max_mip_dimension);

// Blend weight of `mip` (0 = largest) in a chain of `mip_count`: mip 0's
// weight composites the chain into the scene, mip i's blends it into mip i-1.
float bloom_mip_weight(const Bloom& bloom, std::uint32_t mip, std::uint32_t mip_count);

// The soft-threshold curve for the prefilter shader: (threshold, threshold - knee,
// 2·knee, 0.25 / knee), knee = threshold·softness.
glm::vec4 bloom_threshold_curve(const BloomPrefilter& prefilter);

}  // namespace eng
