// SMAA 1x on a camera: the component, its presets, and the generators of
// the two lookup textures the blending-weight pass reads.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace eng {

enum class SmaaPreset { Low, Medium, High, Ultra };

// On a camera entity: morphological anti-aliasing of the tonemapped image.
// Skipped when RenderQuality::smaa is off. (The HDR target is single-sampled:
// there is no multisampling to turn off.)
struct Smaa {
  SmaaPreset preset = SmaaPreset::High;
};

struct SmaaPresetSettings {
  float threshold;         // luma difference that makes an edge
  int max_search_steps;    // two pixels per step, each way along an edge
  int max_diagonal_steps;  // one pixel per step, each way along a 45° run; 0: no diagonal runs
  // Percent of the reconstructed rounding kept where a run ends in a shape's
  // corner (its crossing edge goes on past the step); 100: corners not told apart.
  int corner_rounding;
};

// Indexed by SmaaPreset.
inline constexpr std::array<SmaaPresetSettings, 4> SMAA_PRESETS{{
    {0.15f, 4, 0, 100},
    {0.1f, 8, 0, 100},
    {0.1f, 16, 8, 25},
    {0.05f, 32, 16, 25},
}};

inline const SmaaPresetSettings& smaa_settings(SmaaPreset preset) {
  return SMAA_PRESETS[std::size_t(preset)];
}

// Where the edge at one end of a run meets a crossing edge: into the side of the
// pixel that holds the edge (own), into the side across it (other), both, or
// none. The values are the shader's (own bit + 2 · other bit).
enum class SmaaCrossing { None = 0, Own = 1, Other = 2, Both = 3 };

// Distances 0..SMAA_AREA_DISTANCES-1 from a pixel to either end of its run
// (the longest search reaches 2·32 pixels).
inline constexpr int SMAA_AREA_DISTANCES = 2 * 32 + 1;
inline constexpr int SMAA_AREA_SIZE = 4 * SMAA_AREA_DISTANCES;

// For the pixel `left` pixels from the start of a run of left + right + 1
// pixels along an edge, with the crossing edges at the two ends: x is the share
// of this pixel the reconstructed line gives to the colour across the edge, y
// the share of the pixel across the edge given to this pixel's colour.
// The line runs from the middle of each end's single crossing edge to the
// middle of the run; ends with no or two crossing edges stay on the edge.
glm::vec2 smaa_edge_area(SmaaCrossing left_crossing, SmaaCrossing right_crossing, int left,
                         int right);

// RG8 texels, SMAA_AREA_SIZE square, rows first: texel (left_crossing ·
// SMAA_AREA_DISTANCES + left, right_crossing · SMAA_AREA_DISTANCES + right).
std::vector<std::uint8_t> make_smaa_area_texture();

// The searches along an edge read two pixels per bilinear fetch: the pixel
// nearer the start weighted 3/4, the farther 1/4, the edge's own row (or
// column) 7/8 and the one across it 1/8. Fetching the edge bits and the
// crossing bits so gives two values whose 32nds tell the bits apart.
enum class SmaaSearch { TowardStart, TowardEnd };  // left / up, right / down

struct SmaaSearchBlock {
  bool near_edge = false;
  bool far_edge = false;
  bool near_crossing = false;  // a crossing edge on the start side of the near pixel, either row
  bool far_crossing = false;
};

// How many of the block's two pixels (0..2), counted from the near one, the
// run of edge goes through.
int smaa_search_run(SmaaSearch direction, const SmaaSearchBlock& block);

inline constexpr int SMAA_SEARCH_LEVELS = 33;  // a fetched value times 32, rounded
// The fetched (crossing, edge) values as levels 0..32. The edge bits are
// {near own, far own, near other, far other}, the crossing bits likewise.
glm::ivec2 smaa_search_levels(const std::array<bool, 4>& edge_bits,
                              const std::array<bool, 4>& crossing_bits);

// R8 texels, SMAA_SEARCH_LEVELS wide and 2 · SMAA_SEARCH_LEVELS high, rows first:
// texel (crossing level, edge level + SMAA_SEARCH_LEVELS · direction) holds the
// run length of smaa_search_run; levels no fetch can give hold 0.
std::vector<std::uint8_t> make_smaa_search_texture();

// A diagonal run: pixels that each hold an edge on their left and on their
// top side, each one pixel right of and above the one before (runs the other
// way are these mirrored left to right). Past each end, the staircase goes on
// with one more vertical step (steeper than 45°), one more horizontal step
// (shallower), neither (a corner, or beyond the search), or both.
enum class SmaaDiagonalEnd { None = 0, Steeper = 1, Shallower = 2, Both = 3 };

// Distances 0..SMAA_DIAGONAL_DISTANCES-1 to either end (the longest diagonal search).
inline constexpr int SMAA_DIAGONAL_DISTANCES = 16 + 1;
inline constexpr int SMAA_DIAGONAL_AREA_SIZE = 4 * SMAA_DIAGONAL_DISTANCES;

// Shares cut by the line reconstructed through a diagonal run, for its pixel
// `before` pixels from the start and `after` from the end: `own` of this
// pixel lies on its left and top neighbours' side of the line, `above` of the
// top neighbour and `beside` of the left one on this pixel's side. Past an end
// that goes on, the line crosses to the next staircase halfway between the
// pixel centres that bound the crossing; ends that do not, and the run's
// middle, sit halfway between the staircase's inner and outer corners. Each
// half of the run has its own straight line.
struct SmaaDiagonalArea {
  float own = 0.0f;
  float above = 0.0f;
  float beside = 0.0f;
};
SmaaDiagonalArea smaa_diagonal_area(SmaaDiagonalEnd start, SmaaDiagonalEnd end, int before,
                                    int after);

// RGBA8 texels (own, above, beside, 0), SMAA_DIAGONAL_AREA_SIZE square, rows
// first: texel (start · SMAA_DIAGONAL_DISTANCES + before, end · SMAA_DIAGONAL_DISTANCES + after).
std::vector<std::uint8_t> make_smaa_diagonal_area_texture();

}  // namespace eng
