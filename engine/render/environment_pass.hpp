// The renderer's skybox and environment-light GL state: cube uploads, the
// filtered irradiance and specular maps, and the skybox draw (internal to the
// render area).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eng/ecs/world.hpp"
#include "eng/render/gpu_assets.hpp"

namespace eng {

struct FrameCamera;

// A cube image as uploaded for the skybox and for filtering (with mips).
struct EnvironmentSource {
  std::uint64_t image_id = 0;
  GpuImage gpu;
  std::uint64_t version = 0;  // counts uploads, so filtered maps know when they are stale
  bool dirty = true;
  bool warned = false;
};

struct EnvironmentPass {
  bool programs_built = false;
  GLuint skybox_program = 0;
  GLint skybox_inverse = -1;
  GLint skybox_scale = -1;
  GLuint irradiance_program = 0;
  GLint irradiance_face = -1;
  GLint irradiance_size = -1;
  GLint irradiance_source_size = -1;
  GLuint specular_program = 0;
  GLint specular_face = -1;
  GLint specular_size = -1;
  GLint specular_source_size = -1;
  GLint specular_roughness = -1;
  GLuint fbo = 0;

  std::vector<EnvironmentSource> sources;
  std::uint64_t image_event_cursor = 0;

  // Maps filtered from one source, at one of its versions.
  GLuint irradiance_map = 0;
  GLuint specular_map = 0;
  std::uint64_t filtered_id = 0;
  std::uint64_t filtered_version = 0;
  std::uint64_t filter_runs = 0;

  // This frame's: the skybox cube and its pre-exposed scale, the environment
  // light's pre-exposed intensity (none while its maps are not ready).
  GLuint sky_texture = 0;
  float sky_scale = 0.0f;
  std::optional<float> environment_scale;
};

// Uploads and filters what the camera's Skybox and EnvironmentMapLight need,
// then binds the filtered maps for the standard material. Leaves the default
// framebuffer bound.
void prepare_environment(EnvironmentPass& pass, World& world, const FrameCamera& camera,
                         GLuint empty_vao);
// The Frame block's environment member: x pre-exposed intensity, y the
// specular map's last mip, z 1 while the environment light replaces the ambient term.
glm::vec4 environment_uniform(const EnvironmentPass& pass);
// Draws the skybox into the bound target wherever depth is still at the far plane.
void draw_skybox(const EnvironmentPass& pass, const FrameCamera& camera, GLuint empty_vao);
// Messages for programs that failed to build (built now if they were not yet).
void environment_program_failures(EnvironmentPass& pass, std::vector<std::string>& failures);
void release(EnvironmentPass& pass);

}  // namespace eng
