// SMAA lookup tables: areas under the reconstructed edge lines and the
// search fetch decoding, against hand-worked geometry.
#include "eng/render/smaa.hpp"

#include <gtest/gtest.h>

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
        EXPECT_EQ(eng::smaa_edge_area(start, end, left, right), glm::vec2(0.0f)) << int(start) << int(end) << left << right;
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
      // Two pixels: the line reaches the edge at the run's middle, covering the first pixel's triangle.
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
  EXPECT_GT(at(OWN, NONE, 0, last).x, 120);  // a long shallow step covers nearly half the first pixel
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
      {SmaaSearch::TowardEnd, {true, true, true, false}, 0},    // the run ended before the near pixel
      {SmaaSearch::TowardStart, {true, true, false, true}, 2},
      {SmaaSearch::TowardEnd, {true, true, false, true}, 1},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(eng::smaa_search_run(c.direction, c.block), c.run)
        << int(c.direction) << c.block.near_edge << c.block.far_edge << c.block.near_crossing << c.block.far_crossing;
  }
}

TEST(SmaaSearch, TextureDecodesFetchesOfNoEdgeAndFullEdge) {
  const std::vector<std::uint8_t> texture = eng::make_smaa_search_texture();
  ASSERT_EQ(texture.size(), std::size_t(eng::SMAA_SEARCH_LEVELS) * eng::SMAA_SEARCH_LEVELS * 2);
  const auto at = [&](int direction, const std::array<bool, 4>& edges, const std::array<bool, 4>& crossings) {
    const glm::ivec2 l = eng::smaa_search_levels(edges, crossings);
    return int(texture[std::size_t(l.y + direction * eng::SMAA_SEARCH_LEVELS) * eng::SMAA_SEARCH_LEVELS +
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

}  // namespace
