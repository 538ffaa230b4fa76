// Bloom mip chain sizes and the per-mip blend weights.
#include "eng/render/bloom.hpp"

#include <gtest/gtest.h>

namespace {

// Checks the arithmetic behind bloom without a GPU: the sizes of the mip chain, the blend weight
// of each mip and the threshold curve. Sizes start from the view scaled down to the largest
// allowed dimension, so 1280x720 at 512 gives 512x288, and then halve, rounding down, to 4x2.
// Weights depend on the Bloom settings, the mip's index and the number of mips, so most tests
// change one setting and compare mips.
TEST(BloomMips, FirstMipFitsTheLargestDimensionAndEachNextHalves) {
  const auto wide = eng::bloom_mip_sizes({1280, 720}, 512);
  ASSERT_EQ(wide.size(), 8u);
  EXPECT_EQ(wide[0], glm::uvec2(512, 288));
  EXPECT_EQ(wide[1], glm::uvec2(256, 144));
  EXPECT_EQ(wide.back(), glm::uvec2(4, 2));
  // Small views are not enlarged.
  const auto small = eng::bloom_mip_sizes({160, 120}, 512);
  ASSERT_FALSE(small.empty());
  EXPECT_EQ(small[0], glm::uvec2(160, 120));
  // Thin views keep at least one texel per side.
  const auto thin = eng::bloom_mip_sizes({1000, 3}, 512);
  ASSERT_FALSE(thin.empty());
  for (const glm::uvec2& s : thin) EXPECT_GE(s.y, 1u);
  EXPECT_TRUE(eng::bloom_mip_sizes({0, 720}, 512).empty());
  EXPECT_FALSE(eng::bloom_mip_sizes({1, 1}, 0).empty());
}

TEST(BloomWeights, IntensityZeroCompositesNothing) {
  for (const auto mode :
       {eng::BloomCompositeMode::EnergyConserving, eng::BloomCompositeMode::Additive}) {
    eng::Bloom bloom;
    bloom.intensity = 0.0f;
    bloom.composite_mode = mode;
    EXPECT_EQ(eng::bloom_mip_weight(bloom, 0, 8), 0.0f);
  }
  eng::Bloom arena;
  // The default settings boost deeper mips, but mip 0 gets intensity alone, 0.12.
  EXPECT_FLOAT_EQ(eng::bloom_mip_weight(arena, 0, 8), 0.12f);
}

TEST(BloomWeights, LowFrequencyBoostRaisesDeeperMips) {
  eng::Bloom flat;
  flat.low_frequency_boost = 0.0f;
  const eng::Bloom boosted;  // 0.7 boost, 0.95 curvature
  for (std::uint32_t mip = 0; mip < 8; ++mip) {
    EXPECT_FLOAT_EQ(eng::bloom_mip_weight(flat, mip, 8), flat.intensity) << mip;
  }
  // Starts at 1 because mip 0 gets no boost, so a strict comparison would fail there.
  for (std::uint32_t mip = 1; mip < 8; ++mip) {
    EXPECT_GT(eng::bloom_mip_weight(boosted, mip, 8), eng::bloom_mip_weight(flat, mip, 8)) << mip;
    EXPECT_GE(eng::bloom_mip_weight(boosted, mip, 8), eng::bloom_mip_weight(boosted, mip - 1, 8))
        << mip;
  }
  // Energy-conserving: the boost shares what intensity leaves, so the deepest mip is 0.12 +
  // 0.7·0.88.
  EXPECT_NEAR(eng::bloom_mip_weight(boosted, 7, 8), 0.12f + 0.7f * 0.88f, 1e-5f);
  eng::Bloom additive;
  additive.composite_mode = eng::BloomCompositeMode::Additive;
  // Additive mode adds the whole boost, giving 0.82 where the energy-conserving mode gives 0.736.
  EXPECT_NEAR(eng::bloom_mip_weight(additive, 7, 8), 0.12f + 0.7f, 1e-5f);
}

TEST(BloomWeights, HighPassFadesMipsDeeperThanItsFrequencyAndLimitsStayFinite) {
  eng::Bloom bloom;
  bloom.low_frequency_boost = 0.0f;
  bloom.high_pass_frequency = 0.5f;
  // With nine mips, mip 4 lies at 4 / 8 = 0.5, exactly the frequency, and is not yet faded. Mip 6
  // at 0.75 is partly faded and mip 8 at 1 is gone.
  EXPECT_FLOAT_EQ(eng::bloom_mip_weight(bloom, 4, 9), bloom.intensity);  // at the frequency
  EXPECT_LT(eng::bloom_mip_weight(bloom, 6, 9), bloom.intensity);
  EXPECT_EQ(eng::bloom_mip_weight(bloom, 8, 9), 0.0f);
  eng::Bloom extreme;
  // Both values are at the end of their range, where a division by 1 - curvature or by the
  // frequency would be by zero. The range check below also fails on NaN.
  extreme.low_frequency_boost_curvature = 1.0f;
  extreme.high_pass_frequency = 0.0f;
  for (std::uint32_t mip = 0; mip < 3; ++mip) {
    const float w = eng::bloom_mip_weight(extreme, mip, 3);
    EXPECT_TRUE(w >= 0.0f && w <= 1.0f) << mip;
  }
  // In a chain of one mip, index / (count - 1) would be 0 / 0.
  EXPECT_FLOAT_EQ(eng::bloom_mip_weight(eng::Bloom{}, 0, 1), 0.12f);
}

TEST(BloomPrefilter, ThresholdCurveHasItsKnee) {
  const glm::vec4 off = eng::bloom_threshold_curve({});
  EXPECT_EQ(off.x, 0.0f);
  // Threshold 2 with softness 0.5 gives a knee of 1: y is 2 - 1, z is twice the knee and w is 0.25
  // / 1.
  const glm::vec4 curve = eng::bloom_threshold_curve({2.0f, 0.5f});
  EXPECT_FLOAT_EQ(curve.x, 2.0f);
  EXPECT_FLOAT_EQ(curve.y, 1.0f);
  EXPECT_FLOAT_EQ(curve.z, 2.0f);
  EXPECT_FLOAT_EQ(curve.w, 0.25f);
}

}  // namespace
