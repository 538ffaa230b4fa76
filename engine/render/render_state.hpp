// The renderer's GL objects, asset caches and per-frame scratch (internal to
// the render area: included only by its .cpp files).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eng/asset/assets.hpp"
#include "eng/ecs/world.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/environment_pass.hpp"
#include "eng/render/extended_draw.hpp"
#include "eng/render/gizmos.hpp"
#include "eng/render/gl_program.hpp"
#include "eng/render/gpu_assets.hpp"
#include "eng/render/id_index.hpp"
#include "eng/render/material.hpp"
#include "eng/render/post_state.hpp"
#include "eng/render/renderer.hpp"
#include "eng/render/shader_sources.hpp"
#include "eng/render/shadow_pass.hpp"
#include "eng/render/ssao_pass.hpp"

namespace eng {

// GPU copies are made on first use and again after an AssetEvent says the
// CPU copy was modified (dirty).
struct MeshSlot {
  GpuMesh gpu;
  bool dirty = true;
  bool drawable = false;
};

struct ImageSlot {
  GpuImage gpu;
  bool dirty = true;
  bool warned = false;
};

// A material as drawn this frame: its program features after dropping
// textures that are not (yet) available.
struct MaterialSlot {
  Handle<StandardMaterial> handle;
  std::uint64_t frame = 0;
  std::uint32_t features = 0;
  AlphaMode alpha_mode = AlphaMode::Opaque;
  bool cull_back = true;
  std::array<GLuint, 3> textures{};  // base colour, normal map, emissive
};

struct DrawItem {
  std::uint64_t key = 0;
  float depth = 0.0f;            // distance along the view direction
  std::uint32_t mesh = 0;        // dense index into RenderState::meshes
  std::uint32_t material = 0;    // dense index into RenderState::materials
  std::uint32_t model = 0;       // index into RenderState::models
  std::uint32_t instance = 0;    // position in this frame's instance buffer
  std::int32_t skin = -1;        // index into RenderState::skins when drawn skinned
  std::uint32_t joint_base = 0;  // texel of its first joint matrix in the instance buffer
  std::int32_t extension = -1;   // extended material kind; `material` then indexes its slots
  float opacity = 1.0f;          // scales the material's opacity (SeeThrough)
};

struct PointCandidate {
  float distance2 = 0.0f;    // from the camera, for keeping the nearest
  glm::vec4 position{0.0f};  // w: range
  glm::vec4 color{0.0f};     // pre-exposed candela
};

// The camera chosen for a frame, with everything its passes need.
struct FrameCamera {
  Entity entity;
  glm::mat4 view{1.0f};
  glm::mat4 view_projection{1.0f};
  Projection projection;
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, -1.0f};
  Frustum frustum;
  float exposure = 1.0f;
  glm::vec4 clear_color{0.0f};
  Tonemapping tonemapping = Tonemapping::AcesFitted;
  std::optional<DistanceFog> fog;
  std::optional<Bloom> bloom;
  std::optional<Smaa> smaa;
};

struct RenderState {
  bool gl_ready = false;
  std::uint64_t frame = 0;
  std::array<std::optional<StandardProgram>, SHADER_VARIANT_COUNT> programs{};
  std::array<std::string, SHADER_VARIANT_COUNT> program_errors{};
  GLuint tonemap_program = 0;
  GLint tonemap_curve = -1;
  GLuint gizmo_program = 0;
  GLint gizmo_view_projection = -1;
  GLint gizmo_viewport = -1;
  GLint gizmo_pixel_scale = -1;
  GLint gizmo_cover_count = -1;
  GLint gizmo_covers = -1;
  GLuint frame_ubo = 0;
  GLuint instance_buffer = 0;
  GLuint instance_texture = 0;
  std::size_t instance_capacity = 0;  // vec4 texels
  GLuint empty_vao = 0;
  GLuint gizmo_vao = 0;
  GLuint gizmo_vbo = 0;
  std::size_t gizmo_capacity = 0;         // bytes
  std::vector<StrokeVertex> gizmo_quads;  // kept between frames
  GLuint hdr_fbo = 0;
  GLuint hdr_color = 0;
  GLuint hdr_depth = 0;
  glm::uvec2 target_size{0};
  GLuint ldr_fbo = 0;  // the tonemapped scene before its blit to the window
  GLuint ldr_color = 0;
  glm::uvec2 ldr_size{0};
  bool target_upscaled = false;  // smaller than the window, so filtered when resolved
  bool low_shading = false;      // this frame's materials take FEATURE_LOW_SHADING
  bool cpu_mipmaps = false;      // this frame's uploads build their mip chains on the CPU
  PostState post;
  EnvironmentPass environment;

  // Asset ids map to dense slot indices, which sort keys and draw items use.
  IdIndex mesh_index;
  IdIndex image_index;
  IdIndex material_index;
  std::vector<MeshSlot> meshes;
  std::vector<ImageSlot> images;
  std::vector<MaterialSlot> materials;
  std::uint64_t mesh_event_cursor = 0;
  std::uint64_t image_event_cursor = 0;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;
  std::vector<glm::mat4> models;
  std::vector<const std::vector<glm::mat4>*> skins;  // joint matrices, valid for the frame
  std::vector<PointCandidate> points;
  std::vector<glm::vec4> instances;
  std::vector<std::uint8_t> readback;
  std::vector<std::string> pending_screenshots;
  std::uint64_t screenshot_cursor = 0;
  RenderStats stats;
  ShadowState shadows;
  SsaoState ssao;
  ExtendedMaterialState extended;
};

// GL set-up and teardown (render_resources.cpp).
void init_gl(RenderState& state);
void release_gl(RenderState& state);
void resize_hdr_target(RenderState& state, glm::uvec2 size, bool upscaled);
void resize_ldr_target(RenderState& state, glm::uvec2 size);
// The program for `features`, built on first use; null when it failed to build.
const StandardProgram* standard_program(RenderState& state, std::uint32_t features);
// Marks GPU copies dirty (or frees them) from this frame's asset events.
void apply_asset_events(RenderState& state, World& world);
// After an upload the dirty rectangles are done with, and a GPU-only image
// lets go of its pixels (without an event: nothing changed for its users).
void forget_uploaded_pixels(World& world, Handle<Image> handle, bool uploaded);
// The dense index of the mesh's GPU copy, uploaded if needed; none when the
// mesh is missing or cannot be drawn.
std::optional<std::uint32_t> mesh_slot(RenderState& state, World& world, Handle<Mesh> handle);
// The 2-D texture of an image, uploaded (or its changes) if needed; 0 when the
// image is missing, not 2-D or cannot be uploaded.
GLuint image_texture(RenderState& state, World& world, const std::optional<Handle<Image>>& handle);
// The dense index of the material as drawn this frame; none when missing.
std::optional<std::uint32_t> material_slot(RenderState& state, World& world,
                                           Handle<StandardMaterial> handle);

// Extended materials (extended_draw.cpp): their draws join this frame's
// opaque and transparent lists; a batch of them is drawn by draw_extended.
// One past the last item drawn together with items[first]: the same mesh, material and
// opacity, unskinned (each skinned draw has its own joints, so it is never batched).
std::size_t batch_end(const std::vector<DrawItem>& items, std::size_t first);

// Draws `items` batch by batch with GL state set only when it changes: extended
// materials through `extended(first, count)`, the rest with the program
// `program_for(slot, skinned)` gives (null skips the batch) and `bind(program, slot, opacity)`
// once per run of one material at one opacity. Returns the standard batches drawn.
template <class ProgramFor, class Bind, class Extended>
std::size_t draw_batches(const RenderState& s, const std::vector<DrawItem>& items,
                         ProgramFor program_for, Bind bind, Extended extended) {
  decltype(program_for(s.materials.front(), false)) current = nullptr;
  std::uint32_t material = UINT32_MAX, mesh = UINT32_MAX;
  float opacity = 1.0f;
  std::size_t batches = 0;
  for (std::size_t i = 0; i < items.size();) {
    const std::size_t end = batch_end(items, i);
    const DrawItem& first = items[i];
    const bool skinned = first.skin >= 0;
    if (first.extension >= 0) {
      extended(first, GLsizei(end - i));
      current = nullptr;  // it changed the program, material and mesh bindings
      material = mesh = UINT32_MAX;
    } else if (const auto program = program_for(s.materials[first.material], skinned)) {
      if (program != current) {
        glUseProgram(program->id);
        current = program;
        material = UINT32_MAX;
      }
      if (material != first.material || opacity != first.opacity) {
        material = first.material;
        opacity = first.opacity;
        bind(*program, s.materials[first.material], opacity);
      }
      const GpuMesh& gpu = s.meshes[first.mesh].gpu;
      if (mesh != first.mesh) {
        mesh = first.mesh;
        glBindVertexArray(gpu.vao);
      }
      glUniform1i(program->instance_base, GLint(first.instance));
      if (skinned) glUniform1i(program->joint_base, GLint(first.joint_base));
      draw_mesh_instanced(gpu, GLsizei(end - i));
      ++batches;
    }
    i = end;
  }
  glBindVertexArray(0);
  return batches;
}
void collect_extended_draws(RenderState& state, World& world, const FrameCamera& camera);
void draw_extended(RenderState& state, World& world, const DrawItem& first, GLsizei count,
                   ExtensionPass pass = ExtensionPass::Main);
void release_extended(ExtendedMaterialState& state);
// The frame's opaque extended draws of kinds that cast shadows, as shadow casters.
void add_extended_shadow_casters(RenderState& state, World& world);
// Sets the standard material uniforms, textures, culling and blending of a
// slot (renderer.cpp); `base` replaces the slot's asset when given.
void bind_material(World& world, const StandardProgram& program, const MaterialSlot& slot,
                   const StandardMaterial* base = nullptr);

}  // namespace eng
