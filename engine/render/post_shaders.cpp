// GLSL sources of bloom and SMAA.
#include "eng/render/post_shaders.hpp"

#include "eng/render/smaa.hpp"

namespace eng {

// Supplies the GLSL fragment stages for bloom and SMAA. The bloom functions return pointers to
// complete literals, while the SMAA ones join a shared preamble and a pass body into a new string.
// Data runs through SMAA in three steps: the edge pass marks left and top edges, the weight pass
// measures how far those edges run and looks up coverage, and the blend pass mixes neighbouring
// pixels by it. The edge and weight passes discard pixels without edges, so their targets must be
// cleared before drawing or old values would be read as edges and weights.
const char* bloom_downsample_fragment_source() {
  // Box weights add up to 1, and the overlap gives the centre tap 4 * 0.125 * 0.25 = 0.125, an
  // edge tap 0.0625 and a corner tap 0.03125. On the first pass a box of luma 9 keeps a tenth of
  // its weight; dividing by `total` restores the scale. The soft threshold is a quadratic that
  // meets the straight line at threshold + knee: with threshold 1 and knee 0.5, u_threshold is (1,
  // 0.5, 1, 0.5), brightness 1 keeps 0.125, and brightness 1.5 keeps 0.5 by either branch. tap()
  // cuts negative values so they cannot darken the sum.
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

// u_radius is a vector, so the caller can give a different uv step per axis and keep the tent
// square in pixels on a target that is not square.
const char* bloom_upsample_fragment_source() {
  // The tent weighs corners 1, edges 2 and the centre 4. That makes 4 + 8 + 4 = 16, hence the
  // final division, which keeps a flat colour unchanged. With u_single_tap set, only the centre is
  // read and u_radius has no effect. Alpha is 1 on both paths.
  return R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_radius;  // tent radius in uv
uniform int u_single_tap;  // the cheap composite: the bilinear tap alone
out vec4 frag_color;

vec3 tap(float x, float y) { return texture(u_source, v_uv + vec2(x, y) * u_radius).rgb; }

void main() {
  if (u_single_tap != 0) {
    frag_color = vec4(tap(0.0, 0.0), 1.0);
    return;
  }
  vec3 c = (tap(-1.0, 1.0) + tap(1.0, 1.0) + tap(-1.0, -1.0) + tap(1.0, -1.0)) +
           2.0 * (tap(0.0, 1.0) + tap(-1.0, 0.0) + tap(1.0, 0.0) + tap(0.0, -1.0)) + 4.0 * tap(0.0, 0.0);
  frag_color = vec4(c / 16.0, 1.0);
}
)";
}

}  // namespace eng

namespace eng {

namespace {

// Shared by the SMAA passes: clamped texel reads; pixel coordinates have y up,
// so "top" is +y. Edge texels: r = edge to the left neighbour, g = edge to the top one.
constexpr const char* SMAA_COMMON = R"(#version 330 core
out vec4 frag_color;
vec4 texel(sampler2D t, ivec2 p) { return texelFetch(t, clamp(p, ivec2(0), textureSize(t, 0) - 1), 0); }
)";

// A pixel stores only its left and top edge; its right and bottom edges belong to the neighbours,
// so no edge is stored twice. The adaptation keeps an edge when twice its contrast reaches the
// strongest one nearby: with a threshold of 0.1, a left delta of 0.15 and a top delta of 0.4, both
// pass the threshold, but 2 * 0.15 is below 0.4 and the left edge is dropped. At the image border
// texel() clamps to the pixel itself, so the delta there is 0 and a positive threshold finds no
// edge.
constexpr const char* SMAA_EDGES = R"(
uniform sampler2D u_color;
uniform float u_threshold;

float luma_at(ivec2 p) { return dot(texel(u_color, p).rgb, vec3(0.2126, 0.7152, 0.0722)); }

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  float l = luma_at(p);
  float l_left = luma_at(p + ivec2(-1, 0)), l_top = luma_at(p + ivec2(0, 1));
  vec2 delta = abs(l - vec2(l_left, l_top));
  vec2 edges = step(u_threshold, delta);
  if (edges.x + edges.y == 0.0) discard;
  // Local contrast adaptation: an edge much weaker than a neighbouring one is
  // the soft side of a strong edge, not an edge of its own.
  float around = max(abs(l - luma_at(p + ivec2(1, 0))), abs(l - luma_at(p + ivec2(0, -1))));
  around = max(around, abs(l_left - luma_at(p + ivec2(-2, 0))));
  around = max(around, abs(l_top - luma_at(p + ivec2(0, 2))));
  float biggest = max(max(delta.x, delta.y), around);
  edges *= step(biggest, 2.0 * delta);
  frag_color = vec4(edges, 0.0, 0.0);
}
)";

// One bilinear fetch packs four edge bits. Offsets of 0.25 and 0.625 weight the block's pixels 21,
// 7, 3 and 1 thirty-seconds, so each combination has its own sum and `e * 32` indexes the search
// table. runs_on needs both edges of the row, 28/32 = 0.875, since the other three bits without
// the 7 reach only 25/32 = 0.78; a single crossing adds at least 1/32 = 0.031, above 0.015.
// u_edges must therefore be sampled with linear filtering. Searches move two pixels per step, and
// area() clamps distances to the last column of a crossing block.
constexpr const char* SMAA_WEIGHTS = R"(
uniform sampler2D u_edges;   // bilinear
uniform sampler2D u_area;
uniform sampler2D u_search;
uniform int u_max_steps;
uniform sampler2D u_diagonal_area;
uniform int u_max_diagonal_steps;  // 0: no diagonal runs
uniform float u_corner_rounding;   // share of the rounding kept at a shape's corner
const int DISTANCES = SMAA_AREA_DISTANCES;
const int LEVELS = SMAA_SEARCH_LEVELS;
const int DIAGONAL_DISTANCES = SMAA_DIAGONAL_DISTANCES;

// (crossing, edge) values of the two-pixel block around `at` (pixel units).
vec2 fetch(vec2 at, bool along_column) {
  vec2 e = texture(u_edges, at / vec2(textureSize(u_edges, 0))).rg;
  return along_column ? e.gr : e.rg;
}
bool runs_on(vec2 e) { return e.y > 0.83 && e.x < 0.015; }
int run_in_block(vec2 e, int direction) {
  ivec2 level = ivec2(round(e * 32.0));
  return int(round(texelFetch(u_search, ivec2(level.x, level.y + LEVELS * direction), 0).r * 255.0));
}
int crossing(float own, float other) { return int(own > 0.5) + 2 * int(other > 0.5); }
vec2 area(int start_crossing, int end_crossing, int to_start, int to_end) {
  ivec2 at = ivec2(start_crossing * DISTANCES + min(to_start, DISTANCES - 1),
                   end_crossing * DISTANCES + min(to_end, DISTANCES - 1));
  return texelFetch(u_area, at, 0).rg;
}

// Keeps corners of shapes sharp: an end whose crossing edge goes on past the
// step (into the own side below, or the other side above) is a corner, not a
// stair. `ahead` holds those two edges' bits; the nearer end decides.
float rounding(int crossing_start, int crossing_end, vec2 ahead_start, vec2 ahead_end, int to_start, int to_end) {
  float s = crossing_start == 1 ? ahead_start.x : crossing_start == 2 ? ahead_start.y : 0.0;
  float e = crossing_end == 1 ? ahead_end.x : crossing_end == 2 ? ahead_end.y : 0.0;
  vec2 f = mix(vec2(1.0), vec2(u_corner_rounding), step(0.5, vec2(s, e)));
  return to_start < to_end ? f.x : to_start > to_end ? f.y : 0.5 * (f.x + f.y);
}

// The pixel's top edge: runs to the left (start) and right (end) along row p.y.
vec2 along_row(ivec2 p) {
  int b = p.x;
  vec2 e = fetch(vec2(float(b) + 0.25, float(p.y) + 0.625), false);
  for (int i = 1; i < u_max_steps && runs_on(e); ++i) {
    b -= 2;
    e = fetch(vec2(float(b) + 0.25, float(p.y) + 0.625), false);
  }
  int first = b + 1 - run_in_block(e, 0);
  b = p.x + 1;
  e = fetch(vec2(float(b) + 0.75, float(p.y) + 0.625), false);
  for (int i = 1; i < u_max_steps && runs_on(e); ++i) {
    b += 2;
    e = fetch(vec2(float(b) + 0.75, float(p.y) + 0.625), false);
  }
  int last = b - 1 + run_in_block(e, 1);
  int start = crossing(texel(u_edges, ivec2(first, p.y)).r, texel(u_edges, ivec2(first, p.y + 1)).r);
  int end = crossing(texel(u_edges, ivec2(last + 1, p.y)).r, texel(u_edges, ivec2(last + 1, p.y + 1)).r);
  vec2 ahead_start = vec2(texel(u_edges, ivec2(first, p.y - 1)).r, texel(u_edges, ivec2(first, p.y + 2)).r);
  vec2 ahead_end = vec2(texel(u_edges, ivec2(last + 1, p.y - 1)).r, texel(u_edges, ivec2(last + 1, p.y + 2)).r);
  return area(start, end, p.x - first, last - p.x) *
         rounding(start, end, ahead_start, ahead_end, p.x - first, last - p.x);
}

// The pixel's left edge: runs up (start) and down (end) along column p.x.
vec2 along_column(ivec2 p) {
  int b = p.y;
  vec2 e = fetch(vec2(float(p.x) + 0.375, float(b) + 0.75), true);
  for (int i = 1; i < u_max_steps && runs_on(e); ++i) {
    b += 2;
    e = fetch(vec2(float(p.x) + 0.375, float(b) + 0.75), true);
  }
  int first = b - 1 + run_in_block(e, 0);
  b = p.y - 1;
  e = fetch(vec2(float(p.x) + 0.375, float(b) + 0.25), true);
  for (int i = 1; i < u_max_steps && runs_on(e); ++i) {
    b -= 2;
    e = fetch(vec2(float(p.x) + 0.375, float(b) + 0.25), true);
  }
  int last = b + 1 - run_in_block(e, 1);
  int start = crossing(texel(u_edges, ivec2(p.x, first)).g, texel(u_edges, ivec2(p.x - 1, first)).g);
  int end = crossing(texel(u_edges, ivec2(p.x, last - 1)).g, texel(u_edges, ivec2(p.x - 1, last - 1)).g);
  vec2 ahead_start = vec2(texel(u_edges, ivec2(p.x + 1, first)).g, texel(u_edges, ivec2(p.x - 2, first)).g);
  vec2 ahead_end = vec2(texel(u_edges, ivec2(p.x + 1, last - 1)).g, texel(u_edges, ivec2(p.x - 2, last - 1)).g);
  return area(start, end, first - p.y, p.y - last) *
         rounding(start, end, ahead_start, ahead_end, first - p.y, p.y - last);
}

// Diagonal runs, seen in a frame mirrored left to right when `mirrored`
// (x -> -x), so runs going down to the right look like runs going up.
// Edges of pixel q in that frame: x = on its left side, y = on its top.
vec2 seen(ivec2 q, bool mirrored) {
  if (!mirrored) return texel(u_edges, q).rg;
  return vec2(texel(u_edges, ivec2(1 - q.x, q.y)).r, texel(u_edges, ivec2(-q.x, q.y)).g);
}
bool in_run(ivec2 q, bool mirrored) { return all(greaterThan(seen(q, mirrored), vec2(0.5))); }

// The run through q, which is in it: pixels before and after q, and how the
// staircase goes on past the start and the end (1: steeper, 2: shallower).
ivec4 diagonal_run(ivec2 q, bool mirrored) {
  int before = 0, after = 0;
  while (before < u_max_diagonal_steps && in_run(q - ivec2(before + 1), mirrored)) ++before;
  while (after < u_max_diagonal_steps && in_run(q + ivec2(after + 1), mirrored)) ++after;
  ivec2 f = q - ivec2(before), l = q + ivec2(after);
  int start = int(seen(f - ivec2(0, 1), mirrored).x > 0.5) + 2 * int(seen(f - ivec2(1, 1), mirrored).y > 0.5);
  int end = int(seen(l + ivec2(1, 1), mirrored).x > 0.5) + 2 * int(seen(l + ivec2(1, 0), mirrored).y > 0.5);
  // A search that ran out of steps has not seen its end.
  return ivec4(before, after, before == u_max_diagonal_steps ? 0 : start, after == u_max_diagonal_steps ? 0 : end);
}
// Own share, the top neighbour's and the left (in the frame) neighbour's.
vec3 diagonal_area(ivec4 run) {
  ivec2 at = ivec2(run.z * DIAGONAL_DISTANCES + run.x, run.w * DIAGONAL_DISTANCES + run.y);
  return texelFetch(u_diagonal_area, at, 0).rgb;
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec2 edges = texel(u_edges, p).rg;
  if (edges.x + edges.y == 0.0) discard;
  vec4 weights = vec4(0.0);
  // rg: this pixel toward the top one, the top one toward this; ba: the same with the left one.
  // Edges in a diagonal run of two pixels or more take their weights from it.
  bool top_done = false, left_done = false;
  if (u_max_diagonal_steps > 0) {
    if (edges.x > 0.5 && edges.y > 0.5) {  // a run up to the right through this pixel
      ivec4 run = diagonal_run(p, false);
      if (run.x + run.y > 0) {
        vec3 a = diagonal_area(run);
        weights = a.xyxz;
        top_done = left_done = true;
      }
    }
    if (!top_done && edges.y > 0.5 && texel(u_edges, p + ivec2(1, 0)).r > 0.5) {  // down to the right
      ivec4 run = diagonal_run(ivec2(-p.x, p.y), true);
      if (run.x + run.y > 0) {
        weights.rg = diagonal_area(run).xy;
        top_done = true;
      }
    }
    if (!left_done && edges.x > 0.5 && texel(u_edges, p - ivec2(1, 0)).g > 0.5) {  // the left pixel's run
      ivec4 run = diagonal_run(ivec2(1 - p.x, p.y), true);
      if (run.x + run.y > 0) {
        weights.ba = diagonal_area(run).zx;
        left_done = true;
      }
    }
  }
  if (!top_done && edges.y > 0.5) weights.rg = along_row(p);
  if (!left_done && edges.x > 0.5) weights.ba = along_column(p);
  frag_color = weights;
}
)";

// A pixel holds only the weights for its top and left edges, so those for the other two come from
// the pixel below (g) and the one to the right (a). Weights of 0.25 and 0 give a quarter of the
// first neighbour; 0.2 and 0.2 give 0.8 of the own colour and 0.1 of each side. The early return
// also keeps the division away from zero. Ties go to the vertical pair. Input colours must be sRGB
// encoded, as they are decoded before mixing and encoded after; blended pixels get alpha 1,
// untouched ones keep theirs.
constexpr const char* SMAA_BLEND = R"(
uniform sampler2D u_color;
uniform sampler2D u_blend;

vec3 to_linear(vec3 c) { return mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, vec3(lessThanEqual(c, vec3(0.04045)))); }
vec3 to_srgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, c * 12.92, vec3(lessThanEqual(c, vec3(0.0031308))));
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 own = texel(u_blend, p);
  vec4 c = texel(u_color, p);
  float up = own.r, left = own.b;
  float down = texel(u_blend, p + ivec2(0, -1)).g;
  float right = texel(u_blend, p + ivec2(1, 0)).a;
  if (up + down + left + right < 1e-5) {
    frag_color = c;
    return;
  }
  // Blend along one direction only: the one with the stronger weights.
  bool across_columns = max(left, right) > max(up, down);
  vec2 w = across_columns ? vec2(left, right) : vec2(up, down);
  vec4 first = texel(u_color, p + (across_columns ? ivec2(-1, 0) : ivec2(0, 1)));
  vec4 second = texel(u_color, p + (across_columns ? ivec2(1, 0) : ivec2(0, -1)));
  // Coverage mixes light, so the blend runs on linear values.
  vec3 l = to_linear(c.rgb);
  vec3 mixed = (w.x * mix(l, to_linear(first.rgb), w.x) + w.y * mix(l, to_linear(second.rgb), w.y)) / (w.x + w.y);
  frag_color = vec4(to_srgb(mixed), 1.0);
}
)";

}  // namespace

// The preamble goes first because it holds the #version line, which GLSL wants ahead of other
// code; the pass bodies carry none.
std::string smaa_edge_fragment_source() { return std::string(SMAA_COMMON) + SMAA_EDGES; }

// In the assembled shader, diagonal runs are tried first, and only edges they leave over go to
// along_row and along_column. diagonal_area does not clamp its distances, so u_max_diagonal_steps
// must stay below SMAA_DIAGONAL_DISTANCES, or a long run would read the block of another crossing.
// For the left pixel's run the shares are swapped (`zx`), because this pixel is then the neighbour
// in the mirrored frame.
std::string smaa_weight_fragment_source() {
  // The table dimensions are passed in as defines, so the shader indexes the lookup textures with
  // the same constants that size them on the CPU. They must come after #version and before the
  // body that uses them, and each needs its own line.
  return std::string(SMAA_COMMON) + "#define SMAA_AREA_DISTANCES " +
         std::to_string(SMAA_AREA_DISTANCES) + "\n#define SMAA_SEARCH_LEVELS " +
         std::to_string(SMAA_SEARCH_LEVELS) + "\n#define SMAA_DIAGONAL_DISTANCES " +
         std::to_string(SMAA_DIAGONAL_DISTANCES) + "\n" + SMAA_WEIGHTS;
}

// Needs no defines: this pass reads only the colour image and the weights, both at its own pixel
// grid.
std::string smaa_blend_fragment_source() { return std::string(SMAA_COMMON) + SMAA_BLEND; }

}  // namespace eng
