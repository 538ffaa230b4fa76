// GL objects of the post-processing passes (bloom, SMAA), held by the
// renderer's state as one member (internal to the render area).
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "eng/render/bloom.hpp"

namespace eng {

struct BloomState {
  GLuint downsample_program = 0;
  GLint down_texel = -1;
  GLint down_first = -1;
  GLint down_threshold = -1;
  GLuint upsample_program = 0;
  GLint up_radius = -1;
  std::vector<GLuint> textures;  // one RGBA16F texture per mip
  std::vector<GLuint> fbos;
  std::vector<glm::uvec2> sizes;
};

struct PostState {
  bool ready = false;
  GLuint linear_sampler = 0;  // bilinear, clamped: overrides the targets' own filters
  BloomState bloom;
  std::vector<std::string> failures;  // programs that did not build
};

// Builds the programs and samplers on first use; safe to call every frame.
void init_post(PostState& post);
void release_post(PostState& post);

// Blurs `hdr_color` through the mip chain and composites the result into
// `hdr_fbo` (same size as `view`). Leaves blending off and sampler unit 0 free.
void apply_bloom(PostState& post, const Bloom& bloom, GLuint hdr_fbo, GLuint hdr_color, glm::uvec2 view,
                 GLuint empty_vao);

}  // namespace eng
