// GLSL of shadow casting and receiving, and the bindings the lit programs share with it.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace eng {

inline constexpr unsigned SHADOW_UNIFORM_BINDING = 1;
inline constexpr int SHADOW_MAP_TEXTURE_UNIT = 11;

// Declarations and functions a lit fragment shader includes after the Frame
// block: `float directional_shadow(int light, vec3 world_position, vec3 normal)`
// gives 0 (in shadow) to 1 (lit) for directional light `light`.
const char* shadow_receiver_glsl();
// Depth-only fragment stage of the shadow pass.
const char* shadow_depth_fragment_source();
// `source` with `lines` inserted after its #version line.
std::string with_defines(const std::string& source, const std::string& lines);
// Sampler units and block bindings of a lit program's shadow inputs.
void bind_receiver_inputs(GLuint program);

}  // namespace eng
