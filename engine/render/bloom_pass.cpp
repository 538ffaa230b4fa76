// The bloom mip chain on the GPU: downsample the HDR image, upsample back
// blending each mip by its weight, composite into the HDR target.
#include "eng/render/post_state.hpp"

namespace eng {

namespace {

// Keeps one half-float texture and framebuffer per mip in the shared BloomState and runs each pass
// as a three-vertex draw between neighbouring mips. The chain is rebuilt only when its size list
// changes, so a steady view reuses its textures. Going down, mip i is filled from mip i-1, the
// first from the HDR image; going up, mip i is blended into mip i-1 and mip 0 into the HDR target.
// Source and destination of these draws are thus always different textures.
void resize_chain(BloomState& b, const std::vector<glm::uvec2>& sizes) {
  if (b.sizes == sizes) return;
  if (!b.textures.empty()) glDeleteTextures(GLsizei(b.textures.size()), b.textures.data());
  if (!b.fbos.empty()) glDeleteFramebuffers(GLsizei(b.fbos.size()), b.fbos.data());
  b.textures.assign(sizes.size(), 0);
  b.fbos.assign(sizes.size(), 0);
  glGenTextures(GLsizei(sizes.size()), b.textures.data());
  glGenFramebuffers(GLsizei(sizes.size()), b.fbos.data());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    glBindTexture(GL_TEXTURE_2D, b.textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, GLsizei(sizes[i].x), GLsizei(sizes[i].y), 0, GL_RGBA,
                 GL_HALF_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, b.fbos[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.textures[i], 0);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  b.sizes = sizes;
}

void draw_into(GLuint fbo, glm::uvec2 size, GLuint source) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
  glBindTexture(GL_TEXTURE_2D, source);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace

void apply_bloom(PostState& post, const Bloom& bloom, GLuint hdr_fbo, GLuint hdr_color,
                 glm::uvec2 view, GLuint empty_vao, bool soft_composite) {
  init_post(post);
  BloomState& b = post.bloom;
  // A 1920x1080 view with a limit of 512 gives eight mips, from 512x288 down to 4x2.
  const std::vector<glm::uvec2> sizes = bloom_mip_sizes(view, bloom.max_mip_dimension);
  const std::uint32_t count = std::uint32_t(sizes.size());
  // Mip 0's weight is the composite's: nothing would reach the scene.
  if (!b.downsample_program || !b.upsample_program || count == 0 ||
      bloom_mip_weight(bloom, 0, count) <= 0.0f) {
    return;
  }
  resize_chain(b, sizes);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Downsampling must overwrite: with blending on, the last frame's texels, which are never
  // cleared, would leak in.
  glDisable(GL_BLEND);
  glBindVertexArray(empty_vao);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, post.linear_sampler);

  glUseProgram(b.downsample_program);
  // The curve is a temporary that lives until the end of this statement, so its address is valid
  // for the call.
  glUniform4fv(b.down_threshold, 1, &bloom_threshold_curve(bloom.prefilter)[0]);
  for (std::uint32_t i = 0; i < count; ++i) {
    const glm::uvec2 source_size = i == 0 ? view : sizes[i - 1];
    glUniform2f(b.down_texel, 1.0f / float(source_size.x), 1.0f / float(source_size.y));
    glUniform1i(b.down_first, i == 0 ? 1 : 0);
    draw_into(b.fbos[i], sizes[i], i == 0 ? hdr_color : b.textures[i - 1]);
  }

  glUseProgram(b.upsample_program);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The constant colour carries the mip's weight: at 0.12 the result is 0.12 of the source plus
  // 0.88 of the destination, or plus all of it when additive.
  glBlendFunc(GL_CONSTANT_COLOR, bloom.composite_mode == BloomCompositeMode::EnergyConserving
                                     ? GL_ONE_MINUS_CONSTANT_COLOR
                                     : GL_ONE);
  // Deepest first, so each mip already holds everything below it when it is read. Testing before
  // the decrement lets the unsigned index stop after 0.
  for (std::uint32_t i = count; i-- > 0;) {
    const float w = bloom_mip_weight(bloom, i, count);
    glBlendColor(w, w, w, w);
    glUniform2f(b.up_radius, bloom.scale.x / float(sizes[i].x), bloom.scale.y / float(sizes[i].y));
    if (i == 0) {
      glUniform1i(b.up_single_tap, soft_composite ? 0 : 1);
      draw_into(hdr_fbo, view, b.textures[0]);
      // Uniforms persist in the program, so the next call's deeper mips rely on this being 0
      // again.
      glUniform1i(b.up_single_tap, 0);
    } else {
      draw_into(b.fbos[i - 1], sizes[i - 1], b.textures[i]);
    }
  }

  // hdr_fbo stays bound with the full view as viewport, and depth test and culling stay off.
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace eng
