// GLSL sources of bloom and SMAA.
#include "eng/render/post_shaders.hpp"

namespace eng {

const char* bloom_downsample_fragment_source() {
  return R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;       // one source texel in uv
uniform int u_first;        // the pass that reads the scene
uniform vec4 u_threshold;   // threshold, threshold - knee, 2 knee, 0.25 / knee
out vec4 frag_color;

vec3 tap(vec2 offset) { return max(texture(u_source, v_uv + offset * u_texel).rgb, vec3(0.0)); }
float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 soft_threshold(vec3 c) {
  float brightness = max(c.r, max(c.g, c.b));
  float soft = clamp(brightness - u_threshold.y, 0.0, u_threshold.z);
  soft = soft * soft * u_threshold.w;
  return c * (max(soft, brightness - u_threshold.x) / max(brightness, 1e-5));
}

void main() {
  // Bilinear taps on a 2-texel lattice: five overlapping 2x2 boxes.
  vec3 a = tap(vec2(-2.0, 2.0)), b = tap(vec2(0.0, 2.0)), c = tap(vec2(2.0, 2.0));
  vec3 d = tap(vec2(-2.0, 0.0)), e = tap(vec2(0.0, 0.0)), f = tap(vec2(2.0, 0.0));
  vec3 g = tap(vec2(-2.0, -2.0)), h = tap(vec2(0.0, -2.0)), i = tap(vec2(2.0, -2.0));
  vec3 j = tap(vec2(-1.0, 1.0)), k = tap(vec2(1.0, 1.0));
  vec3 l = tap(vec2(-1.0, -1.0)), m = tap(vec2(1.0, -1.0));
  vec3 boxes[5] = vec3[5]((j + k + l + m) * 0.25, (a + b + d + e) * 0.25, (b + c + e + f) * 0.25,
                          (d + e + g + h) * 0.25, (e + f + h + i) * 0.25);
  const float weights[5] = float[5](0.5, 0.125, 0.125, 0.125, 0.125);
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int n = 0; n < 5; ++n) {
    // On the scene, boxes are weighted down by their brightness so single
    // very bright pixels do not flicker into large blobs.
    float w = u_first != 0 ? weights[n] / (1.0 + luma(boxes[n])) : weights[n];
    sum += boxes[n] * w;
    total += w;
  }
  vec3 color = sum / total;
  if (u_first != 0 && u_threshold.x > 0.0) color = soft_threshold(color);
  frag_color = vec4(color, 1.0);
}
)";
}

const char* bloom_upsample_fragment_source() {
  return R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_radius;  // tent radius in uv
out vec4 frag_color;

vec3 tap(float x, float y) { return texture(u_source, v_uv + vec2(x, y) * u_radius).rgb; }

void main() {
  vec3 c = (tap(-1.0, 1.0) + tap(1.0, 1.0) + tap(-1.0, -1.0) + tap(1.0, -1.0)) +
           2.0 * (tap(0.0, 1.0) + tap(-1.0, 0.0) + tap(1.0, 0.0) + tap(0.0, -1.0)) + 4.0 * tap(0.0, 0.0);
  frag_color = vec4(c / 16.0, 1.0);
}
)";
}

}  // namespace eng
