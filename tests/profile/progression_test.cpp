// Tests of player levels and points, item mastery, ownership and purchases.
#include "profile/progression.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quillmere::profile {
namespace {

// The lowest xp that reaches a level, written out apart from the code under test. Level 3 gives
// 800 * 2 + 60 * 2 * 1 = 1720. The level must be at least 1; at 1 the second term's wrapped factor
// is multiplied by zero.
std::uint32_t xp_for_level(std::uint32_t level) {
  return 800 * (level - 1) + 60 * (level - 1) * (level - 2);
}

// value() throws on an unknown id, so a misspelt id fails the test instead of picking another
// item.
std::size_t primary(std::string_view id) { return catalogue::parse_primary_id(id).value(); }
std::size_t secondary(std::string_view id) { return catalogue::parse_secondary_id(id).value(); }
const catalogue::PerkDef& perk(std::string_view id) {
  return catalogue::perk_def(catalogue::parse_perk_id(id).value());
}

// Looks an upgrade up by id alone and returns the table's own row, not a copy. The id must be in
// the table.
const catalogue::UpgradeDef& primary_upgrade(std::string_view id) {
  const auto found =
      std::find_if(catalogue::PRIMARY_UPGRADES.begin(), catalogue::PRIMARY_UPGRADES.end(),
                   [id](const catalogue::UpgradeDef& row) { return row.id == id; });
  EXPECT_NE(found, catalogue::PRIMARY_UPGRADES.end()) << id;
  return *found;
}

struct LevelCase {
  std::uint32_t xp;
  std::uint32_t level;
};

// Pairs such as 1719 and 1720 pin the exact step between two levels. Level 55 is the top, so even
// the largest 32-bit xp stays there.
TEST(LevelForXp, ThresholdsOnBothSides) {
  const LevelCase cases[] = {
      {0, 1},       {799, 1},      {800, 2},
      {1719, 2},    {1720, 3},     {2759, 3},
      {2760, 4},    {5199, 5},     {5200, 6},
      {207759, 53}, {207760, 54},  {214919, 54},
      {214920, 55}, {1000000, 55}, {std::numeric_limits<std::uint32_t>::max(), 55},
  };
  for (const LevelCase& c : cases) {
    EXPECT_EQ(level_for_xp(c.xp), c.level) << "xp " << c.xp;
  }
}

// Level 1 gives 2 points and each further level 6 more: 800 xp is level 2 and 8 points, 214920 xp
// is level 55 and 2 + 54 * 6 = 326.
TEST(PlayerPoints, EarnedLessSpentNeverBelowZero) {
  struct Case {
    std::uint32_t xp;
    std::uint32_t spent;
    std::uint32_t points;
  };
  // Spending may exceed earnings, as in 8 earned and 9 spent. A bare unsigned subtraction would
  // wrap to a huge number of points, so the result has to stop at 0.
  const Case cases[] = {
      {0, 0, 2},   {800, 0, 8},      {800, 7, 1},         {800, 8, 0},
      {800, 9, 0}, {214920, 0, 326}, {0, 4000000000u, 0},
  };
  for (const Case& c : cases) {
    Profile profile;
    profile.xp = c.xp;
    profile.spent = c.spent;
    EXPECT_EQ(player_points(profile), c.points) << "xp " << c.xp << " spent " << c.spent;
  }
}

// The number is the required level or the price. Kinds whose text has no number are built without
// one.
TEST(ArmoryErrorText, FillsTheValue) {
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::AlreadyOwned}), "Already owned");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::RequiresLevel, 15}), "Requires level 15");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::RequiresPoints, 2}), "Requires 2 points");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::BuyThisFirst}), "Buy this first");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::AlreadyAtLimit}), "Already at the limit");
  EXPECT_EQ(armory_error_text({ArmoryErrorKind::NoReforgeTokens}), "No Reforge tokens left");
}

// Primaries climb to level 30 at 44080 xp; secondaries and specials share a shorter track that
// ends at level 15 with 5740 xp.
TEST(ItemMasteryLevel, ThresholdsOnBothSidesForEachTrack) {
  struct Case {
    catalogue::SlotKind kind;
    std::uint32_t xp;
    std::uint32_t level;
  };
  const Case cases[] = {
      {catalogue::SlotKind::Primary, 0, 1},       {catalogue::SlotKind::Primary, 399, 1},
      {catalogue::SlotKind::Primary, 400, 2},     {catalogue::SlotKind::Primary, 879, 2},
      {catalogue::SlotKind::Primary, 880, 3},     {catalogue::SlotKind::Primary, 1440, 4},
      {catalogue::SlotKind::Primary, 2080, 5},    {catalogue::SlotKind::Primary, 44079, 29},
      {catalogue::SlotKind::Primary, 44080, 30},  {catalogue::SlotKind::Primary, 4294967295u, 30},
      {catalogue::SlotKind::Secondary, 149, 1},   {catalogue::SlotKind::Secondary, 150, 2},
      {catalogue::SlotKind::Secondary, 339, 2},   {catalogue::SlotKind::Secondary, 340, 3},
      {catalogue::SlotKind::Secondary, 570, 4},   {catalogue::SlotKind::Secondary, 840, 5},
      {catalogue::SlotKind::Secondary, 5739, 14}, {catalogue::SlotKind::Secondary, 5740, 15},
      {catalogue::SlotKind::Special, 149, 1},     {catalogue::SlotKind::Special, 150, 2},
      {catalogue::SlotKind::Special, 5740, 15},   {catalogue::SlotKind::Special, 4294967295u, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(item_mastery_level(c.kind, c.xp), c.level)
        << catalogue::slot_kind_name(c.kind) << " xp " << c.xp;
  }
}

// Progress is measured within the current step, not from zero xp. For a primary, level 2 starts at
// 400 and level 3 at 880, so 640 is (640 - 400) / 480 = 0.5.
TEST(ItemMasteryProgress, ThePartOfTheStepToTheNextLevelAndFullAtTheTop) {
  struct Case {
    catalogue::SlotKind kind;
    std::uint32_t xp;
    float progress;
  };
  // Reaching a level drops progress back to 0, as at 400 xp. The top level has no next step, so it
  // reads as 1.
  const Case cases[] = {
      {catalogue::SlotKind::Primary, 0, 0.0f},     {catalogue::SlotKind::Primary, 200, 0.5f},
      {catalogue::SlotKind::Primary, 400, 0.0f},   {catalogue::SlotKind::Primary, 640, 0.5f},
      {catalogue::SlotKind::Primary, 44080, 1.0f}, {catalogue::SlotKind::Special, 75, 0.5f},
      {catalogue::SlotKind::Special, 5740, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(item_mastery_progress(c.kind, c.xp), c.progress)
        << catalogue::slot_kind_name(c.kind) << " xp " << c.xp;
  }
  EXPECT_EQ(item_mastery_top_level(catalogue::SlotKind::Primary), 30u);
  EXPECT_EQ(item_mastery_top_level(catalogue::SlotKind::Secondary), 15u);
}

// Each mastery level above the first is worth 2 points: a primary at level 30 has 29 * 2 = 58, a
// secondary at level 15 has 14 * 2 = 28.
TEST(ItemPoints, FromMasteryLessSpentNeverBelowZero) {
  struct Case {
    catalogue::SlotKind kind;
    std::uint32_t xp;
    std::uint32_t spent;
    std::uint32_t points;
  };
  const Case cases[] = {
      {catalogue::SlotKind::Primary, 0, 0, 0},      {catalogue::SlotKind::Primary, 400, 0, 2},
      {catalogue::SlotKind::Primary, 400, 1, 1},    {catalogue::SlotKind::Primary, 400, 5, 0},
      {catalogue::SlotKind::Primary, 44080, 0, 58}, {catalogue::SlotKind::Secondary, 5740, 0, 28},
      {catalogue::SlotKind::Special, 5740, 30, 0},
  };
  for (const Case& c : cases) {
    Profile profile;
    // The entry is stored under the id of row 0 in the table of its kind, because the maps are
    // keyed by id while item_points takes an index.
    item_progress_map(profile, c.kind)[std::string(catalogue::item_row(c.kind, 0).id)] = {
        c.xp, c.spent, {}, {}};
    EXPECT_EQ(item_points(profile, c.kind, 0), c.points)
        << catalogue::slot_kind_name(c.kind) << " xp " << c.xp;
  }
}

// An item with no entry reads as empty progress. A lookup with operator[] would insert one and so
// change the profile just by reading it.
TEST(ItemProgress, ReadingNeverCreatesAnEntry) {
  Profile profile;
  EXPECT_EQ(item_progress(profile, catalogue::SlotKind::Special, 3), ItemProgress{});
  EXPECT_EQ(item_points(profile, catalogue::SlotKind::Special, 3), 0u);
  EXPECT_TRUE(profile.specials.empty());

  // Stored ids come back as they are, even "x", which need not name a real upgrade.
  profile.secondaries["splash"] = {.xp = 7, .spent = 0, .owned = {"x"}, .equipped = {}};
  EXPECT_EQ(item_progress(profile, catalogue::SlotKind::Secondary, secondary("splash")).owned,
            std::vector<std::string>{"x"});
}

// On an empty profile the owned items are exactly the free ones, found by walking the tables of
// all three kinds.
TEST(OwnsItem, FreeBoughtOrPermanentOnly) {
  const Profile empty;
  std::vector<std::string> owned;
  for (const catalogue::SlotKind kind :
       {catalogue::SlotKind::Primary, catalogue::SlotKind::Secondary,
        catalogue::SlotKind::Special}) {
    for (std::size_t i = 0; i < catalogue::item_count(kind); ++i) {
      if (owns_item(empty, kind, i)) {
        owned.emplace_back(catalogue::item_row(kind, i).id);
      }
    }
  }
  EXPECT_EQ(owned, (std::vector<std::string>{"spitfire", "broadside", "longshot", "splash",
                                             "pocket_burner", "shell"}));

  Profile profile;
  // Having an item in a loadout does not make it owned; it has to be free, in permanent or in
  // unlocked.
  profile.loadouts[0].primary = "wasp";
  profile.permanent = {"anvil"};
  profile.unlocked = {"kestrel"};
  EXPECT_FALSE(owns_item(profile, catalogue::SlotKind::Primary, primary("wasp")));
  EXPECT_TRUE(owns_item(profile, catalogue::SlotKind::Primary, primary("anvil")));
  EXPECT_TRUE(owns_item(profile, catalogue::SlotKind::Primary, primary("kestrel")));
}

// The order of checks decides which message the player sees: ownership, then level, then points.
// The comparison with the copy shows that a refusal leaves no partial change.
TEST(BuyItem, RefusalsInCheckOrderLeaveTheProfileUnchanged) {
  struct Case {
    std::string_view name;
    std::uint32_t level;
    std::uint32_t spent;
    std::string_view item;
    ArmoryError error;
  };
  // Cases that break two rules fix the order. Wasp at level 1 with 100 spent fails on both level
  // and points and must report the level; a free item with no points left must report ownership.
  const Case cases[] = {
      {"free item at level 1", 1, 0, "spitfire", {ArmoryErrorKind::AlreadyOwned}},
      {"free item at level 55 with nothing left",
       55,
       326,
       "longshot",
       {ArmoryErrorKind::AlreadyOwned}},
      {"above the level", 1, 0, "kestrel", {ArmoryErrorKind::RequiresLevel, 4}},
      {"level before points", 1, 100, "wasp", {ArmoryErrorKind::RequiresLevel, 2}},
      {"level checked before points", 2, 7, "bucketeer", {ArmoryErrorKind::RequiresLevel, 3}},
      {"no points left", 4, 20, "kestrel", {ArmoryErrorKind::RequiresPoints, 2}},
      {"overspent profile", 4, 500, "kestrel", {ArmoryErrorKind::RequiresPoints, 2}},
  };
  for (const Case& c : cases) {
    Profile profile;
    profile.xp = xp_for_level(c.level);
    profile.spent = c.spent;
    const Profile before = profile;
    EXPECT_EQ(buy_item(profile, catalogue::SlotKind::Primary, primary(c.item)), c.error) << c.name;
    EXPECT_EQ(profile, before) << c.name;
  }
}

// The error carries the whole price of 2, not the 1 point still missing.
TEST(BuyItem, APriceAboveThePointsLeftIsRefusedAtTheFullPrice) {
  Profile profile;
  profile.xp = xp_for_level(6);
  profile.spent = 31;  // 32 earned, 1 left
  const Profile before = profile;
  EXPECT_EQ(buy_item(profile, catalogue::SlotKind::Primary, primary("triad")),
            (ArmoryError{ArmoryErrorKind::RequiresPoints, 2}));
  EXPECT_EQ(profile, before);
}

// Level 2 has earned 8 points, so paying 1 for the wasp leaves 7. Spending is recorded in spent;
// earned points are worked out from xp and never reduced.
TEST(BuyItem, PaysAndUnlocks) {
  Profile profile;
  profile.xp = xp_for_level(2);
  EXPECT_EQ(buy_item(profile, catalogue::SlotKind::Primary, primary("wasp")), std::nullopt);
  EXPECT_EQ(profile.spent, 1u);
  EXPECT_EQ(profile.unlocked, std::vector<std::string>{"wasp"});
  EXPECT_EQ(player_points(profile), 7u);
  EXPECT_EQ(buy_item(profile, catalogue::SlotKind::Primary, primary("wasp")),
            ArmoryError{ArmoryErrorKind::AlreadyOwned});
}

// The same call buys the base version first and the pro version next, depending on what is owned.
// They cost 1 and 2, so spent goes from 1 to 3.
TEST(BuyPerk, BaseThenProThenAlreadyOwned) {
  Profile profile;
  profile.xp = xp_for_level(14);
  EXPECT_EQ(buy_perk(profile, perk("featherweight")), std::nullopt);
  EXPECT_EQ(profile.spent, 1u);
  EXPECT_EQ(buy_perk(profile, perk("featherweight")), std::nullopt);
  EXPECT_EQ(profile.spent, 3u);
  // The pro version is stored as the id with "+" added, next to the base id, which stays.
  EXPECT_EQ(profile.perks_owned, (std::vector<std::string>{"featherweight", "featherweight+"}));
  const Profile before = profile;
  EXPECT_EQ(buy_perk(profile, perk("featherweight")), ArmoryError{ArmoryErrorKind::AlreadyOwned});
  EXPECT_EQ(profile, before);
}

// Level and price belong to the version that would be bought next: the base needs level 2, the pro
// version level 14.
TEST(BuyPerk, ChecksTheVersionBeingBought) {
  Profile low;
  low.xp = xp_for_level(13);
  // Owning the base makes the pro version the next purchase, so level 13 is one short.
  low.perks_owned = {"featherweight"};
  EXPECT_EQ(buy_perk(low, perk("featherweight")),
            (ArmoryError{ArmoryErrorKind::RequiresLevel, 14}));

  Profile base_too_high;
  EXPECT_EQ(buy_perk(base_too_high, perk("featherweight")),
            (ArmoryError{ArmoryErrorKind::RequiresLevel, 2}));

  Profile poor;
  poor.xp = xp_for_level(14);
  poor.perks_owned = {"featherweight"};
  poor.spent = 79;  // 80 earned, 1 left, the pro version costs 2
  const Profile before = poor;
  EXPECT_EQ(buy_perk(poor, perk("featherweight")),
            (ArmoryError{ArmoryErrorKind::RequiresPoints, 2}));
  EXPECT_EQ(poor, before);

  // A perk unlocked for good goes straight to its pro version.
  Profile token;
  token.xp = xp_for_level(14);
  // A permanent unlock counts as owning the base, so just the pro id is added and 2 points are
  // paid.
  token.permanent = {"featherweight"};
  EXPECT_EQ(buy_perk(token, perk("featherweight")), std::nullopt);
  EXPECT_EQ(token.perks_owned, std::vector<std::string>{"featherweight+"});
  EXPECT_EQ(token.spent, 2u);
}

// The level in these errors is the item's mastery, not the player's level, and the price comes
// from the item's own points.
TEST(BuyItemUpgrade, NeedsMasteryAndItemPoints) {
  const std::size_t spitfire = primary("spitfire");
  Profile fresh;
  const Profile before = fresh;
  EXPECT_EQ(buy_item_upgrade(fresh, catalogue::SlotKind::Primary, spitfire,
                             primary_upgrade("compensator")),
            (ArmoryError{ArmoryErrorKind::RequiresLevel, 2}));
  EXPECT_EQ(fresh, before);
  // A refused purchase must not leave an empty entry behind for the item.
  EXPECT_TRUE(fresh.primaries.empty());

  Profile profile;
  // 400 xp is mastery 2 and gives 2 points: enough for the compensator at 1 point, while the flash
  // hider needs mastery 6.
  profile.primaries["spitfire"].xp = 400;
  EXPECT_EQ(buy_item_upgrade(profile, catalogue::SlotKind::Primary, spitfire,
                             primary_upgrade("flash_hider")),
            (ArmoryError{ArmoryErrorKind::RequiresLevel, 6}));
  EXPECT_EQ(buy_item_upgrade(profile, catalogue::SlotKind::Primary, spitfire,
                             primary_upgrade("compensator")),
            std::nullopt);
  // The payment goes to the item's own spent field, and buying does not fit the upgrade: equipped
  // stays empty.
  EXPECT_EQ(profile.primaries.at("spitfire"), (ItemProgress{400, 1, {"compensator"}, {}}));
  EXPECT_EQ(buy_item_upgrade(profile, catalogue::SlotKind::Primary, spitfire,
                             primary_upgrade("compensator")),
            ArmoryError{ArmoryErrorKind::AlreadyOwned});
  // Mastery 2 gives 2 points and 1 is spent: the price-2 barrel is refused at its full price.
  profile.primaries["spitfire"].xp = 1440;
  // At 1440 xp the mastery is 4, worth 3 * 2 = 6 points, so 5 spent leaves 1, less than the price
  // of 2.
  profile.primaries["spitfire"].spent = 5;
  EXPECT_EQ(buy_item_upgrade(profile, catalogue::SlotKind::Primary, spitfire,
                             primary_upgrade("long_barrel")),
            (ArmoryError{ArmoryErrorKind::RequiresPoints, 2}));
}

TEST(ToggleItemUpgrade, OneFittedUpgradePerType) {
  const std::size_t spitfire = primary("spitfire");
  Profile profile;
  // This reference is read again after each call, so the test counts on a toggle changing the
  // entry in place.
  ItemProgress& rifle = profile.primaries["spitfire"];
  rifle.owned = {"heavy_barrel", "long_barrel", "reflex"};
  // An id that the catalogue does not know has to survive every toggle.
  rifle.equipped = {"heavy_barrel", "unknown_id"};

  EXPECT_EQ(toggle_item_upgrade(profile, catalogue::SlotKind::Primary, spitfire,
                                primary_upgrade("long_barrel")),
            std::nullopt);
  // Both barrels are of one type, so fitting the long one takes the heavy one off and adds the new
  // id at the end.
  EXPECT_EQ(rifle.equipped, (std::vector<std::string>{"unknown_id", "long_barrel"}));
  EXPECT_EQ(toggle_item_upgrade(profile, catalogue::SlotKind::Primary, spitfire,
                                primary_upgrade("reflex")),
            std::nullopt);
  // The reflex is of another type, so it joins the barrel instead of replacing it.
  EXPECT_EQ(rifle.equipped, (std::vector<std::string>{"unknown_id", "long_barrel", "reflex"}));
  // Toggling an upgrade that is already fitted takes it off, and nothing is put in its place.
  EXPECT_EQ(toggle_item_upgrade(profile, catalogue::SlotKind::Primary, spitfire,
                                primary_upgrade("long_barrel")),
            std::nullopt);
  EXPECT_EQ(rifle.equipped, (std::vector<std::string>{"unknown_id", "reflex"}));
}

TEST(ToggleItemUpgrade, RefusesAnUpgradeNotBought) {
  Profile profile;
  const Profile before = profile;
  EXPECT_EQ(
      toggle_item_upgrade(profile, catalogue::SlotKind::Primary, 0, primary_upgrade("compensator")),
      ArmoryError{ArmoryErrorKind::BuyThisFirst});
  EXPECT_EQ(profile, before);
  // Ownership is checked before the fitted list, so an upgrade that is fitted but not owned is
  // refused too, rather than taken off.
  profile.primaries["spitfire"].equipped = {"compensator"};
  EXPECT_EQ(
      toggle_item_upgrade(profile, catalogue::SlotKind::Primary, 0, primary_upgrade("compensator")),
      ArmoryError{ArmoryErrorKind::BuyThisFirst});
}

}  // namespace
}  // namespace quillmere::profile
