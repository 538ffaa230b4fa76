// GLSL 330 core sources of the post-processing passes; they share the
// full-screen triangle vertex stage of the tonemapping resolve.
#pragma once

#include <string>

namespace eng {

// Bloom: 13-tap downsample (first pass with soft threshold and firefly
// reduction) and 3x3 tent upsample.
const char* bloom_downsample_fragment_source();
const char* bloom_upsample_fragment_source();

// SMAA 1x: luma edges with local contrast adaptation, blending weights from
// the area and search textures, neighbourhood blending.
std::string smaa_edge_fragment_source();
std::string smaa_weight_fragment_source();
std::string smaa_blend_fragment_source();

}  // namespace eng
