// GLSL 330 core sources of the post-processing passes; they share the
// full-screen triangle vertex stage of the tonemapping resolve.
#pragma once

namespace eng {

// Bloom: 13-tap downsample (first pass with soft threshold and firefly
// reduction) and 3x3 tent upsample.
const char* bloom_downsample_fragment_source();
const char* bloom_upsample_fragment_source();

}  // namespace eng
