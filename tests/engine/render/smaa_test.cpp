// SMAA lookup tables: areas under the reconstructed edge lines and the
// search fetch decoding, against hand-worked geometry.
#include "eng/render/smaa.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using Crossing = eng::SmaaCrossing;
constexpr Crossing NONE = Crossing::None;
constexpr Crossing OWN = Crossing::Own;
constexpr Crossing OTHER = Crossing::Other;
constexpr Crossing BOTH = Crossing::Both;

TEST(SmaaArea, StraightEdgesAndCrossedEndsGiveNoArea) {
  for (const Crossing start : {NONE, BOTH}) {
    for (const Crossing end : {NONE, BOTH}) {
      for (const auto& [left, right] : {std::pair{0, 0}, {3, 7}, {64, 64}}) {
        EXPECT_EQ(eng::smaa_edge_area(start, end, left, right), glm::vec2(0.0f))
            << int(start) << int(end) << left << right;
      }
    }
  }
}

struct AreaCase {
  Crossing start, end;
  int left, right;
  glm::vec2 area;
};

TEST(SmaaArea, LinesFromHalfPixelStepsCoverExactTriangles) {
  const AreaCase cases[] = {
      // One pixel, a step at its start: a triangle with legs 1/2 and 1/2.
      {OWN, NONE, 0, 0, {0.125f, 0.0f}},
      {OTHER, NONE, 0, 0, {0.0f, 0.125f}},
      // Two pixels: the line reaches the edge at the run's middle, covering the first pixel's
      // triangle.
      {OWN, NONE, 0, 1, {0.25f, 0.0f}},
      {OWN, NONE, 1, 0, {0.0f, 0.0f}},  // past the middle
      // Three pixels: the tip of the triangle (legs 1/2 and 3/2) beyond the first pixel.
      {OWN, NONE, 1, 1, {0.5f * 1.5f * 0.5f - (0.5f + 1.0f / 6.0f) * 0.5f, 0.0f}},
      // A step at the end mirrors a step at the start.
      {NONE, OTHER, 1, 0, {0.0f, 0.25f}},
      // Z: one line from below to above through the middle of the pixel.
      {OWN, OTHER, 0, 0, {0.125f, 0.125f}},
      // U: both halves on the same side.
      {OWN, OWN, 1, 1, {2.0f * 0.5f * 0.5f * (1.0f / 3.0f) * 0.5f, 0.0f}},
  };
  for (const AreaCase& c : cases) {
    const glm::vec2 a = eng::smaa_edge_area(c.start, c.end, c.left, c.right);
    EXPECT_NEAR(a.x, c.area.x, 1e-6f) << int(c.start) << int(c.end) << c.left << c.right;
    EXPECT_NEAR(a.y, c.area.y, 1e-6f) << int(c.start) << int(c.end) << c.left << c.right;
  }
}

TEST(SmaaArea, MirroredRunsAndFlippedSidesAgree) {
  const auto flip = [](Crossing c) { return c == OWN ? OTHER : c == OTHER ? OWN : c; };
  for (const Crossing start : {NONE, OWN, OTHER, BOTH}) {
    for (const Crossing end : {NONE, OWN, OTHER, BOTH}) {
      for (int left = 0; left < 12; ++left) {
        for (int right = 0; right < 12; ++right) {
          const glm::vec2 a = eng::smaa_edge_area(start, end, left, right);
          EXPECT_EQ(a, eng::smaa_edge_area(end, start, right, left));
          const glm::vec2 flipped = eng::smaa_edge_area(flip(start), flip(end), left, right);
          EXPECT_EQ(a, glm::vec2(flipped.y, flipped.x));
          EXPECT_LE(a.x + a.y, 0.5f);
        }
      }
    }
  }
}

TEST(SmaaArea, TextureHoldsTheAreasAtTheirTexels) {
  const std::vector<std::uint8_t> texture = eng::make_smaa_area_texture();
  ASSERT_EQ(texture.size(), std::size_t(eng::SMAA_AREA_SIZE) * eng::SMAA_AREA_SIZE * 2);
  const auto at = [&](Crossing start, Crossing end, int left, int right) {
    const std::size_t x = std::size_t(int(start) * eng::SMAA_AREA_DISTANCES + left);
    const std::size_t y = std::size_t(int(end) * eng::SMAA_AREA_DISTANCES + right);
    const std::size_t i = (y * eng::SMAA_AREA_SIZE + x) * 2;
    return glm::ivec2(texture[i], texture[i + 1]);
  };
  EXPECT_EQ(at(OWN, NONE, 0, 0), glm::ivec2(32, 0));  // 0.125 · 255
  EXPECT_EQ(at(NONE, OTHER, 1, 0), glm::ivec2(0, 64));
  EXPECT_EQ(at(NONE, NONE, 5, 9), glm::ivec2(0, 0));
  const int last = eng::SMAA_AREA_DISTANCES - 1;
  EXPECT_GT(at(OWN, NONE, 0, last).x,
            120);  // a long shallow step covers nearly half the first pixel
}

TEST(SmaaSearch, FetchLevelsTellEveryBitPatternApart) {
  std::set<int> edge_levels;
  for (unsigned bits = 0; bits < 16; ++bits) {
    const std::array<bool, 4> b{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8)};
    const glm::ivec2 levels = eng::smaa_search_levels(b, b);
    EXPECT_EQ(levels.x, levels.y);
    EXPECT_LT(levels.y, eng::SMAA_SEARCH_LEVELS);
    edge_levels.insert(levels.y);
  }
  EXPECT_EQ(edge_levels.size(), 16u);
}

struct SearchCase {
  eng::SmaaSearch direction;
  eng::SmaaSearchBlock block;
  int run;
};

TEST(SmaaSearch, RunLengthsInABlock) {
  using eng::SmaaSearch;
  const SearchCase cases[] = {
      {SmaaSearch::TowardStart, {false, false, false, false}, 0},  // no edge
      {SmaaSearch::TowardEnd, {false, false, false, false}, 0},
      {SmaaSearch::TowardStart, {true, true, false, false}, 2},  // full edge runs on
      {SmaaSearch::TowardEnd, {true, true, false, false}, 2},
      {SmaaSearch::TowardStart, {true, false, false, false}, 1},
      {SmaaSearch::TowardEnd, {true, false, false, false}, 1},
      {SmaaSearch::TowardStart, {true, true, true, false}, 1},  // the near pixel is the run's first
      {SmaaSearch::TowardEnd, {true, true, true, false}, 0},  // the run ended before the near pixel
      {SmaaSearch::TowardStart, {true, true, false, true}, 2},
      {SmaaSearch::TowardEnd, {true, true, false, true}, 1},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(eng::smaa_search_run(c.direction, c.block), c.run)
        << int(c.direction) << c.block.near_edge << c.block.far_edge << c.block.near_crossing
        << c.block.far_crossing;
  }
}

TEST(SmaaSearch, TextureDecodesFetchesOfNoEdgeAndFullEdge) {
  const std::vector<std::uint8_t> texture = eng::make_smaa_search_texture();
  ASSERT_EQ(texture.size(), std::size_t(eng::SMAA_SEARCH_LEVELS) * eng::SMAA_SEARCH_LEVELS * 2);
  const auto at = [&](int direction, const std::array<bool, 4>& edges,
                      const std::array<bool, 4>& crossings) {
    const glm::ivec2 l = eng::smaa_search_levels(edges, crossings);
    return int(
        texture[std::size_t(l.y + direction * eng::SMAA_SEARCH_LEVELS) * eng::SMAA_SEARCH_LEVELS +
                std::size_t(l.x)]);
  };
  constexpr std::array<bool, 4> NO{false, false, false, false};
  constexpr std::array<bool, 4> FULL{true, true, true, true};
  for (int direction = 0; direction < 2; ++direction) {
    EXPECT_EQ(at(direction, NO, NO), 0);
    EXPECT_EQ(at(direction, FULL, NO), 2);
    EXPECT_EQ(at(direction, {true, true, false, false}, NO), 2);  // the row across does not matter
    EXPECT_EQ(at(direction, {false, false, true, true}, NO), 0);
  }
  // A crossing edge in the row across the edge counts like one in its own row.
  EXPECT_EQ(at(1, FULL, {false, false, true, false}), 0);
  EXPECT_EQ(at(0, FULL, {false, false, false, true}), 2);
  EXPECT_EQ(at(0, FULL, {false, true, false, false}), 2);
}

using Diagonal = eng::SmaaDiagonalEnd;

TEST(SmaaDiagonalArea, PureRunsCutTheirPixelsAtTheMidline) {
  // A 45° staircase with nothing past its ends: the line halfway between its
  // inner and outer corners cuts a corner triangle with legs 1/2 off each pixel.
  for (const Diagonal end : {Diagonal::None, Diagonal::Both}) {
    for (const auto& [before, after] : {std::pair{0, 1}, {3, 5}, {16, 16}}) {
      const eng::SmaaDiagonalArea a = eng::smaa_diagonal_area(end, end, before, after);
      EXPECT_NEAR(a.own, 0.125f, 1e-6f) << before << "," << after;
      EXPECT_NEAR(a.above, 0.125f, 1e-6f) << before << "," << after;
      EXPECT_NEAR(a.beside, 0.125f, 1e-6f) << before << "," << after;
    }
  }
}

TEST(SmaaDiagonalArea, ReversedRunsAgree) {
  // Reflecting across the anti-diagonal turns the run around: the start's
  // vertical step becomes the end's horizontal one, above and beside swap.
  const auto reflect = [](Diagonal d) {
    return d == Diagonal::Steeper     ? Diagonal::Shallower
           : d == Diagonal::Shallower ? Diagonal::Steeper
                                      : d;
  };
  for (int start = 0; start < 4; ++start) {
    for (int end = 0; end < 4; ++end) {
      for (int before = 0; before < 10; ++before) {
        for (int after = 0; after < 10; ++after) {
          const eng::SmaaDiagonalArea a =
              eng::smaa_diagonal_area(Diagonal(start), Diagonal(end), before, after);
          const eng::SmaaDiagonalArea r = eng::smaa_diagonal_area(
              reflect(Diagonal(end)), reflect(Diagonal(start)), after, before);
          EXPECT_NEAR(a.own, r.own, 1e-6f);
          EXPECT_NEAR(a.above, r.beside, 1e-6f);
          EXPECT_NEAR(a.beside, r.above, 1e-6f);
          for (const float v : {a.own, a.above, a.beside}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 0.5f);
          }
        }
      }
    }
  }
}

// The pixels under the line y = slope · x + offset (by their centres), the
// runs the weight pass would find in them, and what the line truly covers.
struct RasterLine {
  double slope, offset;
  bool inside(int x, int y) const { return y + 0.5 < slope * (x + 0.5) + offset; }
  bool left_edge(int x, int y) const { return inside(x, y) != inside(x - 1, y); }
  bool top_edge(int x, int y) const { return inside(x, y) != inside(x, y + 1); }
  bool in_run(int x, int y) const { return left_edge(x, y) && top_edge(x, y); }
  double coverage(int x, int y) const {
    int n = 0;
    for (int a = 0; a < 64; ++a) {
      for (int b = 0; b < 64; ++b)
        n += (y + (b + 0.5) / 64.0) < slope * (x + (a + 0.5) / 64.0) + offset;
    }
    return n / 4096.0;
  }
};

TEST(SmaaDiagonalArea, RunsOfNearDiagonalLinesFollowTheTrueLine) {
  constexpr int MAX_STEPS = 8;
  for (const double slope : {0.7, 0.85, 1.2, 1.45}) {
    for (const double offset : {0.1, 0.45, 0.8}) {
      const RasterLine line{slope, offset};
      double error = 0.0, flat_error = 0.0;
      int pixels = 0;
      for (int x = 0; x < 60; ++x) {
        for (int y = int(slope * x) - 3; y < int(slope * x) + 3; ++y) {
          if (!line.in_run(x, y)) continue;
          int before = 0, after = 0;
          while (before < MAX_STEPS && line.in_run(x - before - 1, y - before - 1)) ++before;
          while (after < MAX_STEPS && line.in_run(x + after + 1, y + after + 1)) ++after;
          if (before + after == 0 || before == MAX_STEPS || after == MAX_STEPS) continue;
          const int fx = x - before, fy = y - before, lx = x + after, ly = y + after;
          const Diagonal start =
              Diagonal(int(line.left_edge(fx, fy - 1)) + 2 * int(line.top_edge(fx - 1, fy - 1)));
          const Diagonal end =
              Diagonal(int(line.left_edge(lx + 1, ly + 1)) + 2 * int(line.top_edge(lx + 1, ly)));
          const eng::SmaaDiagonalArea a = eng::smaa_diagonal_area(start, end, before, after);
          const double truth[3] = {1.0 - line.coverage(x, y), line.coverage(x, y + 1),
                                   line.coverage(x - 1, y)};
          const float got[3] = {a.own, a.above, a.beside};
          for (int i = 0; i < 3; ++i) {
            // The staircase fits a band of lines; its middle is reconstructed,
            // so lines at the band's edges are off by up to an eighth.
            EXPECT_NEAR(got[i], truth[i], 0.13)
                << slope << " " << offset << " at " << x << "," << y << " #" << i;
            error += std::abs(got[i] - truth[i]);
            flat_error += std::abs(0.125 - truth[i]);
          }
          ++pixels;
        }
      }
      ASSERT_GT(pixels, 20) << slope;
      // The flat midline is what orthogonal runs of one pixel give.
      EXPECT_LT(error, flat_error * 0.5) << slope << " " << offset;
    }
  }
}

TEST(SmaaDiagonalArea, TextureHoldsTheAreasAtTheirTexels) {
  const std::vector<std::uint8_t> texture = eng::make_smaa_diagonal_area_texture();
  ASSERT_EQ(texture.size(),
            std::size_t(eng::SMAA_DIAGONAL_AREA_SIZE) * eng::SMAA_DIAGONAL_AREA_SIZE * 4);
  const auto at = [&](Diagonal start, Diagonal end, int before, int after) {
    const std::size_t x = std::size_t(int(start) * eng::SMAA_DIAGONAL_DISTANCES + before);
    const std::size_t y = std::size_t(int(end) * eng::SMAA_DIAGONAL_DISTANCES + after);
    const std::size_t i = (y * eng::SMAA_DIAGONAL_AREA_SIZE + x) * 4;
    return glm::ivec4(texture[i], texture[i + 1], texture[i + 2], texture[i + 3]);
  };
  EXPECT_EQ(at(Diagonal::None, Diagonal::None, 2, 3), glm::ivec4(32, 32, 32, 0));  // 0.125 · 255
  const eng::SmaaDiagonalArea a =
      eng::smaa_diagonal_area(Diagonal::Steeper, Diagonal::Steeper, 1, 4);
  EXPECT_EQ(at(Diagonal::Steeper, Diagonal::Steeper, 1, 4),
            glm::ivec4(std::lround(a.own * 255), std::lround(a.above * 255),
                       std::lround(a.beside * 255), 0));
}

}  // namespace
