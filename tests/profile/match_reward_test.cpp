// Tests of the match award: experience, item entries, counters, level rises and notices.
#include "profile/match_reward.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "profile/progression.hpp"

namespace quillmere::profile {

// GoogleTest finds PrintTo through the namespace of its argument's type, and that lookup does not
// enter an unnamed namespace. Moved into the one below, it would no longer be used for failure
// messages.
void PrintTo(const LevelRise& rise, std::ostream* out) {
  *out << "(" << rise.name << ", " << rise.level << ")";
}

namespace {

constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

std::uint32_t xp_for_level(std::uint32_t level) {
  // Levels 3 and 4 start at 1720 and 2760, level 54 at 207760 and level 55 at 214920; the
  // experience amounts in the tests below are chosen around these.
  return 800 * (level - 1) + 60 * (level - 1) * (level - 2);
}

std::uint8_t primary(std::string_view id) {
  return static_cast<std::uint8_t>(catalogue::parse_primary_id(id).value());
}

// Playing with an item is enough to give it an entry, even without experience. The indexes 2 and 1
// stand for limpet and frenzy, and at() throws if an entry was not created.
TEST(ApplyMatchResult, ZeroAwardStillCreatesTheItemEntriesAndCountsTheMatch) {
  Profile profile;
  const std::vector<LevelRise> rises =
      apply_match_result(profile, {.primary = primary("wasp"), .secondary = 2, .special = 1});
  EXPECT_TRUE(rises.empty());
  EXPECT_EQ(profile.primaries.at("wasp"), ItemProgress{});
  EXPECT_EQ(profile.secondaries.at("limpet"), ItemProgress{});
  EXPECT_EQ(profile.specials.at("frenzy"), ItemProgress{});
  EXPECT_EQ(profile.matches, 1u);
  EXPECT_EQ(profile.wins, 0u);
  EXPECT_EQ(profile.kos, 0u);
}

TEST(ApplyMatchResult, RisesInOrderPlayerThenItems) {
  Profile profile;
  profile.primaries["spitfire"].xp = 350;
  // The item indexes are left out and so are 0, which selects spitfire, splash and shell. The
  // player goes from level 1 to 3 with 2000 experience but gets one entry, carrying the level
  // reached. Spitfire adds 550 to its earlier 350 and ends at 900.
  const std::vector<LevelRise> rises = apply_match_result(profile, {.xp = 2000,
                                                                    .primary_xp = 550,
                                                                    .secondary_xp = 150,
                                                                    .special_xp = 340,
                                                                    .kos = 4,
                                                                    .won = true});
  EXPECT_EQ(rises,
            (std::vector<LevelRise>{
                {"Champion", 3}, {"Spitfire", 3}, {"Splash Grenade", 2}, {"Aegis Shell", 3}}));
  EXPECT_EQ(profile.xp, 2000u);
  EXPECT_EQ(profile.primaries.at("spitfire").xp, 900u);
  EXPECT_EQ(profile.matches, 1u);
  EXPECT_EQ(profile.wins, 1u);
  EXPECT_EQ(profile.kos, 4u);
  EXPECT_TRUE(level_up_notice(profile, 1, 3).empty());
}

TEST(ApplyMatchResult, ReachingTheTopGivesTheSlotAndReforgeNotices) {
  Profile profile;
  // Still level 54; the award of 1000 gives 215000, just past the 214920 for level 55.
  profile.xp = 214000;
  const std::vector<LevelRise> rises = apply_match_result(profile, {.xp = 1000});
  // Has to stop the test here, because front() on an empty vector is undefined.
  ASSERT_FALSE(rises.empty());
  EXPECT_EQ(rises.front(), (LevelRise{"Champion", 55}));
  EXPECT_EQ(level_up_notice(profile, 54, 55),
            (std::vector<std::string>{"New loadout slot unlocked!",
                                      "Max level! Reforge is ready in the armory."}));
}

TEST(ApplyMatchResult, EveryCounterSaturatesInsteadOfWrapping) {
  Profile profile;
  // Adding 1000 would wrap this to 0, and the 5 kos below would turn U32_MAX - 1 into 3. The
  // levels are already at their top, so held totals report no rise.
  profile.xp = U32_MAX - 999;
  profile.matches = U32_MAX;
  profile.wins = U32_MAX;
  profile.kos = U32_MAX - 1;
  profile.primaries["spitfire"].xp = U32_MAX - 10;
  profile.secondaries["splash"].xp = U32_MAX;
  const std::vector<LevelRise> rises = apply_match_result(
      profile, {.xp = 1000, .primary_xp = 1000, .secondary_xp = 1, .kos = 5, .won = true});
  EXPECT_TRUE(rises.empty());
  EXPECT_EQ(profile.xp, U32_MAX);
  EXPECT_EQ(profile.matches, U32_MAX);
  EXPECT_EQ(profile.wins, U32_MAX);
  EXPECT_EQ(profile.kos, U32_MAX);
  EXPECT_EQ(profile.primaries.at("spitfire").xp, U32_MAX);
  EXPECT_EQ(profile.secondaries.at("splash").xp, U32_MAX);
}

TEST(ApplyMatchResultDeathTest, StopsOnAnIndexPastTheTable) {
  Profile profile;
  // The call runs in a child process, which must end at the index check instead of reading past
  // the primaries.
  EXPECT_DEATH(apply_match_result(profile, {.primary = 40}), "");
}

const std::string CHANGE_VANGUARD = "You can now change Vanguard!";
const std::string CHANGE_SKIRMISHER = "You can now change Skirmisher!";
const std::string CHANGE_LONGWATCH = "You can now change Longwatch!";
const std::string CHANGE_BREAKER = "You can now change Breaker!";
const std::string NEW_SLOT = "New loadout slot unlocked!";
const std::string REFORGE_READY = "Max level! Reforge is ready in the armory.";

TEST(LevelUpNotice, EachNoticeAtItsBoundary) {
  struct Case {
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t reforges;
    std::vector<std::string> notices;
  };
  // A notice belongs to a level above from and up to to, so 4 to 5 gives Vanguard and 5 to 6 gives
  // nothing. From 19 to 36 both slot levels 25 and 35 are passed, yet the slot notice appears
  // once. One reforge removes the change notices, and the tenth removes the Reforge one.
  const Case cases[] = {
      {1, 3, 0, {}},
      {1, 4, 0, {}},
      {4, 5, 0, {CHANGE_VANGUARD}},
      {5, 6, 0, {}},
      {4, 11, 0, {CHANGE_VANGUARD, CHANGE_SKIRMISHER}},
      {1, 20, 0, {CHANGE_VANGUARD, CHANGE_SKIRMISHER, CHANGE_LONGWATCH, CHANGE_BREAKER}},
      {4, 6, 1, {}},
      {24, 25, 0, {NEW_SLOT}},
      {25, 26, 0, {}},
      {19, 36, 0, {CHANGE_BREAKER, NEW_SLOT}},
      {24, 45, 0, {NEW_SLOT}},
      {44, 45, 3, {NEW_SLOT}},
      {54, 55, 0, {NEW_SLOT, REFORGE_READY}},
      {54, 55, 9, {NEW_SLOT, REFORGE_READY}},
      {54, 55, 10, {NEW_SLOT}},
      {55, 55, 0, {}},
  };
  for (const Case& c : cases) {
    Profile profile;
    // The notices are asked for after the award, so the profile already stands at the new level.
    profile.xp = xp_for_level(c.to);
    profile.reforges = c.reforges;
    EXPECT_EQ(level_up_notice(profile, c.from, c.to), c.notices)
        << c.from << " -> " << c.to << " with " << c.reforges << " reforges";
  }
}

TEST(LevelUpNotice, NamesTheLoadoutAsItIsNamedNow) {
  Profile profile;
  profile.xp = xp_for_level(10);
  // Replaces the default name Skirmisher; the notice must take the name from the profile, not from
  // a fixed text.
  profile.loadouts[1].name = "Mine";
  EXPECT_EQ(level_up_notice(profile, 9, 10), std::vector<std::string>{"You can now change Mine!"});
}

}  // namespace
}  // namespace quillmere::profile
