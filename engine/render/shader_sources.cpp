// GLSL sources: the standard metallic-roughness material (variants by
// #define), the tonemapping resolve and gizmo lines.
#include "eng/render/shader_sources.hpp"

#include "eng/render/light.hpp"
#include "eng/render/material.hpp"
#include "eng/render/shadow_sources.hpp"
#include "eng/render/ssao_sources.hpp"

namespace eng {

namespace {

// Must match FrameUniforms in renderer.cpp (std140).
constexpr const char* FRAME_BLOCK = R"(
layout(std140) uniform Frame {
  mat4 view_projection;
  vec4 camera_position;   // w: exposure scale
  vec4 ambient;           // rgb: pre-exposed ambient luminance
  vec4 environment;       // x: pre-exposed intensity, y: last specular mip, z: 1 when it replaces ambient
  vec4 fog_color;         // rgb, a: density per metre
  vec4 fog_light_color;   // rgb pre-multiplied by alpha, a: exponent
  ivec4 light_counts;     // x: directional, y: point
  vec4 directional_direction[MAX_DIRECTIONAL_LIGHTS];  // toward the light
  vec4 directional_color[MAX_DIRECTIONAL_LIGHTS];      // pre-exposed illuminance
  vec4 point_position[MAX_POINT_LIGHTS];               // w: range
  vec4 point_color[MAX_POINT_LIGHTS];                  // pre-exposed candela
  vec4 folded_lights;     // rgb: pre-exposed diffuse light standing in for unlooped point lights
};
)";

// Builds the text that the standard material's stages start with. GLSL wants #version ahead of
// everything but comments and white space, so callers may only append to the result.
std::string header(std::uint32_t features) {
  std::string s = "#version 330 core\n";
  // Both limits must be defined before FRAME_BLOCK, which sizes its arrays with them. Taking them
  // from the C++ constants keeps the shader's array lengths equal to the engine's.
  s += "#define MAX_POINT_LIGHTS " + std::to_string(MAX_POINT_LIGHTS) + "\n";
  s += "#define MAX_DIRECTIONAL_LIGHTS " + std::to_string(MAX_DIRECTIONAL_LIGHTS) + "\n";
  // Each bit adds its own #define, so bits combine freely: normal map plus skinned gives two
  // lines. Of these names the vertex stage tests only SKINNED; the others select code in the
  // fragment stage. A new feature needs its line here, or its #ifdef never takes effect.
  if (features & FEATURE_UNLIT) s += "#define UNLIT\n";
  if (features & FEATURE_BASE_COLOR_TEXTURE) s += "#define BASE_COLOR_TEXTURE\n";
  if (features & FEATURE_NORMAL_MAP) s += "#define NORMAL_MAP\n";
  if (features & FEATURE_EMISSIVE_TEXTURE) s += "#define EMISSIVE_TEXTURE\n";
  if (features & FEATURE_SKINNED) s += "#define SKINNED\n";
  if (features & FEATURE_LOW_SHADING) s += "#define LOW_SHADING\n";
  s += FRAME_BLOCK;
  return s;
}

// Places a vertex in the world and passes the surface data on. A model matrix is four texels, one
// per column: with u_instance_base 10, instance 2 reads texels 48 to 51. The base is a uniform
// because gl_InstanceID starts at 0 in each draw. Skinned draws ignore both and blend four joint
// matrices; the weights should sum to 1, as nothing normalises them here. A mirror of x shows the
// sign at work: the cofactors give (1, -1, -1), and the determinant's sign turns that into (-1, 1,
// 1). A pass that defines PASS_VIEW_PROJECTION must also declare u_pass_view_projection ahead of
// this text.
constexpr const char* STANDARD_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_tangent;

uniform samplerBuffer u_instances;
uniform int u_instance_base;
#ifdef SKINNED
layout(location = 5) in uvec4 a_joints;
layout(location = 6) in vec4 a_weights;
uniform int u_joint_base;  // texel of joint 0's matrix in u_instances

mat4 joint_matrix(uint joint) {
  int at = u_joint_base + int(min(joint, 63u)) * 4;
  return mat4(texelFetch(u_instances, at), texelFetch(u_instances, at + 1),
              texelFetch(u_instances, at + 2), texelFetch(u_instances, at + 3));
}
#endif

out vec3 v_world_position;
out vec3 v_normal;
out vec2 v_uv0;
out vec4 v_color;
out vec4 v_tangent;

void main() {
#ifdef SKINNED
  // Joint matrices are in world space already.
  mat4 model = joint_matrix(a_joints.x) * a_weights.x + joint_matrix(a_joints.y) * a_weights.y +
               joint_matrix(a_joints.z) * a_weights.z + joint_matrix(a_joints.w) * a_weights.w;
#else
  int base = (u_instance_base + gl_InstanceID) * 4;
  mat4 model = mat4(texelFetch(u_instances, base), texelFetch(u_instances, base + 1),
                    texelFetch(u_instances, base + 2), texelFetch(u_instances, base + 3));
#endif
  // The cofactor matrix is the inverse transpose up to a positive scale (the
  // sign of the determinant restores mirrored transforms); normals are
  // normalised later anyway.
  vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
  mat3 normal_matrix = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * sign(dot(c0, cross(c1, c2)));
  vec4 world = model * vec4(a_position, 1.0);
  v_world_position = world.xyz;
  v_normal = normal_matrix * a_normal;
  v_tangent = vec4(mat3(model) * a_tangent.xyz, a_tangent.w);
  v_uv0 = a_uv0;
  v_color = a_color;
#ifdef PASS_VIEW_PROJECTION
  gl_Position = u_pass_view_projection * world;
#else
  gl_Position = view_projection * world;
#endif
}
)";

// standard_color adds ambient light first, so that occlusion dims nothing else, then directional
// lights with shadows, then point lights, emission and fog. Unlit surfaces skip the lights but
// still get fog. Reflectance 0.5 on a non-metal gives f0 = 0.16 * 0.25 = 0.04; a full metal takes
// f0 from its base colour and has no diffuse part. Roughness is squared into a, and its floor of
// 0.089 keeps the highlight from shrinking to a point. The point light window reaches zero at the
// range: at half of it x is 0.25, and the factor is 0.9375 squared, about 0.88.
constexpr const char* STANDARD_FRAGMENT = R"(
in vec3 v_world_position;
in vec3 v_normal;
in vec2 v_uv0;
in vec4 v_color;
in vec4 v_tangent;

uniform vec4 u_base_color;
uniform vec4 u_emissive;
uniform vec4 u_surface;  // perceptual roughness, metallic, reflectance, -
uniform ivec4 u_flags;   // x: fog, y: double sided, z: flip normal map y, w: additive
uniform sampler2D u_base_color_texture;
uniform sampler2D u_normal_map;
uniform sampler2D u_emissive_texture;
uniform samplerCube u_irradiance_map;
uniform samplerCube u_specular_map;

#ifdef COLOR_NOT_WRITTEN
vec4 frag_color;  // depth-only passes run an extension's main for its discards
#else
out vec4 frag_color;
#endif

const float PI = 3.14159265359;

float d_ggx(float n_dot_h, float a) {
  float a2 = a * a;
  float f = (n_dot_h * a2 - n_dot_h) * n_dot_h + 1.0;
  return a2 / (PI * f * f);
}

float v_smith(float n_dot_v, float n_dot_l, float a) {
  float a2 = a * a;
  float gv = n_dot_l * sqrt(n_dot_v * n_dot_v * (1.0 - a2) + a2);
  float gl = n_dot_v * sqrt(n_dot_l * n_dot_l * (1.0 - a2) + a2);
  return 0.5 / max(gv + gl, 1e-5);
}

vec3 f_schlick(vec3 f0, float v_dot_h) {
  return f0 + (vec3(1.0) - f0) * pow(1.0 - v_dot_h, 5.0);
}

// BRDF times n.l for one light of unit illuminance from direction l.
vec3 shade(vec3 n, vec3 v, vec3 l, vec3 diffuse, vec3 f0, float a) {
  float n_dot_l = clamp(dot(n, l), 0.0, 1.0);
  if (n_dot_l <= 0.0) return vec3(0.0);
  vec3 h = normalize(l + v);
  float n_dot_v = max(abs(dot(n, v)), 1e-4);
  float n_dot_h = clamp(dot(n, h), 0.0, 1.0);
  float v_dot_h = clamp(dot(v, h), 0.0, 1.0);
  vec3 specular = d_ggx(n_dot_h, a) * v_smith(n_dot_v, n_dot_l, a) * f_schlick(f0, v_dot_h);
  return (diffuse / PI + specular) * n_dot_l;
}

// Split-sum approximation of the specular response to uniform light.
vec3 env_brdf(vec3 f0, float perceptual, float n_dot_v) {
  vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = perceptual * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * n_dot_v)) * r.x + r.y;
  vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
  return f0 * ab.x + ab.y;
}

vec3 surface_normal() {
  vec3 n = normalize(v_normal);
  if (u_flags.y != 0 && !gl_FrontFacing) n = -n;
#ifdef NORMAL_MAP
  vec3 t = v_tangent.xyz - n * dot(n, v_tangent.xyz);
  if (dot(t, t) > 1e-10) {
    t = normalize(t);
    vec3 b = cross(n, t) * (v_tangent.w < 0.0 ? -1.0 : 1.0);
    vec3 m = texture(u_normal_map, v_uv0).xyz * 2.0 - 1.0;
    if (u_flags.z != 0) m.y = -m.y;
    n = normalize(mat3(t, b, n) * m);
  }
#endif
  return n;
}

vec3 apply_fog(vec3 color, vec3 to_fragment, float distance) {
  if (u_flags.x == 0 || fog_color.a <= 0.0) return color;
  vec3 fog = fog_color.rgb;
  if (light_counts.x > 0) {
    float s = max(dot(to_fragment, directional_direction[0].xyz), 0.0);
    fog += fog_light_color.rgb * pow(s, fog_light_color.a);
  }
  float amount = 1.0 - exp(-fog_color.a * distance);
  return mix(color, fog, amount);
}

// Light from the surroundings: the camera's environment map when it has one,
// else the uniform ambient term.
vec3 ambient_light(vec3 n, vec3 v, vec3 diffuse, vec3 f0, float perceptual) {
  vec3 specular = env_brdf(f0, perceptual, max(dot(n, v), 1e-4));
  vec3 folded = diffuse * folded_lights.rgb;
  if (environment.z == 0.0) return (diffuse + specular) * ambient.rgb + folded;
#ifdef LOW_SHADING
  // One cube lookup, at its base level (the light is smooth; no derivatives to take), for the
  // diffuse light and the reflected sky alike.
  vec3 irradiance = textureLod(u_irradiance_map, n, 0.0).rgb;
  vec3 reflected = irradiance;
#else
  vec3 irradiance = texture(u_irradiance_map, n).rgb;
  vec3 reflected = textureLod(u_specular_map, reflect(-v, n), perceptual * environment.y).rgb;
#endif
  return (diffuse * irradiance + specular * reflected) * environment.x + folded;
}

// The standard lit (or unlit) colour of this fragment for a base colour and
// emission, fogged; material extensions call it with their own base colour.
vec3 standard_color(vec4 base, vec3 emissive) {
  vec3 to_fragment = v_world_position - camera_position.xyz;
  float distance = length(to_fragment);
  to_fragment /= max(distance, 1e-6);
#ifdef UNLIT
  vec3 color = base.rgb + emissive;
#else
  vec3 n = surface_normal();
  vec3 v = -to_fragment;
  float perceptual = clamp(u_surface.x, 0.089, 1.0);
  float a = perceptual * perceptual;
  float metallic = u_surface.y;
  vec3 diffuse = base.rgb * (1.0 - metallic);
  vec3 f0 = vec3(0.16 * u_surface.z * u_surface.z * (1.0 - metallic)) + base.rgb * metallic;
  vec3 lit = ambient_light(n, v, diffuse, f0, perceptual);
  lit *= ambient_occlusion();  // only the ambient and environment light are in lit so far
  for (int i = 0; i < light_counts.x; ++i) {
    lit += shade(n, v, directional_direction[i].xyz, diffuse, f0, a) * directional_color[i].rgb *
           directional_shadow(i, v_world_position, v_normal);
  }
#ifndef LOW_SHADING
  for (int i = 0; i < light_counts.y; ++i) {
    vec3 d = point_position[i].xyz - v_world_position;
    float d2 = max(dot(d, d), 1e-4);
    float x = d2 / (point_position[i].w * point_position[i].w);
    float window = clamp(1.0 - x * x, 0.0, 1.0);
    vec3 l = d * inversesqrt(d2);
    lit += shade(n, v, l, diffuse, f0, a) * point_color[i].rgb * (window * window / d2);
  }
#endif
  // Emissive light is added after exposure (lights arrive pre-exposed).
  vec3 color = lit + emissive;
#endif
  return apply_fog(color, to_fragment, distance);
}
)";

// Kept apart from the functions above so that a material extension can bring its own main. Vertex
// colour tints the base colour and alpha but not the emission. The additive branch multiplies by
// alpha itself and writes alpha 0: where blending is source plus destination times one minus
// source alpha, a colour of 2 at alpha 0.25 adds 0.5 and leaves what is behind undimmed.
constexpr const char* STANDARD_FRAGMENT_MAIN = R"(
void main() {
  vec4 base = u_base_color * v_color;
#ifdef BASE_COLOR_TEXTURE
  base *= texture(u_base_color_texture, v_uv0);
#endif
  vec3 emissive = u_emissive.rgb;
#ifdef EMISSIVE_TEXTURE
  emissive *= texture(u_emissive_texture, v_uv0).rgb;
#endif
  vec3 color = standard_color(base, emissive);
  if (u_flags.w != 0) {
    frag_color = vec4(color * base.a, 0.0);
  } else {
    frag_color = vec4(color, base.a);
  }
}
)";

}  // namespace

std::string standard_shader_header(std::uint32_t features) { return header(features); }

// The five outputs are declared and written whatever the bits are, so the interface to the
// fragment stage stays the same in every variant.
std::string standard_vertex_source(std::uint32_t features) {
  return header(features) + STANDARD_VERTEX;
}

// GLSL needs a function declared before its call, which fixes this order: the header brings the
// Frame block and the defines, the next two parts supply directional_shadow and ambient_occlusion,
// and standard_color calls both.
std::string standard_fragment_source(std::uint32_t features) {
  return header(features) + shadow_receiver_glsl() + ambient_occlusion_glsl() + STANDARD_FRAGMENT +
         STANDARD_FRAGMENT_MAIN;
}

// Keep the parts and their order equal to standard_fragment_source, so extensions see the same
// functions. The result has no main and cannot link until the caller appends one that sets
// frag_color.
std::string standard_fragment_library(std::uint32_t features) {
  return header(features) + shadow_receiver_glsl() + ambient_occlusion_glsl() + STANDARD_FRAGMENT;
}

// Needs no vertex attributes, just a draw of three vertices. IDs 0, 1 and 2 give p = (0, 0), (2,
// 0) and (0, 2), so the corners land at (-1, -1), (3, -1) and (-1, 3) in clip space. The part
// inside the window has v_uv from 0 to 1, and there is no diagonal seam as with two triangles.
const char* tonemap_vertex_source() {
  return R"(#version 330 core
out vec2 v_uv;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

// Negative input is cut to 0 before the curve. Reinhard maps 1.0 to 0.5, which the sRGB step
// encodes as about 0.735; with curve 0, or a number not listed, values above 1 simply clip in
// encode_srgb. Since the encoding happens here, the target must not apply sRGB conversion again on
// write. GLSL fills a mat3 column by column, so the ACES constants read as the transpose of the
// usual row layout.
const char* tonemap_fragment_source() {
  return R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_hdr;
uniform int u_curve;  // 0 none, 1 Reinhard, 2 ACES fitted
out vec4 frag_color;

vec3 rrt_and_odt_fit(vec3 v) {
  vec3 a = v * (v + 0.0245786) - 0.000090537;
  vec3 b = v * (0.983729 * v + 0.4329510) + 0.238081;
  return a / b;
}

vec3 aces_fitted(vec3 color) {
  const mat3 input_matrix = mat3(0.59719, 0.07600, 0.02840, 0.35458, 0.90834, 0.13383,
                                 0.04823, 0.01566, 0.83777);
  const mat3 output_matrix = mat3(1.60475, -0.10208, -0.00327, -0.53108, 1.10813, -0.07276,
                                  -0.07367, -0.00605, 1.07602);
  return output_matrix * rrt_and_odt_fit(input_matrix * color);
}

vec3 encode_srgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 low = c * 12.92;
  vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
  return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}

void main() {
  vec3 hdr = max(texture(u_hdr, v_uv).rgb, vec3(0.0));
  vec3 mapped = hdr;
  if (u_curve == 1) mapped = hdr / (1.0 + hdr);
  else if (u_curve == 2) mapped = aces_fitted(hdr);
  frag_color = vec4(encode_srgb(mapped), 1.0);
}
)";
}

// Widens a segment into a quad in screen space. a_corner.x picks the end and a_corner.y the side.
// The cut has to come before the division by w, since points behind the camera would otherwise
// flip across the screen: d0 = -1 and d1 = 3 move p0 a quarter of the way to p1. Multiplying the
// offset by p.w cancels the later perspective divide, so width stays constant in pixels; width 3
// at scale 2 reaches 3 target pixels to each side. A segment of no length on screen falls back to
// a fixed direction and becomes a square dot.
const char* gizmo_vertex_source() {
  return R"(#version 330 core
uniform mat4 u_view_projection;
uniform vec2 u_viewport;     // target pixels
uniform float u_pixel_scale; // target pixels per window pixel
layout(location = 0) in vec3 a_from;
layout(location = 1) in vec3 a_to;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_corner;
layout(location = 4) in float a_width;
out vec4 v_color;
void main() {
  v_color = a_color;
  vec4 p0 = u_view_projection * vec4(a_from, 1.0);
  vec4 p1 = u_view_projection * vec4(a_to, 1.0);
  // Cut the line at the near plane (z = -w): what lies behind has no place on screen.
  float d0 = p0.z + p0.w;
  float d1 = p1.z + p1.w;
  if (d0 < 0.0 && d1 < 0.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    return;
  }
  if (d0 < 0.0) p0 = mix(p0, p1, d0 / (d0 - d1));
  if (d1 < 0.0) p1 = mix(p1, p0, d1 / (d1 - d0));
  vec2 half_viewport = 0.5 * u_viewport;
  vec2 s0 = p0.xy / p0.w * half_viewport;
  vec2 s1 = p1.xy / p1.w * half_viewport;
  vec2 along = s1 - s0;
  float len = length(along);
  along = len > 1e-6 ? along / len : vec2(1.0, 0.0);
  vec2 across = vec2(-along.y, along.x);
  // Square caps half a width long, so the segments of a circle meet without gaps.
  float half_width = 0.5 * a_width * u_pixel_scale;
  vec4 p = a_corner.x < 0.5 ? p0 : p1;
  float end = a_corner.x < 0.5 ? -1.0 : 1.0;
  vec2 offset = (across * a_corner.y + along * end) * half_width;
  p.xy += offset / half_viewport * p.w;
  gl_Position = p;
}
)";
}

// Leaves out the pixels inside the cover rectangles. Minimum edges are inclusive and maximum edges
// exclusive: a cover from x 0 to 100 hides columns 0 to 99, and a neighbour starting at 100 joins
// it without gap or overlap. u_cover_count must not exceed 4, the length of the array; with 0 the
// whole line is drawn.
const char* gizmo_fragment_source() {
  return R"(#version 330 core
uniform int u_cover_count;
uniform vec4 u_covers[4];  // target pixels from the bottom-left: min x, min y, max x, max y
in vec4 v_color;
out vec4 frag_color;
void main() {
  for (int i = 0; i < u_cover_count; ++i) {
    vec4 c = u_covers[i];
    if (all(greaterThanEqual(gl_FragCoord.xy, c.xy)) && all(lessThan(gl_FragCoord.xy, c.zw)))
      discard;
  }
  frag_color = v_color;
}
)";
}

}  // namespace eng
