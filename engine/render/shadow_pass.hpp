// The shadow pass's GL objects and per-frame caster lists (internal to the
// render area; RenderState holds one ShadowState).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eng/ecs/world.hpp"
#include "eng/render/shadow.hpp"

namespace eng {

struct RenderState;
struct FrameCamera;
struct MaterialSlot;
struct GlobalTransform;
struct SkinnedMeshJoints;

struct ShadowProgram {
  GLuint id = 0;
  GLint view_projection = -1;
  GLint instance_base = -1;
  GLint joint_base = -1;
};

// A run of instances of one mesh in one cascade (skinned casters run alone).
struct ShadowDraw {
  std::uint32_t mesh = 0;
  std::uint32_t instance = 0;  // first model matrix in the instance buffer
  std::uint32_t count = 0;
  std::int32_t joint_base = -1;  // skinned: texel of its joint matrices
};

struct ShadowCaster {
  std::uint32_t mesh = 0;
  glm::mat4 model{1.0f};
  glm::vec4 sphere{0.0f};  // world centre, radius (infinite when unbounded)
  std::int32_t joint_base = -1;
};

// The map of a light with a CachedShadowRegion (RenderQuality::shadow_cache): the depth of the
// casters that stand still, kept between frames in its own texture, and what each frame redraws
// over a copy of it. Casters are known by their mesh and model matrix.
struct CachedShadow {
  GLuint texture = 0;  // 2D depth of the still casters alone
  GLuint fbo = 0;
  std::uint32_t size = 0;
  glm::mat4 fit{0.0f};               // the fit the still depth was drawn with
  std::vector<std::uint64_t> still;  // keys of the casters in it, sorted
  // Last frame's keys, sorted, with the frames each has kept its place.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> ages, next_ages;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;  // scratch: key, caster, sorted
  std::vector<std::uint32_t> still_list, moving_list;          // scratch: caster indices
  std::vector<std::uint8_t> marks;                             // scratch: per caster, still
  std::vector<std::uint32_t> age;                              // scratch: per caster
  bool redraw = false;                  // this frame draws the still depth again
  std::vector<ShadowDraw> still_draws;  // what it draws then
  std::vector<glm::ivec4> drawn;        // texel rects (x, y, w, h) the moving casters covered
  std::vector<glm::ivec4> restore;      // the previous frame's, copied back from the still depth
};

struct ShadowState {
  GLuint texture = 0;  // depth array, one layer per cascade
  GLuint fbo = 0;
  GLuint ubo = 0;
  std::uint32_t size = 0;
  std::uint32_t layers = 0;
  std::array<std::optional<ShadowProgram>, 2> programs{};  // plain, skinned
  std::array<std::string, 2> program_errors{};
  int light = -1;  // the shadowed light's index in the Frame block, -1 for none
  CascadeSplits splits;
  std::array<CascadeFit, MAX_SHADOW_CASCADES> fits{};
  std::vector<ShadowCaster> casters;
  std::array<std::vector<std::uint32_t>, MAX_SHADOW_CASCADES> visible{};  // caster indices
  std::array<std::vector<ShadowDraw>, MAX_SHADOW_CASCADES> draws{};
  bool cached = false;               // this frame draws the light's cached map (one layer)
  bool simple_skinned = false;       // this frame's skinned casters cast ellipsoids
  std::int32_t ellipsoid_mesh = -1;  // their mesh: a private slot of RenderState::meshes
  CachedShadow cache;
};

// Whether draws with this material go into shadow maps: opaque ones only, as
// blended and additive surfaces let light through.
bool casts_shadows(const MaterialSlot& material);

// Chooses the shadowed light, fits the cascades and gathers their casters,
// appending their model and joint matrices to the frame's instance data
// (after fill_instances, before upload_instances).
void collect_shadow_casters(RenderState& state, World& world, const FrameCamera& camera);
// Draws every cascade, then binds the map and its uniforms for the lit pass
// and rebinds the HDR target.
void draw_shadow_maps(RenderState& state);
// Adds a caster drawn with its mesh's depth (after the cascades are fitted).
void add_mesh_caster(RenderState& state, std::uint32_t mesh, const GlobalTransform& global,
                     const SkinnedMeshJoints* joints);
void release_shadows(ShadowState& shadows);
// One message per shadow program that failed to build.
std::vector<std::string> shadow_program_failures(RenderState& state);

}  // namespace eng
