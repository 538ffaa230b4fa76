// The stat rows' split of a track into the white base and the difference, and the six values a
// primary's row compares.
#include "armory_screen/armory_bars.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "catalogue/catalogue.hpp"

namespace quillmere::armory_screen {
namespace {

// The base is the smaller of the two clamped shares, and the difference is the gap up to the
// larger one. For 28 against 22 on a scale of 170 that is 22 / 170 = 0.1294 and 6 / 170 = 0.0353.
// A value of 400 is clamped to a full bar first, so its gap over 85 / 170 is 0.5.
TEST(StatBarFill, SplitsTheTrackIntoBaseAndDifference) {
  struct Case {
    const char* name;
    float viewed, equipped, full;
    StatBarFill want;
  };
  const std::vector<Case> cases{
      {"equal", 28.0f, 28.0f, 170.0f, {28.0f / 170.0f, 0.0f, true}},
      {"better", 28.0f, 22.0f, 170.0f, {0.12941177f, 0.03529412f, true}},
      {"worse", 22.0f, 28.0f, 170.0f, {0.12941177f, 0.03529412f, false}},
      {"above the scale", 400.0f, 85.0f, 170.0f, {0.5f, 0.5f, true}},
      {"below zero", -3.0f, 0.5f, 1.0f, {0.0f, 0.5f, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatBarFill got = stat_bar_fill(c.viewed, c.equipped, c.full);
    EXPECT_NEAR(got.base, c.want.base, 1e-6f);
    EXPECT_NEAR(got.difference, c.want.difference, 1e-6f);
    EXPECT_EQ(got.viewed_not_worse, c.want.viewed_not_worse);
  }
}

TEST(PrimaryStatValues, TheAllRounderFillsItsBarsToItsShares) {
  const catalogue::PrimaryStats& spitfire = catalogue::primary_def(0).stats;
  // The shares below follow from these stats, as in 28 / 170 = 0.1647, so a rebalanced catalogue
  // stops the test here.
  ASSERT_EQ(spitfire.damage, 28.0f);
  const std::array<float, 6> values = primary_stat_values(spitfire);
  const std::array<float, 6> shares{0.16470589f, 0.4f, 0.7975f, 0.475f, 0.8333333f, 0.75f};
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(PRIMARY_STAT_BARS[i].name);
    EXPECT_NEAR(values[i] / PRIMARY_STAT_BARS[i].full_scale, shares[i], 1e-5f);
  }
}

// Three shots of 60 make 180, past the damage scale of 170. Ink use of 9 every 0.2 s is 45 a
// second, which brings the sixth value down to 0.
TEST(PrimaryStatValues, TriggerPullsAndInkUseSaturateTheirBars) {
  catalogue::PrimaryStats heavy = catalogue::primary_def(0).stats;
  heavy.damage = 60.0f;
  heavy.shots = 3;
  heavy.ink_per_shot = 9.0f;
  heavy.fire_interval = 0.1f;  // read as 0.2 s for the ink rate
  const std::array<float, 6> values = primary_stat_values(heavy);
  EXPECT_EQ(stat_bar_fill(values[0], 0.0f, 170.0f).base, 0.0f);
  EXPECT_EQ(stat_bar_fill(values[0], 0.0f, 170.0f).difference, 1.0f);
  EXPECT_FLOAT_EQ(values[5], 0.0f);
}

}  // namespace
}  // namespace quillmere::armory_screen
