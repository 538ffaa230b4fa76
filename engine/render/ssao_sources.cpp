// GLSL of the prepass and the screen-space ambient occlusion passes.
#include "eng/render/ssao_sources.hpp"

#include "eng/render/shader_sources.hpp"

namespace eng {

namespace {

// Supplies the GLSL for the depth and normal prepass, the occlusion estimate, its blur and the
// lookup made by lit shaders. The prepass fragment stage is assembled from pieces for each feature
// set; the other shaders are fixed strings. The occlusion shader reads the prepass depth and
// normals, the blur reads the raw occlusion beside the same depth, and lit shaders sample the
// result by pixel position. The normal encoding and the 4x4 pattern are shared between strings, so
// changing one side means changing the other.
constexpr const char* PREPASS_INPUTS = R"(
in vec3 v_world_position;
in vec3 v_normal;
in vec2 v_uv0;
in vec4 v_color;
in vec4 v_tangent;
layout(location = 0) out vec4 frag_normal;
)";

// Closes a main() that prepass_fragment_source opens. Back faces flip the normal towards the
// viewer. Components go from -1..1 to 0..1 for the colour target, so 0 is stored as 0.5, and the
// occlusion shader undoes this with * 2.0 - 1.0.
constexpr const char* PREPASS_MAIN = R"(
  vec3 n = normalize(v_normal) * (gl_FrontFacing ? 1.0 : -1.0);
  frag_normal = vec4(n * 0.5 + 0.5, 1.0);
}
)";

}  // namespace

std::string prepass_fragment_source(std::uint32_t features, const PrepassDiscard* discard) {
  std::string s = standard_shader_header(features) + PREPASS_INPUTS;
  if (discard != nullptr) s += discard->declarations + "\n";
  s += "void main() {\n";
  // The statements run before the normal is written, so a discarded fragment leaves nothing
  // behind.
  if (discard != nullptr) s += discard->statements + "\n";
  s += PREPASS_MAIN;
  return s;
}

// Dividing by the texture's own size lets one function serve both bindings. With the 1x1 texture
// the coordinate runs far past 1 (pixel 300 gives 300.5), so its wrap mode must still land on the
// single texel.
const char* ambient_occlusion_glsl() {
  return R"(
uniform sampler2D u_ambient_occlusion;  // screen sized, or 1x1 white when off
float ambient_occlusion() {
  return texture(u_ambient_occlusion, gl_FragCoord.xy / vec2(textureSize(u_ambient_occlusion, 0))).r;
}
)";
}

const char* ssao_fragment_source() {
  return R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_depth;
uniform sampler2D u_normal;
uniform mat4 u_projection;
uniform mat4 u_inverse_projection;
uniform mat3 u_view_rotation;  // world to view
uniform float u_radius;
uniform float u_thickness;
uniform int u_samples;
layout(location = 0) out vec4 frag_ao;

vec3 view_position(vec2 uv, float depth) {
  vec4 p = u_inverse_projection * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
  return p.xyz / p.w;
}

void main() {
  float depth = texture(u_depth, v_uv).r;
  if (depth >= 1.0) {
    frag_ao = vec4(1.0);
    return;
  }
  vec3 p = view_position(v_uv, depth);
  vec3 n = normalize(u_view_rotation * (texture(u_normal, v_uv).xyz * 2.0 - 1.0));
  vec3 t = normalize(abs(n.z) < 0.999 ? cross(n, vec3(0.0, 0.0, 1.0)) : cross(n, vec3(0.0, 1.0, 0.0)));
  vec3 b = cross(n, t);
  // A 4x4 pattern of rotations and offsets, which the blur averages away.
  ivec2 cell = ivec2(gl_FragCoord.xy) & 3;
  float index = float(cell.x * 4 + ((cell.y * 3 + cell.x) & 3));
  float rotation = index * (6.2831853 / 16.0);
  float jitter = fract(index * 0.618034);
  float bias = 0.02 - p.z * 0.002;
  float occlusion = 0.0;
  for (int i = 0; i < u_samples; ++i) {
    // An even spiral over the hemisphere around the normal, so creases
    // beside the point are sampled as much as what lies above it.
    float z = 1.0 - (float(i) + 0.5) / float(u_samples);
    float r = sqrt(1.0 - z * z);
    float phi = float(i) * 2.3999632 + rotation;
    vec3 d = vec3(r * cos(phi), r * sin(phi), z);
    float reach = fract(float(i) * 0.381966 + jitter);
    vec3 s = p + (t * d.x + b * d.y + n * d.z) * u_radius * mix(0.2, 1.0, reach);
    vec4 clip = u_projection * vec4(s, 1.0);
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) continue;
    float scene = view_position(uv, texture(u_depth, uv).r).z;
    // How far the visible surface lies in front of the sample point; beyond
    // the object thickness the sample is taken to be behind that object.
    float behind = scene - s.z;
    if (behind > bias) occlusion += 1.0 - smoothstep(u_thickness, 2.0 * u_thickness, behind);
  }
  // Squared, so half-hidden points read as clearly shaded.
  float open = 1.0 - occlusion / float(u_samples);
  frag_ao = vec4(open * open);
}
)";
}

// Offsets -2..1 take each of the 16 pattern cells once, except where clamping at the border
// repeats texels. The depth tolerance grows with distance: at depth 10 a neighbour within 0.55 is
// averaged in.
const char* ssao_blur_fragment_source() {
  return R"(#version 330 core
uniform sampler2D u_ao;
uniform sampler2D u_depth;
uniform vec2 u_near_far;
layout(location = 0) out vec4 frag_ao;

float linear_depth(float d) {
  float n = u_near_far.x, f = u_near_far.y;
  return 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));
}

// 4x4 box matching the sampling pattern; texels across a depth edge are left out.
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(u_ao, 0);
  float centre = linear_depth(texelFetch(u_depth, at, 0).r);
  float sum = 0.0, weight = 0.0;
  for (int y = -2; y < 2; ++y) {
    for (int x = -2; x < 2; ++x) {
      ivec2 q = clamp(at + ivec2(x, y), ivec2(0), size - 1);
      float d = linear_depth(texelFetch(u_depth, q, 0).r);
      float w = abs(d - centre) < 0.05 * centre + 0.05 ? 1.0 : 0.0;
      sum += texelFetch(u_ao, q, 0).r * w;
      weight += w;
    }
  }
  frag_ao = vec4(weight > 0.0 ? sum / weight : texelFetch(u_ao, at, 0).r);
}
)";
}

// glUniform1i acts on the program in use, so `program` must be current when this is called. GL
// ignores the -1 location of a program without this sampler.
void bind_occlusion_input(GLuint program) {
  glUniform1i(glGetUniformLocation(program, "u_ambient_occlusion"), AMBIENT_OCCLUSION_TEXTURE_UNIT);
}

}  // namespace eng
