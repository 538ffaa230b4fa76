// Skybox and environment light on the GPU: the camera's cube images are
// uploaded with mips, filtered into irradiance and specular maps whenever
// they change, and the skybox is drawn behind the opaque scene.
#include "eng/render/environment_pass.hpp"

#include <algorithm>

#include "eng/asset/assets.hpp"
#include "eng/core/check.hpp"
#include "eng/core/log.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/render/environment.hpp"
#include "eng/render/environment_shaders.hpp"
#include "eng/render/gl_program.hpp"
#include "eng/render/image_data.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/render_state.hpp"
#include "eng/render/shader_sources.hpp"

namespace eng {

namespace {

// The flag is set before any build, so a program that fails is not rebuilt every frame; its handle
// stays 0 and the users of each program test for that.
void build_programs(EnvironmentPass& p) {
  p.programs_built = true;
  p.skybox_program =
      build_program_logged("skybox", far_plane_vertex_source(), skybox_fragment_source());
  if (p.skybox_program) {
    p.skybox_inverse = glGetUniformLocation(p.skybox_program, "u_inverse");
    p.skybox_scale = glGetUniformLocation(p.skybox_program, "u_scale");
    // glUniform1i writes to the program in use, so each program is made current before its sampler
    // is set. The texture unit is constant, which is why it is set once here and not per draw.
    glUseProgram(p.skybox_program);
    glUniform1i(glGetUniformLocation(p.skybox_program, "u_sky"), SKYBOX_TEXTURE_UNIT);
  }
  p.irradiance_program = build_program_logged("irradiance filter", far_plane_vertex_source(),
                                              irradiance_fragment_source());
  if (p.irradiance_program) {
    p.irradiance_face = glGetUniformLocation(p.irradiance_program, "u_face");
    p.irradiance_size = glGetUniformLocation(p.irradiance_program, "u_size");
    p.irradiance_source_size = glGetUniformLocation(p.irradiance_program, "u_source_size");
    glUseProgram(p.irradiance_program);
    glUniform1i(glGetUniformLocation(p.irradiance_program, "u_source"), SKYBOX_TEXTURE_UNIT);
  }
  p.specular_program = build_program_logged("specular filter", far_plane_vertex_source(),
                                            specular_fragment_source());
  if (p.specular_program) {
    p.specular_face = glGetUniformLocation(p.specular_program, "u_face");
    p.specular_size = glGetUniformLocation(p.specular_program, "u_size");
    p.specular_source_size = glGetUniformLocation(p.specular_program, "u_source_size");
    p.specular_roughness = glGetUniformLocation(p.specular_program, "u_roughness");
    glUseProgram(p.specular_program);
    glUniform1i(glGetUniformLocation(p.specular_program, "u_source"), SKYBOX_TEXTURE_UNIT);
  }
  glUseProgram(0);
}

// Marks the sources whose image had an event, so that source_for uploads them again on next use. A
// removed image loses its texture at once, but its entry stays and keeps its version count, so a
// later upload under the same id still differs from the version last filtered.
void apply_image_events(EnvironmentPass& p, World& world) {
  const Messages<AssetEvent<Image>>* events = world.resource<Messages<AssetEvent<Image>>>();
  if (events == nullptr) return;
  events->for_each_from(p.image_event_cursor, [&](const AssetEvent<Image>& e) {
    for (EnvironmentSource& source : p.sources) {
      if (source.image_id != e.handle.id.value) continue;
      source.dirty = true;
      if (e.kind == AssetEventKind::Removed) release(source.gpu);
    }
  });
  // The next call resumes here, so an event is not applied twice.
  p.image_event_cursor = events->next_id();
}

// The uploaded cube of `handle`; null while it is not loaded or not a cube.
const EnvironmentSource* source_for(EnvironmentPass& p, World& world, Handle<Image> handle) {
  const Assets<Image>* assets = world.resource<Assets<Image>>();
  const Image* image = assets ? assets->get(handle) : nullptr;
  if (image == nullptr) return nullptr;
  auto it = std::find_if(p.sources.begin(), p.sources.end(),
                         [&](const EnvironmentSource& s) { return s.image_id == handle.id.value; });
  if (it == p.sources.end()) {
    // A new entry starts dirty and falls through to the upload below. Growing the vector can move
    // the entries, so a pointer returned earlier must not be used after a call with another
    // handle.
    it = p.sources.emplace(p.sources.end());
    it->image_id = handle.id.value;
  }
  if (it->dirty) {
    // Cleared before the upload is tried: an image that fails is not retried every frame, only
    // after its next event.
    it->dirty = false;
    // A GPU-only image touched without new pixels keeps the texture it has.
    const bool cube = image_view(*image) == ImageView::Cube;
    const RenderQuality* quality = world.resource<RenderQuality>();
    // The mip chain is built on the CPU only when the quality settings turn GPU mipmaps off, the
    // image has a single level and it passes validation. Without a RenderQuality resource the GPU
    // path is taken.
    const bool chain_on_cpu = cube && quality != nullptr && !quality->gpu_mipmaps &&
                              image->mip_levels == 1 && !validate_image(*image);
    // Declared outside the branch because `upload` may refer to it until update_image has run.
    std::optional<Image> chained;
    if (chain_on_cpu) chained = with_mip_chain(*image);
    const Image& upload = chained ? *chained : *image;
    // The order matters: an image that is not a cube is rejected before update_image is called. A
    // true result from update_image counts as failure here, and the texture is released, so later
    // calls return null from the last line until a new event arrives.
    if (!cube || update_image(upload, it->gpu) || it->gpu.target != GL_TEXTURE_CUBE_MAP) {
      release(it->gpu);
      if (!it->warned) {
        log::logger("eng::render")
            ->warn("image {} is not a six-layer square cube image; no sky from it",
                   handle.id.value);
        it->warned = true;
      }
      return nullptr;
    }
    // The filters read a full mip chain whatever the image's own sampler says; the skybox reads
    // level 0.
    glBindTexture(GL_TEXTURE_CUBE_MAP, it->gpu.texture);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // 1000 and -1000 are the GL defaults for these limits, so this lifts any narrower range set on
    // the texture.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 1000);
    glTexParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_LOD, -1000.0f);
    glTexParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LOD, 1000.0f);
    if (!chain_on_cpu) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    // The first upload makes this 1, while filtered_version starts at 0, so a fresh source is
    // always filtered.
    ++it->version;
    forget_uploaded_pixels(world, handle, true);
  }
  return it->gpu.texture != 0 ? &*it : nullptr;
}

// Allocates storage without pixels for all six faces of every level; render_faces fills it later.
// Each level halves the size, so the specular map has faces of 128, 64, 32, 16, 8 and 4 texels.
GLuint make_cube(GLsizei size, GLint mips) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  for (GLint mip = 0; mip < mips; ++mip) {
    for (GLenum face = 0; face < 6; ++face) {
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, mip, GL_RGBA16F, std::max(size >> mip, 1),
                   std::max(size >> mip, 1), 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    }
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
  // The chain stops before 1 texel, so the last level must be declared, or the texture would be
  // incomplete under a mipmapped filter.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mips - 1);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
                  mips > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
    glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  return texture;
}

// Draws one mip level of a cube, one face at a time. The caller must already have bound the
// framebuffer, the filter program, a vertex array and the source cube, and set the other uniforms.
void render_faces(GLuint texture, GLint mip, GLsizei size, GLint face_uniform) {
  glViewport(0, 0, size, size);
  for (GLint face = 0; face < 6; ++face) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                           GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), texture, mip);
    CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
          "an environment map face must be a complete render target");
    glUniform1i(face_uniform, face);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
}

// Renders 6 irradiance faces and 6 faces for each of 6 specular mips, 42 draws in all, which is
// why prepare_environment calls it only when the source has changed. The maps and framebuffer are
// created on the first run and reused.
void filter_environment(EnvironmentPass& p, const EnvironmentSource& source, float source_size,
                        GLuint empty_vao) {
  if (p.irradiance_map == 0) p.irradiance_map = make_cube(GLsizei(IRRADIANCE_MAP_SIZE), 1);
  if (p.specular_map == 0)
    p.specular_map = make_cube(GLsizei(SPECULAR_MAP_SIZE), GLint(SPECULAR_MAP_MIPS));
  if (p.fbo == 0) glGenFramebuffers(1, &p.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
  // Depth test, blending and culling are switched off so that the triangle overwrites every texel.
  // They are not switched back on here, so later passes must set what they need.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0 + SKYBOX_TEXTURE_UNIT);
  glBindTexture(GL_TEXTURE_CUBE_MAP, source.gpu.texture);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(empty_vao);
  glUseProgram(p.irradiance_program);
  glUniform1f(p.irradiance_size, float(IRRADIANCE_MAP_SIZE));
  glUniform1f(p.irradiance_source_size, source_size);
  render_faces(p.irradiance_map, 0, GLsizei(IRRADIANCE_MAP_SIZE), p.irradiance_face);
  glUseProgram(p.specular_program);
  glUniform1f(p.specular_source_size, source_size);
  for (std::uint32_t mip = 0; mip < SPECULAR_MAP_MIPS; ++mip) {
    // The shader divides gl_FragCoord by the size, so it must match the viewport of this mip. Mip
    // 5, for example, is 4 texels wide and holds roughness 1.
    const GLsizei size = std::max(GLsizei(SPECULAR_MAP_SIZE >> mip), 1);
    glUniform1f(p.specular_size, float(size));
    glUniform1f(p.specular_roughness, specular_mip_roughness(mip));
    render_faces(p.specular_map, GLint(mip), size, p.specular_face);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Remembers what the maps were made from; prepare_environment compares both values to skip the
  // work on later frames.
  p.filtered_id = source.image_id;
  p.filtered_version = source.version;
  ++p.filter_runs;
}

}  // namespace

// Clears this frame's results first, so each early exit or failed step leaves no skybox and no
// environment light. Events are applied before the camera's components are looked at, so changes
// are noted even while the camera uses neither.
void prepare_environment(EnvironmentPass& p, World& world, const FrameCamera& camera,
                         GLuint empty_vao) {
  p.sky_texture = 0;
  p.environment_scale.reset();
  apply_image_events(p, world);
  const Skybox* sky = world.get<Skybox>(camera.entity);
  const EnvironmentMapLight* light = world.get<EnvironmentMapLight>(camera.entity);
  if (sky == nullptr && light == nullptr) return;
  if (!p.programs_built) build_programs(p);
  // Lets linear filtering blend across face borders; otherwise seams would show, most of all on
  // the 4-texel specular faces.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  if (sky != nullptr && p.skybox_program != 0) {
    if (const EnvironmentSource* source = source_for(p, world, sky->image)) {
      p.sky_texture = source->gpu.texture;
      // Texture and scale are copied out because the light's source_for call below may move the
      // entries. With exposure_scale(9.7), about 0.001, the default brightness of 1000 gives a
      // scale near 1.
      p.sky_scale = sky->brightness * camera.exposure;
    }
  }
  // One filter run fills both maps, so both programs are required.
  if (light != nullptr && p.irradiance_program != 0 && p.specular_program != 0) {
    if (const EnvironmentSource* source = source_for(p, world, light->image)) {
      if (p.filtered_id != source->image_id || p.filtered_version != source->version) {
        const Image* image = world.resource<Assets<Image>>()->get(light->image);
        // source_for has just found this image, so neither the resource nor the lookup is null.
        // Cube faces are square, so the width is enough.
        filter_environment(p, *source, float(image->width), empty_vao);
      }
      p.environment_scale = light->intensity * camera.exposure;
      glActiveTexture(GL_TEXTURE0 + IRRADIANCE_MAP_TEXTURE_UNIT);
      glBindTexture(GL_TEXTURE_CUBE_MAP, p.irradiance_map);
      glActiveTexture(GL_TEXTURE0 + SPECULAR_MAP_TEXTURE_UNIT);
      glBindTexture(GL_TEXTURE_CUBE_MAP, p.specular_map);
      glActiveTexture(GL_TEXTURE0);
    }
  }
}

glm::vec4 environment_uniform(const EnvironmentPass& p) {
  if (!p.environment_scale) return glm::vec4(0.0f);
  // The last mip, 5, undoes specular_mip_roughness: roughness 0.4 times 5 is mip 2.
  return {*p.environment_scale, float(SPECULAR_MAP_MIPS - 1), 1.0f, 0.0f};
}

// Must follow prepare_environment in the same frame and the opaque draws, whose depth decides
// which pixels remain sky.
void draw_skybox(const EnvironmentPass& p, const FrameCamera& camera, GLuint empty_vao) {
  if (p.sky_texture == 0) return;
  // Directions only: the projection times the view's rotation, without its translation.
  const glm::mat4 projection = camera.view_projection * glm::inverse(camera.view);
  // Dropping the translation keeps the sky fixed when the camera moves and lets the shader read
  // the unprojected point as a direction.
  const glm::mat4 inverse = glm::inverse(projection * glm::mat4(glm::mat3(camera.view)));
  glEnable(GL_DEPTH_TEST);
  // The triangle lies at depth 1, equal to a depth buffer cleared to 1, so GL_LESS would reject it
  // everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(p.skybox_program);
  glUniformMatrix4fv(p.skybox_inverse, 1, GL_FALSE, &inverse[0][0]);
  glUniform1f(p.skybox_scale, p.sky_scale);
  glActiveTexture(GL_TEXTURE0 + SKYBOX_TEXTURE_UNIT);
  glBindTexture(GL_TEXTURE_CUBE_MAP, p.sky_texture);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
  glDepthFunc(GL_LESS);
  // The mask must be on again because glClear leaves depth untouched while it is off.
  glDepthMask(GL_TRUE);
}

void environment_program_failures(EnvironmentPass& p, std::vector<std::string>& failures) {
  if (!p.programs_built) build_programs(p);
  if (!p.skybox_program) failures.push_back("skybox");
  if (!p.irradiance_program) failures.push_back("irradiance filter");
  if (!p.specular_program) failures.push_back("specular filter");
}

// Needs the GL context current. Resetting the whole struct also clears programs_built, so the pass
// can be used again and rebuilds its programs on demand.
void release(EnvironmentPass& p) {
  for (EnvironmentSource& source : p.sources) release(source.gpu);
  for (GLuint program : {p.skybox_program, p.irradiance_program, p.specular_program}) {
    if (program) glDeleteProgram(program);
  }
  const GLuint textures[] = {p.irradiance_map, p.specular_map};
  glDeleteTextures(2, textures);
  if (p.fbo) glDeleteFramebuffers(1, &p.fbo);
  p = EnvironmentPass{};
}

}  // namespace eng
