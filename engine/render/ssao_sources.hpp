// GLSL of the depth/normal prepass, the ambient occlusion pass and its blur.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace eng {

inline constexpr int AMBIENT_OCCLUSION_TEXTURE_UNIT = 12;

// A material's own discard in the prepass, so what it cuts away leaves no
// depth or normal there: `declarations` go at file scope (its uniforms,
// samplers, functions), `statements` run first in main and may `discard;`.
// The standard varyings v_world_position, v_normal, v_uv0, v_color and
// v_tangent and the Frame block are in scope.
struct PrepassDiscard {
  std::string declarations;
  std::string statements;
};

// Fragment stage of the prepass (writes the world normal; depth comes with
// it); the vertex stage is the standard one for the same features.
std::string prepass_fragment_source(std::uint32_t features,
                                    const PrepassDiscard* discard = nullptr);
// Declarations and `float ambient_occlusion()` for lit fragment shaders (1 where unoccluded).
const char* ambient_occlusion_glsl();
const char* ssao_fragment_source();
const char* ssao_blur_fragment_source();
// Sampler unit of a lit program's occlusion input.
void bind_occlusion_input(GLuint program);

}  // namespace eng
