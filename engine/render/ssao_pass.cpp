// The depth/normal prepass of opaque draws and the screen-space ambient
// occlusion computed from it, blurred and handed to the lit pass.
#include "eng/render/ssao_pass.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "eng/core/log.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_state.hpp"
#include "eng/render/ssao.hpp"
#include "eng/render/ssao_sources.hpp"

namespace eng {

namespace {

// Reach of the occlusion samples around each point, in metres.
constexpr float SSAO_RADIUS = 0.8f;

// The flag is set before compiling, so a failed build is not tried again each frame; its program
// stays 0 and callers test for that.
void build_fullscreen_programs(SsaoState& o) {
  if (o.programs_built) return;
  o.programs_built = true;
  o.ssao_program = build_program_logged("ambient occlusion", tonemap_vertex_source(),
                                        ssao_fragment_source(), nullptr);
  if (o.ssao_program) {
    // Sampler uniforms can only be set on the current program. Units 0 and 1 match the depth and
    // normal binds in draw_occlusion.
    glUseProgram(o.ssao_program);
    glUniform1i(glGetUniformLocation(o.ssao_program, "u_depth"), 0);
    glUniform1i(glGetUniformLocation(o.ssao_program, "u_normal"), 1);
  }
  o.blur_program = build_program_logged("ambient occlusion blur", tonemap_vertex_source(),
                                        ssao_blur_fragment_source(), nullptr);
  if (o.blur_program) {
    glUseProgram(o.blur_program);
    glUniform1i(glGetUniformLocation(o.blur_program, "u_ao"), 0);
    glUniform1i(glGetUniformLocation(o.blur_program, "u_depth"), 1);
  }
  glUseProgram(0);
  // One texel that reads as 1.0, meaning no occlusion. It is made even if both programs fail,
  // because draw_ambient_occlusion falls back to it.
  const unsigned char white = 255;
  glGenTextures(1, &o.white);
  glBindTexture(GL_TEXTURE_2D, o.white);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter wants mipmaps; with only level 0 present the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Gives the texture fresh, undefined storage. Clamping makes lookups beyond the screen border
// return the border texel instead of wrapping to the opposite side. It also clears the 2D binding
// of whichever unit is active.
void texture_2d(GLuint texture, GLenum internal, GLenum format, GLenum type, glm::uvec2 size) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), GLsizei(size.x), GLsizei(size.y), 0, format, type,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// A `depth` of 0 means the target has no depth attachment. The framebuffer is left bound;
// resize_targets unbinds it after the last one.
void attach_checked(GLuint fbo, GLuint color, GLuint depth) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (depth != 0)
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
        "ambient occlusion targets must be complete");
}

// Returns at once while the size is unchanged; otherwise it allocates the storage again under the
// same names and checks completeness anew. Depth is a texture rather than a renderbuffer because
// the occlusion draw samples it after the prepass.
void resize_targets(SsaoState& o, glm::uvec2 size) {
  if (o.prepass_fbo != 0 && o.size == size) return;
  if (o.prepass_fbo == 0) {
    GLuint fbos[3];
    glGenFramebuffers(3, fbos);
    o.prepass_fbo = fbos[0];
    o.raw_fbo = fbos[1];
    o.blur_fbo = fbos[2];
    GLuint textures[4];
    glGenTextures(4, textures);
    o.depth = textures[0];
    o.normal = textures[1];
    o.raw = textures[2];
    o.occlusion = textures[3];
  }
  texture_2d(o.depth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, size);
  texture_2d(o.normal, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, size);
  texture_2d(o.raw, GL_R8, GL_RED, GL_UNSIGNED_BYTE, size);
  texture_2d(o.occlusion, GL_R8, GL_RED, GL_UNSIGNED_BYTE, size);
  attach_checked(o.prepass_fbo, o.normal, o.depth);
  attach_checked(o.raw_fbo, o.raw, 0);
  attach_checked(o.blur_fbo, o.occlusion, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  o.size = size;
}

// Each slot has three states: empty is not tried yet, id 0 is a failed build, anything else is
// ready. The result points into `o`, so it must not be kept past release_ssao.
const PrepassProgram* standard_prepass_program(SsaoState& o, bool skinned) {
  std::optional<PrepassProgram>& slot = o.prepass_programs[skinned ? 1 : 0];
  if (slot) return slot->id ? &*slot : nullptr;
  const std::uint32_t features = skinned ? FEATURE_SKINNED : 0u;
  const GLuint id =
      build_program_logged("prepass", standard_vertex_source(features),
                           prepass_fragment_source(features), &o.prepass_errors[skinned ? 1 : 0]);
  // Filled before the id is tested, so that a failure is remembered and the next call returns null
  // without compiling again.
  slot = PrepassProgram{};
  if (id == 0) return nullptr;
  slot->id = id;
  slot->instance_base = glGetUniformLocation(id, "u_instance_base");
  slot->joint_base = glGetUniformLocation(id, "u_joint_base");
  glUseProgram(id);
  glUniform1i(glGetUniformLocation(id, "u_instances"), INSTANCE_TEXTURE_UNIT);
  const GLuint block = glGetUniformBlockIndex(id, "Frame");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(id, block, FRAME_UNIFORM_BINDING);
  glUseProgram(0);
  return &*slot;
}

// Needs resize_targets to have run. Only the opaque list is drawn, so blended surfaces leave no
// depth or normal here and cast no occlusion.
void draw_prepass(RenderState& s, World& world) {
  glBindFramebuffer(GL_FRAMEBUFFER, s.ssao.prepass_fbo);
  glViewport(0, 0, GLsizei(s.ssao.size.x), GLsizei(s.ssao.size.y));
  // Pixels that no opaque draw covers keep this colour and depth 1.0.
  glClearColor(0.5f, 1.0f, 0.5f, 1.0f);
  glClearDepth(1.0);
  // glClear obeys the depth mask, so with writes off the old depth would survive the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  // The first callback picks the program, the second sets material state, and the third takes over
  // for extended materials.
  draw_batches(
      s, s.opaque,
      [&](const MaterialSlot& slot, bool skinned) {
        return prepass_program_for(s, world, slot, skinned);
      },
      [&](const PrepassProgram& program, const MaterialSlot& slot, float) {
        bind_prepass_material(world, program, slot);
      },
      // Extended materials run their own shader here, so their discards cut the prepass too.
      [&](const DrawItem& first, GLsizei count) {
        draw_extended(s, world, first, count, ExtensionPass::Prepass);
      });
  // Culling is left as the last material set it; the full-screen triangles that follow must not be
  // culled.
  glDisable(GL_CULL_FACE);
}

void bind_2d(int unit, GLuint texture) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

// Two full-screen draws: the first writes raw occlusion to o.raw, the second blurs that into
// o.occlusion, which the lit pass receives. The viewport is still the one draw_prepass set, and
// all these targets share its size.
void draw_occlusion(RenderState& s, const FrameCamera& camera,
                    const ScreenSpaceAmbientOcclusion& settings) {
  SsaoState& o = s.ssao;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glBindVertexArray(s.empty_vao);
  const glm::mat4 projection = projection_matrix(camera.projection);
  const glm::mat4 inverse = glm::inverse(projection);
  // Taking the upper 3x3 drops the camera's translation, which must not affect directions such as
  // normals.
  const glm::mat3 rotation = glm::mat3(camera.view);
  glBindFramebuffer(GL_FRAMEBUFFER, o.raw_fbo);
  glUseProgram(o.ssao_program);
  glUniformMatrix4fv(glGetUniformLocation(o.ssao_program, "u_projection"), 1, GL_FALSE,
                     &projection[0][0]);
  glUniformMatrix4fv(glGetUniformLocation(o.ssao_program, "u_inverse_projection"), 1, GL_FALSE,
                     &inverse[0][0]);
  glUniformMatrix3fv(glGetUniformLocation(o.ssao_program, "u_view_rotation"), 1, GL_FALSE,
                     &rotation[0][0]);
  glUniform1f(glGetUniformLocation(o.ssao_program, "u_radius"), SSAO_RADIUS);
  // A zero or negative setting is raised to one centimetre, so the shader never gets an empty
  // thickness.
  glUniform1f(glGetUniformLocation(o.ssao_program, "u_thickness"),
              std::max(settings.constant_object_thickness, 0.01f));
  glUniform1i(glGetUniformLocation(o.ssao_program, "u_samples"),
              ssao_sample_count(settings.quality_level));
  bind_2d(0, o.depth);
  bind_2d(1, o.normal);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindFramebuffer(GL_FRAMEBUFFER, o.blur_fbo);
  glUseProgram(o.blur_program);
  glUniform2f(glGetUniformLocation(o.blur_program, "u_near_far"), camera.projection.near,
              camera.projection.far);
  bind_2d(0, o.raw);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Unbinding keeps these textures from being sampled while a later prepass renders into them, and
  // ending with unit 0 leaves that one active.
  bind_2d(1, 0);
  bind_2d(0, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  // Depth writes go back on because the mask is global state and would also silence later draws
  // and depth clears.
  glDepthMask(GL_TRUE);
}

}  // namespace

// The choice depends on skinning alone; world and material are ignored. Null means the program
// failed to build.
const PrepassProgram* prepass_program_for(RenderState& s, World&, const MaterialSlot&,
                                          bool skinned) {
  return standard_prepass_program(s.ssao, skinned);
}

// Both branches set the state outright, since culling carries over from the batch before.
void bind_prepass_material(World&, const PrepassProgram&, const MaterialSlot& material) {
  if (material.cull_back) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
}

// Runs before the lit pass, and on either path leaves a valid occlusion texture bound and the HDR
// target ready to draw into. The programs are built first, even with the effect off, because the
// white texture comes from the same function.
void draw_ambient_occlusion(RenderState& s, World& world, const FrameCamera& camera) {
  SsaoState& o = s.ssao;
  build_fullscreen_programs(o);
  const RenderQuality* quality = world.resource<RenderQuality>();
  const ScreenSpaceAmbientOcclusion* settings =
      world.get<ScreenSpaceAmbientOcclusion>(camera.entity);
  // The camera must carry the component, while a missing RenderQuality resource counts as allowed.
  // A failed prepass program is not tested here.
  const bool on = settings != nullptr && (quality == nullptr || quality->ssao) && o.ssao_program &&
                  o.blur_program;
  if (on) {
    // Sized only when the effect is on, so a scene that never uses it allocates no targets.
    resize_targets(o, s.target_size);
    draw_prepass(s, world);
    draw_occlusion(s, camera, *settings);
  }
  bind_2d(AMBIENT_OCCLUSION_TEXTURE_UNIT, on ? o.occlusion : o.white);
  glActiveTexture(GL_TEXTURE0);
  // The passes above bind their own framebuffers, so the lit target and its viewport are set again
  // here.
  glBindFramebuffer(GL_FRAMEBUFFER, s.hdr_fbo);
  glViewport(0, 0, GLsizei(s.target_size.x), GLsizei(s.target_size.y));
}

// Needs the GL context current. Targets that were never created have name 0, which the framebuffer
// and texture deletes ignore. The final reset also clears programs_built and the prepass slots, so
// a later draw builds everything again.
void release_ssao(SsaoState& o) {
  for (auto& p : o.prepass_programs) {
    if (p && p->id) glDeleteProgram(p->id);
  }
  for (const GLuint program : {o.ssao_program, o.blur_program}) {
    if (program) glDeleteProgram(program);
  }
  const GLuint fbos[] = {o.prepass_fbo, o.raw_fbo, o.blur_fbo};
  glDeleteFramebuffers(3, fbos);
  const GLuint textures[] = {o.depth, o.normal, o.raw, o.occlusion, o.white};
  glDeleteTextures(5, textures);
  o = SsaoState{};
}

// Builds whatever has not been tried yet and reuses remembered results, so calling it again
// compiles nothing. An empty list means all four programs built. Only prepass entries carry the
// error text, as in "prepass (skinned): " followed by the log.
std::vector<std::string> ssao_program_failures(RenderState& s) {
  std::vector<std::string> failures;
  build_fullscreen_programs(s.ssao);
  if (!s.ssao.ssao_program) failures.push_back("ambient occlusion");
  if (!s.ssao.blur_program) failures.push_back("ambient occlusion blur");
  for (const bool skinned : {false, true}) {
    if (standard_prepass_program(s.ssao, skinned) == nullptr) {
      failures.push_back(std::string("prepass") + (skinned ? " (skinned)" : "") + ": " +
                         s.ssao.prepass_errors[skinned ? 1 : 0]);
    }
  }
  return failures;
}

}  // namespace eng
