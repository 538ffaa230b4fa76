// SMAA 1x on the GPU: the tonemapped image's luma edges, their blending
// weights, and the blend of each pixel with its neighbours into the window.
#include <algorithm>

#include "eng/render/post_state.hpp"

namespace eng {

namespace {

// Indices into both `textures` and `fbos`: texture i is the colour attachment of framebuffer i.
constexpr std::size_t IMAGE = 0, EDGES = 1, WEIGHTS = 2;

// Names are generated once and kept; a new view size only gives the same textures new storage,
// whose old contents are lost.
void resize_targets(SmaaState& m, glm::uvec2 view) {
  if (m.fbos[0] != 0 && m.size == view) return;
  if (m.fbos[0] == 0) {
    glGenTextures(GLsizei(m.textures.size()), m.textures.data());
    glGenFramebuffers(GLsizei(m.fbos.size()), m.fbos.data());
  }
  // In the order IMAGE, EDGES, WEIGHTS.
  constexpr std::array<GLenum, 3> FORMATS{GL_RGBA8, GL_RG8, GL_RGBA8};
  for (std::size_t i = 0; i < m.textures.size(); ++i) {
    glBindTexture(GL_TEXTURE_2D, m.textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(FORMATS[i]), GLsizei(view.x), GLsizei(view.y), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbos[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.textures[i], 0);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m.size = view;
}

void bind_unit(int unit, GLuint texture) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

// Edge and weight targets start empty: those passes write only edge pixels.
void begin_pass(GLuint fbo, glm::uvec2 view, bool clear) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, GLsizei(view.x), GLsizei(view.y));
  if (!clear) return;
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

// Must run before apply_smaa in a frame, as it creates and sizes the targets used there. The
// caller draws the tonemapped image into the returned framebuffer. A result of 0 means a program
// is missing; 0 is also GL's name for the window's framebuffer.
GLuint smaa_input(PostState& post, glm::uvec2 view) {
  init_post(post);
  SmaaState& m = post.smaa;
  if (!m.edge_program || !m.weight_program || !m.blend_program) return 0;
  resize_targets(m, view);
  return m.fbos[IMAGE];
}

// Expects the image already in the IMAGE target at this `view` size. The passes run in a fixed
// order, as each reads what an earlier one wrote. The vertex array has no attributes, but a core
// profile refuses to draw without one bound.
void apply_smaa(PostState& post, const Smaa& smaa, glm::uvec2 view, GLuint empty_vao) {
  SmaaState& m = post.smaa;
  const SmaaPresetSettings& settings = smaa_settings(smaa.preset);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(empty_vao);

  begin_pass(m.fbos[EDGES], view, true);
  glUseProgram(m.edge_program);
  glUniform1f(m.edge_threshold, settings.threshold);
  bind_unit(0, m.textures[IMAGE]);
  glDrawArrays(GL_TRIANGLES, 0, 3);

  begin_pass(m.fbos[WEIGHTS], view, true);
  glUseProgram(m.weight_program);
  glUniform1i(m.weight_max_steps, settings.max_search_steps);
  // The diagonal area table covers distances 0 to 16, so a longer search would index past its
  // block: 16 stays 16, 20 would become 16.
  glUniform1i(m.weight_max_diagonal_steps,
              std::min(settings.max_diagonal_steps, SMAA_DIAGONAL_DISTANCES - 1));
  glUniform1f(m.weight_corner_rounding, float(settings.corner_rounding) / 100.0f);
  bind_unit(0, m.textures[EDGES]);
  glBindSampler(0, post.linear_sampler);  // the searches read two pixels per fetch
  bind_unit(1, m.area_texture);
  bind_unit(2, m.search_texture);
  bind_unit(3, m.diagonal_area_texture);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // A sampler object stays on its unit and overrides the texture's own filter, so without this the
  // blend pass would read the image through it instead of with GL_NEAREST.
  glBindSampler(0, 0);

  begin_pass(0, view, false);
  glUseProgram(m.blend_program);
  bind_unit(0, m.textures[IMAGE]);
  bind_unit(1, m.textures[WEIGHTS]);
  glDrawArrays(GL_TRIANGLES, 0, 3);

  // Counting down leaves unit 0 active for the code that follows.
  for (int unit : {3, 2, 1, 0}) bind_unit(unit, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace eng
