// SMAA lookup tables: areas under the reconstructed edge lines and the
// decoding of two-pixel search fetches.
#include "eng/render/smaa.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Height of the line at a run end with this crossing: half a pixel into the
// side the single crossing edge goes to.
double end_height(SmaaCrossing crossing) {
  if (crossing == SmaaCrossing::Own) return -0.5;
  if (crossing == SmaaCrossing::Other) return 0.5;
  return 0.0;
}

// Integral over [from, to] of the ramp that is 1 at `one` and 0 at `zero`,
// clipped to the stretch between them.
double ramp_integral(double from, double to, double one, double zero) {
  const double lo = std::max(from, std::min(one, zero));
  const double hi = std::min(to, std::max(one, zero));
  if (hi <= lo) return 0.0;
  const auto at = [&](double s) { return (s - zero) / (one - zero); };
  return (at(lo) + at(hi)) * 0.5 * (hi - lo);
}

}  // namespace

glm::vec2 smaa_edge_area(SmaaCrossing left_crossing, SmaaCrossing right_crossing, int left,
                         int right) {
  const double length = double(left) + double(right) + 1.0;
  const double middle = length * 0.5;
  const double from = double(left), to = double(left) + 1.0;
  // Each half of the run has its own straight line, which keeps one sign, so
  // its share of the pixel is a trapezoid (or triangle) on one side.
  const double left_area = end_height(left_crossing) * ramp_integral(from, to, 0.0, middle);
  const double right_area = end_height(right_crossing) * ramp_integral(from, to, length, middle);
  double own = 0.0, other = 0.0;
  for (const double a : {left_area, right_area}) (a < 0.0 ? own : other) += std::abs(a);
  return {float(own), float(other)};
}

std::vector<std::uint8_t> make_smaa_area_texture() {
  std::vector<std::uint8_t> texels(std::size_t(SMAA_AREA_SIZE) * SMAA_AREA_SIZE * 2);
  for (int y = 0; y < SMAA_AREA_SIZE; ++y) {
    for (int x = 0; x < SMAA_AREA_SIZE; ++x) {
      const glm::vec2 area = smaa_edge_area(SmaaCrossing(x / SMAA_AREA_DISTANCES),
                                            SmaaCrossing(y / SMAA_AREA_DISTANCES),
                                            x % SMAA_AREA_DISTANCES, y % SMAA_AREA_DISTANCES);
      const std::size_t at = (std::size_t(y) * SMAA_AREA_SIZE + std::size_t(x)) * 2;
      texels[at] = std::uint8_t(std::lround(std::clamp(area.x, 0.0f, 1.0f) * 255.0f));
      texels[at + 1] = std::uint8_t(std::lround(std::clamp(area.y, 0.0f, 1.0f) * 255.0f));
    }
  }
  return texels;
}

int smaa_search_run(SmaaSearch direction, const SmaaSearchBlock& b) {
  if (direction == SmaaSearch::TowardStart) {
    // Crossing edges sit on the start side of a pixel: one on the near pixel
    // ends the run there, one on the far pixel still lets the run reach it.
    if (!b.near_edge) return 0;
    return b.near_crossing || !b.far_edge ? 1 : 2;
  }
  // Toward the end the start side of each pixel is crossed before it is reached.
  if (!b.near_edge || b.near_crossing) return 0;
  return !b.far_edge || b.far_crossing ? 1 : 2;
}

glm::ivec2 smaa_search_levels(const std::array<bool, 4>& edge_bits,
                              const std::array<bool, 4>& crossing_bits) {
  // 7/8 · 3/4, 7/8 · 1/4, 1/8 · 3/4, 1/8 · 1/4 in 32nds: every subset sums differently.
  constexpr std::array<int, 4> WEIGHTS{21, 7, 3, 1};
  glm::ivec2 levels(0);
  for (std::size_t i = 0; i < WEIGHTS.size(); ++i) {
    levels.x += crossing_bits[i] ? WEIGHTS[i] : 0;
    levels.y += edge_bits[i] ? WEIGHTS[i] : 0;
  }
  return levels;
}

std::vector<std::uint8_t> make_smaa_search_texture() {
  std::vector<std::uint8_t> texels(std::size_t(SMAA_SEARCH_LEVELS) * SMAA_SEARCH_LEVELS * 2, 0);
  for (const SmaaSearch direction : {SmaaSearch::TowardStart, SmaaSearch::TowardEnd}) {
    for (unsigned edges = 0; edges < 16; ++edges) {
      for (unsigned crossings = 0; crossings < 16; ++crossings) {
        const std::array<bool, 4> e{bool(edges & 1), bool(edges & 2), bool(edges & 4),
                                    bool(edges & 8)};
        const std::array<bool, 4> c{bool(crossings & 1), bool(crossings & 2), bool(crossings & 4),
                                    bool(crossings & 8)};
        // Only the edge's own row continues the run; a crossing edge counts in either row.
        const SmaaSearchBlock block{e[0], e[1], c[0] || c[2], c[1] || c[3]};
        const glm::ivec2 levels = smaa_search_levels(e, c);
        const int row = levels.y + (direction == SmaaSearch::TowardEnd ? SMAA_SEARCH_LEVELS : 0);
        texels[std::size_t(row) * SMAA_SEARCH_LEVELS + std::size_t(levels.x)] =
            std::uint8_t(smaa_search_run(direction, block));
      }
    }
  }
  return texels;
}

}  // namespace eng
