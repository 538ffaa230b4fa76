// GLSL of the shadow pass and the shadow lookups of lit materials.
#include "eng/render/shadow_sources.hpp"

#include "eng/render/shadow.hpp"

namespace eng {

namespace {

// Must match ShadowUniforms in shadow_pass.cpp (std140).
constexpr const char* RECEIVER = R"(
layout(std140) uniform Shadows {
  mat4 shadow_cascades[4];     // world to light clip space
  vec4 shadow_cascade_near;    // view distance where each cascade starts
  vec4 shadow_cascade_far;     // and ends
  vec4 shadow_cascade_texel;   // metres per shadow texel
  vec4 shadow_view_forward;    // xyz: camera forward, w: cascade count
  vec4 shadow_params;          // x: shadowed light (-1 none), y: depth bias, z: normal bias
};
uniform sampler2DArrayShadow u_shadow_map;

#ifdef LOW_SHADING
// One comparison in the nearer of the first two cascades that holds the point, without the
// blend across their overlap. The cascade is picked by select, not by a per-fragment index:
// a CPU rasterizer gathers indexed uniforms lane by lane.
float directional_shadow(int light, vec3 p, vec3 normal) {
  if (light != int(shadow_params.x)) return 1.0;
  float depth = dot(p - camera_position.xyz, shadow_view_forward.xyz);
  bool first = depth < shadow_cascade_far[0] || shadow_view_forward.w < 2.0;
  if (depth >= (first ? shadow_cascade_far[0] : shadow_cascade_far[1])) return 1.0;
  vec3 n = normalize(normal) * (gl_FrontFacing ? 1.0 : -1.0);
  float texel = first ? shadow_cascade_texel[0] : shadow_cascade_texel[1];
  vec3 biased = p + n * (shadow_params.z * texel) + directional_direction[light].xyz * shadow_params.y;
  vec4 clip = (first ? shadow_cascades[0] : shadow_cascades[1]) * vec4(biased, 1.0);
  vec3 at = clip.xyz / clip.w * 0.5 + 0.5;
  if (at.z >= 1.0) return 1.0;
  return texture(u_shadow_map, vec4(at.xy, first ? 0.0 : 1.0, at.z));
}
#else
// 3x3 taps of 2x2 hardware comparisons: a soft 4x4 texel footprint.
float cascade_visibility(int c, vec3 p, vec3 n, vec3 l) {
  vec3 biased = p + n * (shadow_params.z * shadow_cascade_texel[c]) + l * shadow_params.y;
  vec4 clip = shadow_cascades[c] * vec4(biased, 1.0);
  vec3 at = clip.xyz / clip.w * 0.5 + 0.5;
  if (at.z >= 1.0) return 1.0;
  float texel = 1.0 / float(textureSize(u_shadow_map, 0).x);
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      sum += texture(u_shadow_map, vec4(at.xy + vec2(x, y) * texel, float(c), at.z));
    }
  }
  return sum / 9.0;
}

float directional_shadow(int light, vec3 p, vec3 normal) {
  if (light != int(shadow_params.x)) return 1.0;
  vec3 n = normalize(normal) * (gl_FrontFacing ? 1.0 : -1.0);
  vec3 l = directional_direction[light].xyz;
  float depth = dot(p - camera_position.xyz, shadow_view_forward.xyz);
  int count = int(shadow_view_forward.w);
  for (int c = 0; c < count; ++c) {
    if (depth >= shadow_cascade_far[c]) continue;
    float lit = cascade_visibility(c, p, n, l);
    // Blend into the next cascade across the overlap, so the seam does not show.
    if (c + 1 < count && depth > shadow_cascade_near[c + 1]) {
      float t = (depth - shadow_cascade_near[c + 1]) / max(shadow_cascade_far[c] - shadow_cascade_near[c + 1], 1e-4);
      lit = mix(lit, cascade_visibility(c + 1, p, n, l), clamp(t, 0.0, 1.0));
    }
    return lit;
  }
  return 1.0;
}
#endif
)";

}  // namespace

// The text has no #version line and uses camera_position and directional_direction without
// declaring them, so it works only when placed after the block that does. LOW_SHADING, where
// wanted, must be defined earlier in the same source.
const char* shadow_receiver_glsl() { return RECEIVER; }

// The empty main is enough because the rasterizer writes depth without help; the stage has no
// colour output.
const char* shadow_depth_fragment_source() {
  return R"(#version 330 core
void main() {}
)";
}

// GLSL accepts nothing but comments and blanks before #version, so defines cannot simply be put in
// front. `source` must have #version as its first line, and `lines` should end in a newline, or
// its last define runs into the next source line. For example "#version 330 core\nvoid main() {}"
// with "#define A\n" gives the version, the define, then main.
std::string with_defines(const std::string& source, const std::string& lines) {
  const std::size_t end = source.find('\n');
  if (end == std::string::npos) return source + "\n" + lines;
  // The first part keeps its newline. If that newline is the last character, end + 1 equals the
  // size and the second substr is empty rather than out of range.
  return source.substr(0, end + 1) + lines + source.substr(end + 1);
}

// The program must be current, since glUniform1i writes to the program in use. Both settings are
// stored in the program, so one call after linking lasts until it is linked again.
void bind_receiver_inputs(GLuint program) {
  static_assert(MAX_SHADOW_CASCADES == 4, "the Shadows block holds four cascades");
  // A program that does not use the sampler gives location -1, which glUniform1i ignores.
  glUniform1i(glGetUniformLocation(program, "u_shadow_map"), SHADOW_MAP_TEXTURE_UNIT);
  const GLuint block = glGetUniformBlockIndex(program, "Shadows");
  // The block lookup has no such silent case: passing GL_INVALID_INDEX on would raise a GL error.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, SHADOW_UNIFORM_BINDING);
}

}  // namespace eng
