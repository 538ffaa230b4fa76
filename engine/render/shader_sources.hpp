// GLSL 330 core sources of the renderer's programs.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

// Binding points shared by the sources and the renderer.
inline constexpr unsigned FRAME_UNIFORM_BINDING = 0;
inline constexpr int INSTANCE_TEXTURE_UNIT = 4;
inline constexpr int BASE_COLOR_TEXTURE_UNIT = 0;
inline constexpr int NORMAL_MAP_TEXTURE_UNIT = 1;
inline constexpr int EMISSIVE_TEXTURE_UNIT = 2;
// Skybox and environment-light cube maps.
inline constexpr int IRRADIANCE_MAP_TEXTURE_UNIT = 8;
inline constexpr int SPECULAR_MAP_TEXTURE_UNIT = 9;
inline constexpr int SKYBOX_TEXTURE_UNIT = 10;
// Texels (RGBA32F) per drawn instance: the model matrix's columns.
inline constexpr int INSTANCE_TEXELS = 4;

// Vertex attribute locations.
enum VertexAttribute : unsigned {
  ATTRIBUTE_POSITION = 0,
  ATTRIBUTE_NORMAL = 1,
  ATTRIBUTE_UV0 = 2,
  ATTRIBUTE_COLOR = 3,
  ATTRIBUTE_TANGENT = 4,
  ATTRIBUTE_JOINTS = 5,
  ATTRIBUTE_WEIGHTS = 6,
};

// The standard material for a set of ShaderFeature bits.
// Its #version line, feature #defines and the Frame block, for passes that share its vertex stage.
std::string standard_shader_header(std::uint32_t features);
std::string standard_vertex_source(std::uint32_t features);
std::string standard_fragment_source(std::uint32_t features);
// The standard fragment stage without its main: inputs, uniforms, `frag_color`,
// the PBR functions, `apply_fog` and `standard_color` (for material extensions).
std::string standard_fragment_library(std::uint32_t features);

// Full-screen HDR resolve with the camera's tonemapping curve and sRGB encoding.
const char* tonemap_vertex_source();
const char* tonemap_fragment_source();

// World-space gizmo lines.
const char* gizmo_vertex_source();
const char* gizmo_fragment_source();

}  // namespace eng
