// Programs, samplers and lookup textures of the post-processing passes.
#include "eng/core/log.hpp"
#include "eng/render/gl_program.hpp"
#include "eng/render/post_shaders.hpp"
#include "eng/render/post_state.hpp"
#include "eng/render/shader_sources.hpp"

namespace eng {

namespace {

GLuint build_post_program(PostState& post, const char* name, const char* fragment) {
  ProgramBuild build = build_program(tonemap_vertex_source(), fragment);
  if (!build.program) {
    log::logger("eng::render")->error("{} program failed to build: {}", name, build.log);
    post.failures.push_back(std::string(name) + ": " + build.log);
    return 0;
  }
  glUseProgram(*build.program);
  glUniform1i(glGetUniformLocation(*build.program, "u_source"), 0);
  glUseProgram(0);
  return *build.program;
}

void init_bloom(PostState& post) {
  BloomState& b = post.bloom;
  b.downsample_program = build_post_program(post, "bloom downsample", bloom_downsample_fragment_source());
  if (b.downsample_program) {
    b.down_texel = glGetUniformLocation(b.downsample_program, "u_texel");
    b.down_first = glGetUniformLocation(b.downsample_program, "u_first");
    b.down_threshold = glGetUniformLocation(b.downsample_program, "u_threshold");
  }
  b.upsample_program = build_post_program(post, "bloom upsample", bloom_upsample_fragment_source());
  if (b.upsample_program) b.up_radius = glGetUniformLocation(b.upsample_program, "u_radius");
}

void release_targets(std::vector<GLuint>& textures, std::vector<GLuint>& fbos) {
  if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
  if (!fbos.empty()) glDeleteFramebuffers(GLsizei(fbos.size()), fbos.data());
  textures.clear();
  fbos.clear();
}

}  // namespace

void init_post(PostState& post) {
  if (post.ready) return;
  glGenSamplers(1, &post.linear_sampler);
  glSamplerParameteri(post.linear_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(post.linear_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(post.linear_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(post.linear_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  init_bloom(post);
  post.ready = true;
}

void release_post(PostState& post) {
  if (!post.ready) return;
  for (GLuint program : {post.bloom.downsample_program, post.bloom.upsample_program}) {
    if (program) glDeleteProgram(program);
  }
  release_targets(post.bloom.textures, post.bloom.fbos);
  glDeleteSamplers(1, &post.linear_sampler);
  post = PostState{};
}

}  // namespace eng
