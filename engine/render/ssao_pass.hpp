// The depth/normal prepass and ambient occlusion passes: GL objects and
// programs (internal to the render area; RenderState holds one SsaoState).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eng/ecs/world.hpp"

namespace eng {

struct RenderState;
struct FrameCamera;
struct MaterialSlot;

struct PrepassProgram {
  GLuint id = 0;
  GLint instance_base = -1;
  GLint joint_base = -1;
};

struct SsaoState {
  GLuint prepass_fbo = 0;
  GLuint depth = 0;   // prepass depth texture
  GLuint normal = 0;  // world normals, encoded into RGBA8
  GLuint raw_fbo = 0;
  GLuint raw = 0;  // occlusion before the blur
  GLuint blur_fbo = 0;
  GLuint occlusion = 0;
  GLuint white = 0;  // bound instead when there is no occlusion this frame
  glm::uvec2 size{0};
  std::array<std::optional<PrepassProgram>, 2> prepass_programs{};  // standard: plain, skinned
  std::array<std::string, 2> prepass_errors{};
  bool programs_built = false;
  GLuint ssao_program = 0;
  GLuint blur_program = 0;
};

// The prepass program of a material: the standard one has no discard. A
// material with its own discard (PrepassDiscard) builds and returns its own here.
const PrepassProgram* prepass_program_for(RenderState& state, World& world,
                                          const MaterialSlot& material, bool skinned);
// Per-material prepass state (face culling; a material's own discard inputs would be bound here).
void bind_prepass_material(World& world, const PrepassProgram& program,
                           const MaterialSlot& material);

// When the camera has ScreenSpaceAmbientOcclusion and RenderQuality::ssao is
// on: draws the prepass of this frame's opaque draws and the blurred
// occlusion from it. Binds the occlusion (white otherwise) for the lit pass
// and rebinds the HDR target. After upload_instances.
void draw_ambient_occlusion(RenderState& state, World& world, const FrameCamera& camera);
void release_ssao(SsaoState& ssao);
// One message per prepass or occlusion program that failed to build.
std::vector<std::string> ssao_program_failures(RenderState& state);

}  // namespace eng
