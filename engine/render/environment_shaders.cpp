// Skybox and environment-filter GLSL. The filters importance-sample the
// source cube and read it at the mip whose texels match each sample's share of
// the sphere, so few samples give a smooth result.
#include "eng/render/environment_shaders.hpp"

#include <fmt/format.h>

#include "eng/render/environment.hpp"

namespace eng {

namespace {

// One fixed decimal keeps the literals floating point (1 becomes 1.0) and loses nothing, since the
// face table holds only 0, 1 and -1.
std::string glsl_vec3(const glm::vec3& v) {
  return fmt::format("vec3({:.1f}, {:.1f}, {:.1f})", v.x, v.y, v.z);
}

// cube_face_direction in GLSL, from the same table as the C++ one.
std::string cube_face_glsl() {
  std::string axis, s, t;
  for (const CubeFace& f : CUBE_FACES) {
    // Chosen before axis grows, so one test serves all three lists.
    const char* sep = axis.empty() ? "" : ", ";
    axis += sep + glsl_vec3(f.axis);
    s += sep + glsl_vec3(f.s);
    t += sep + glsl_vec3(f.t);
  }
  // Doubled braces are fmt's escape for literal ones; the three single pairs take the lists.
  return fmt::format(R"(
const vec3 FACE_AXIS[6] = vec3[6]({});
const vec3 FACE_S[6] = vec3[6]({});
const vec3 FACE_T[6] = vec3[6]({});
vec3 cube_face_direction(int face, vec2 uv) {{
  return FACE_AXIS[face] + uv.x * FACE_S[face] + uv.y * FACE_T[face];
}}
)",
                     axis, s, t);
}

// Shared by both filters. radical_inverse mirrors the 32 bits of the index and scales by 2^-32, so
// 1, 2, 3 give 0.5, 0.25, 0.75. basis changes its helper axis near the poles, where the cross
// product would vanish. source_lod compares areas, hence the half before log2: with 64 samples,
// pdf 1/pi and a 128-texel source, share / texel is 384 and the level about 5.3. face_direction
// matches cube_texel_uv, because gl_FragCoord lies at texel centres: the first of 4 texels gives
// -0.75.
constexpr const char* FILTER_COMMON = R"(
in vec2 v_ndc;
uniform samplerCube u_source;
uniform int u_face;
uniform float u_size;         // target face size in texels
uniform float u_source_size;  // source face size in texels
out vec4 frag_color;

const float PI = 3.14159265359;

float radical_inverse(uint bits) {
  bits = (bits << 16u) | (bits >> 16u);
  bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
  bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
  bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
  bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
  return float(bits) * 2.3283064365386963e-10;
}

vec2 hammersley(uint i, uint n) { return vec2((float(i) + 0.5) / float(n), radical_inverse(i)); }

mat3 basis(vec3 n) {
  vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 t = normalize(cross(up, n));
  return mat3(t, cross(n, t), n);
}

// The source mip whose texels cover about the solid angle one sample stands for.
float source_lod(float pdf, float samples) {
  float texel = 4.0 * PI / (6.0 * u_source_size * u_source_size);
  float share = 1.0 / max(samples * pdf, 1e-6);
  return max(0.5 * log2(share / texel) + 1.0, 0.0);
}

vec3 face_direction() {
  vec2 uv = gl_FragCoord.xy / u_size * 2.0 - 1.0;
  return normalize(cube_face_direction(u_face, uv));
}
)";

// The pdf, cos_theta / PI, cancels the cosine of the integral, so no weight is needed. The
// half-step offset in hammersley keeps xi.x below 1, so cos_theta and the pdf stay above zero.
constexpr const char* IRRADIANCE_MAIN = R"(
// Cosine-weighted samples: their plain mean is the irradiance over pi.
void main() {
  vec3 n = face_direction();
  mat3 tbn = basis(n);
  vec3 sum = vec3(0.0);
  for (uint i = 0u; i < SAMPLES; ++i) {
    vec2 xi = hammersley(i, SAMPLES);
    float phi = 2.0 * PI * xi.y;
    float cos_theta = sqrt(1.0 - xi.x);
    float sin_theta = sqrt(xi.x);
    vec3 l = tbn * vec3(cos(phi) * sin_theta, sin(phi) * sin_theta, cos_theta);
    sum += textureLod(u_source, l, source_lod(cos_theta / PI, float(SAMPLES))).rgb;
  }
  frag_color = vec4(sum / float(SAMPLES), 1.0);
}
)";

// Roughness 0 is a pure mirror, so one read at the matching level replaces sampling: a 512-texel
// source for the 128-texel mip reads level 2. Otherwise h is drawn from the GGX lobe and l is n
// reflected about it. Directions below the surface are skipped, and dividing by the summed weights
// makes up for them. At roughness 1, a2 is 1 and the pdf is 1 / (4 pi) for every sample.
constexpr const char* SPECULAR_MAIN = R"(
uniform float u_roughness;  // perceptual

// GGX samples around the normal, seen along the normal (the split-sum
// assumption), weighted by n.l.
void main() {
  vec3 n = face_direction();
  if (u_roughness <= 0.0) {
    frag_color = vec4(textureLod(u_source, n, max(log2(u_source_size / u_size), 0.0)).rgb, 1.0);
    return;
  }
  float a = u_roughness * u_roughness;
  float a2 = a * a;
  mat3 tbn = basis(n);
  vec3 sum = vec3(0.0);
  float weight = 0.0;
  for (uint i = 0u; i < SAMPLES; ++i) {
    vec2 xi = hammersley(i, SAMPLES);
    float phi = 2.0 * PI * xi.y;
    float cos_theta = sqrt((1.0 - xi.x) / (1.0 + (a2 - 1.0) * xi.x));
    float sin_theta = sqrt(max(1.0 - cos_theta * cos_theta, 0.0));
    vec3 h = tbn * vec3(cos(phi) * sin_theta, sin(phi) * sin_theta, cos_theta);
    vec3 l = 2.0 * dot(n, h) * h - n;
    float n_dot_l = dot(n, l);
    if (n_dot_l <= 0.0) continue;
    float f = cos_theta * cos_theta * (a2 - 1.0) + 1.0;
    float pdf = a2 / (PI * f * f) * 0.25;  // D * (n.h) / (4 v.h), with v = n
    sum += textureLod(u_source, l, source_lod(pdf, float(SAMPLES))).rgb * n_dot_l;
    weight += n_dot_l;
  }
  frag_color = vec4(sum / max(weight, 1e-6), 1.0);
}
)";

// GLSL wants #version first, and the common part calls cube_face_direction, so the order of the
// pieces is fixed. The u suffix makes SAMPLES unsigned, like the loop counter and the hammersley
// parameters.
std::string filter_source(std::uint32_t samples, const char* main) {
  return "#version 330 core\n#define SAMPLES " + std::to_string(samples) + "u\n" +
         cube_face_glsl() + FILTER_COMMON + main;
}

}  // namespace

// Needs no vertex buffer, only a bound vertex array. Vertices 0, 1 and 2 land at (-1, -1), (3, -1)
// and (-1, 3), which covers the whole view. Since z equals w, the depth is 1 after the divide.
std::string far_plane_vertex_source() {
  return R"(#version 330 core
out vec2 v_ndc;
void main() {
  // One triangle that covers the screen, on the far plane.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_ndc = p * 2.0 - 1.0;
  gl_Position = vec4(v_ndc, 1.0, 1.0);
}
)";
}

// The divide by h.w is done per pixel, and the direction needs no normalising because a cube
// lookup ignores length.
std::string skybox_fragment_source() {
  return R"(#version 330 core
in vec2 v_ndc;
uniform samplerCube u_sky;
uniform mat4 u_inverse;  // clip space to world directions: projection and view rotation only
uniform float u_scale;   // pre-exposed brightness
out vec4 frag_color;
void main() {
  vec4 h = u_inverse * vec4(v_ndc, 1.0, 1.0);
  frag_color = vec4(textureLod(u_sky, h.xyz / h.w, 0.0).rgb * u_scale, 1.0);
}
)";
}

std::string irradiance_fragment_source() {
  return filter_source(IRRADIANCE_SAMPLES, IRRADIANCE_MAIN);
}

std::string specular_fragment_source() { return filter_source(SPECULAR_SAMPLES, SPECULAR_MAIN); }

}  // namespace eng
