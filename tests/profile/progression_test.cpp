// Tests of player levels, points and the refusal texts.
#include "profile/progression.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quillmere::profile {
namespace {

struct LevelCase {
  std::uint32_t xp;
  std::uint32_t level;
};

TEST(LevelForXp, ThresholdsOnBothSides) {
  const LevelCase cases[] = {
      {0, 1},       {799, 1},     {800, 2},     {1719, 2},   {1720, 3},
      {2759, 3},    {2760, 4},    {5199, 5},    {5200, 6},   {207759, 53},
      {207760, 54}, {214919, 54}, {214920, 55}, {1000000, 55},
      {std::numeric_limits<std::uint32_t>::max(), 55},
  };
  for (const LevelCase& c : cases) {
    EXPECT_EQ(level_for_xp(c.xp), c.level) << "xp " << c.xp;
  }
}

TEST(PlayerPoints, EarnedLessSpentNeverBelowZero) {
  struct Case {
    std::uint32_t xp;
    std::uint32_t spent;
    std::uint32_t points;
  };
  const Case cases[] = {
      {0, 0, 2},        {800, 0, 8},     {800, 7, 1},     {800, 8, 0},
      {800, 9, 0},      {214920, 0, 326}, {0, 4000000000u, 0},
  };
  for (const Case& c : cases) {
    Profile profile;
    profile.xp = c.xp;
    profile.spent = c.spent;
    EXPECT_EQ(player_points(profile), c.points) << "xp " << c.xp << " spent " << c.spent;
  }
}

TEST(ArmoryErrorText, FillsTheValue) {
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::AlreadyOwned}), "Already owned");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::RequiresLevel, 15}), "Requires level 15");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::RequiresPoints, 2}), "Requires 2 points");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::BuyThisFirst}), "Buy this first");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::AlreadyAtLimit}), "Already at the limit");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::NoReforgeTokens}), "No Reforge tokens left");
}

}  // namespace
}  // namespace quillmere::profile
