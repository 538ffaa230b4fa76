// GL objects of the post-processing passes (bloom, SMAA), held by the
// renderer's state as one member (internal to the render area).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "eng/render/bloom.hpp"
#include "eng/render/smaa.hpp"

namespace eng {

struct BloomState {
  GLuint downsample_program = 0;
  GLint down_texel = -1;
  GLint down_first = -1;
  GLint down_threshold = -1;
  GLuint upsample_program = 0;
  GLint up_radius = -1;
  GLint up_single_tap = -1;
  std::vector<GLuint> textures;  // one RGBA16F texture per mip
  std::vector<GLuint> fbos;
  std::vector<glm::uvec2> sizes;
};

struct SmaaState {
  GLuint edge_program = 0;
  GLint edge_threshold = -1;
  GLuint weight_program = 0;
  GLint weight_max_steps = -1;
  GLint weight_max_diagonal_steps = -1;
  GLint weight_corner_rounding = -1;
  GLuint blend_program = 0;
  GLuint area_texture = 0;  // computed at start-up
  GLuint search_texture = 0;
  GLuint diagonal_area_texture = 0;
  // The tonemapped image, its edges and blending weights, at the window's size.
  std::array<GLuint, 3> textures{};
  std::array<GLuint, 3> fbos{};
  glm::uvec2 size{0};
};

struct PostState {
  bool ready = false;
  GLuint linear_sampler = 0;  // bilinear, clamped: overrides the targets' own filters
  BloomState bloom;
  SmaaState smaa;
  std::vector<std::string> failures;  // programs that did not build
};

// Builds the programs and samplers on first use; safe to call every frame.
void init_post(PostState& post);
void release_post(PostState& post);

// Blurs `hdr_color` through the mip chain and composites the result into
// `hdr_fbo` (same size as `view`); without `soft_composite` the last upsample
// takes one bilinear tap instead of the tent. Leaves blending off and sampler unit 0 free.
void apply_bloom(PostState& post, const Bloom& bloom, GLuint hdr_fbo, GLuint hdr_color,
                 glm::uvec2 view, GLuint empty_vao, bool soft_composite = true);

// The framebuffer the tonemapping resolve writes when SMAA follows (0 when
// its programs did not build, so the resolve writes the window).
GLuint smaa_input(PostState& post, glm::uvec2 view);
// Edges, weights and blending of the image in smaa_input, into the window.
void apply_smaa(PostState& post, const Smaa& smaa, glm::uvec2 view, GLuint empty_vao);

}  // namespace eng
