// Programs, samplers and lookup textures of the post-processing passes.
#include "eng/core/log.hpp"
#include "eng/render/gl_program.hpp"
#include "eng/render/post_shaders.hpp"
#include "eng/render/post_state.hpp"
#include "eng/render/shader_sources.hpp"

namespace eng {

namespace {

// Creates and frees the GL objects that the bloom and SMAA passes draw with, and needs a current
// GL context throughout. init_post makes the shared sampler and then has init_bloom and init_smaa
// compile programs, look up uniform locations and upload the lookup tables. A program that fails
// to build leaves a zero handle and a line in `failures`, and the rest of the setup goes on, so
// users of a program must test its handle first. release_post frees what the state holds and
// resets it, after which init_post can start again.
GLuint build_post_program(PostState& post, const char* name, const char* fragment) {
  std::string error;
  const GLuint program = build_program_logged(name, tonemap_vertex_source(), fragment, &error);
  if (program == 0) {
    post.failures.push_back(std::string(name) + ": " + error);
    return 0;
  }
  // glUniform acts on the program in use, hence the bind. The SMAA fragment shaders have no
  // u_source: their location is -1, which glUniform1i ignores.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_source"), 0);
  glUseProgram(0);
  return program;
}

void init_bloom(PostState& post) {
  BloomState& b = post.bloom;
  b.downsample_program =
      build_post_program(post, "bloom downsample", bloom_downsample_fragment_source());
  if (b.downsample_program) {
    b.down_texel = glGetUniformLocation(b.downsample_program, "u_texel");
    b.down_first = glGetUniformLocation(b.downsample_program, "u_first");
    b.down_threshold = glGetUniformLocation(b.downsample_program, "u_threshold");
  }
  b.upsample_program = build_post_program(post, "bloom upsample", bloom_upsample_fragment_source());
  if (b.upsample_program) {
    b.up_radius = glGetUniformLocation(b.upsample_program, "u_radius");
    b.up_single_tap = glGetUniformLocation(b.upsample_program, "u_single_tap");
  }
}

GLuint lookup_texture(GLenum format, GLenum layout, int width, int height,
                      const std::vector<std::uint8_t>& texels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows are tightly packed bytes. The default alignment of 4 would read an R8 row of, say, 33
  // texels as 36 bytes and skew the table. The setting is context state and stays at 1 afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, layout, GL_UNSIGNED_BYTE,
               texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Only level 0 is uploaded, so the chain is capped there to keep the texture complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

void init_smaa(PostState& post) {
  SmaaState& m = post.smaa;
  // The source is a temporary string; its c_str() stays valid only until this call returns.
  m.edge_program = build_post_program(post, "SMAA edges", smaa_edge_fragment_source().c_str());
  if (m.edge_program) m.edge_threshold = glGetUniformLocation(m.edge_program, "u_threshold");
  m.weight_program =
      build_post_program(post, "SMAA weights", smaa_weight_fragment_source().c_str());
  if (m.weight_program) {
    m.weight_max_steps = glGetUniformLocation(m.weight_program, "u_max_steps");
    m.weight_max_diagonal_steps = glGetUniformLocation(m.weight_program, "u_max_diagonal_steps");
    m.weight_corner_rounding = glGetUniformLocation(m.weight_program, "u_corner_rounding");
    // Sampler units are stored in the program, so setting them once is enough. A draw must bind
    // edges, area, search and diagonal area to units 0 to 3 in that order.
    glUseProgram(m.weight_program);
    glUniform1i(glGetUniformLocation(m.weight_program, "u_edges"), 0);
    glUniform1i(glGetUniformLocation(m.weight_program, "u_area"), 1);
    glUniform1i(glGetUniformLocation(m.weight_program, "u_search"), 2);
    glUniform1i(glGetUniformLocation(m.weight_program, "u_diagonal_area"), 3);
  }
  m.blend_program = build_post_program(post, "SMAA blending", smaa_blend_fragment_source().c_str());
  if (m.blend_program) {
    glUseProgram(m.blend_program);
    glUniform1i(glGetUniformLocation(m.blend_program, "u_color"), 0);
    glUniform1i(glGetUniformLocation(m.blend_program, "u_blend"), 1);
  }
  glUseProgram(0);
  m.area_texture =
      lookup_texture(GL_RG8, GL_RG, SMAA_AREA_SIZE, SMAA_AREA_SIZE, make_smaa_area_texture());
  // Two tables stacked vertically, one per search direction; the shader adds SMAA_SEARCH_LEVELS to
  // the row for the second.
  m.search_texture = lookup_texture(GL_R8, GL_RED, SMAA_SEARCH_LEVELS, 2 * SMAA_SEARCH_LEVELS,
                                    make_smaa_search_texture());
  m.diagonal_area_texture =
      lookup_texture(GL_RGBA8, GL_RGBA, SMAA_DIAGONAL_AREA_SIZE, SMAA_DIAGONAL_AREA_SIZE,
                     make_smaa_diagonal_area_texture());
}

void release_targets(std::vector<GLuint>& textures, std::vector<GLuint>& fbos) {
  if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
  if (!fbos.empty()) glDeleteFramebuffers(GLsizei(fbos.size()), fbos.data());
  textures.clear();
  fbos.clear();
}

}  // namespace

void init_post(PostState& post) {
  // `ready` is set even when a program failed, so a broken shader is not recompiled on each call.
  if (post.ready) return;
  glGenSamplers(1, &post.linear_sampler);
  glSamplerParameteri(post.linear_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(post.linear_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(post.linear_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(post.linear_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  init_bloom(post);
  init_smaa(post);
  post.ready = true;
}

void release_post(PostState& post) {
  if (!post.ready) return;
  const SmaaState& m = post.smaa;
  for (GLuint program : {post.bloom.downsample_program, post.bloom.upsample_program, m.edge_program,
                         m.weight_program, m.blend_program}) {
    if (program) glDeleteProgram(program);
  }
  release_targets(post.bloom.textures, post.bloom.fbos);
  const GLuint lookups[] = {m.area_texture, m.search_texture, m.diagonal_area_texture};
  glDeleteTextures(3, lookups);
  // Slots that were not allocated hold 0, which the GL delete calls skip.
  glDeleteTextures(GLsizei(m.textures.size()), m.textures.data());
  glDeleteFramebuffers(GLsizei(m.fbos.size()), m.fbos.data());
  glDeleteSamplers(1, &post.linear_sampler);
  // Drops the stale handles together with `ready`, the recorded failures and the sizes.
  post = PostState{};
}

}  // namespace eng
