// Slot titles and the upgraded numbers of a primary.
#include "armory/loadout_slots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "armory/upgraded_stats.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "profile/profile.hpp"

namespace quillmere::armory {
namespace {

// Item values 2 and 7 share one label, so a value past the known kinds still gets a title, whereas
// a perk position past the tiers stops the program.
TEST(SlotKindLabel, NamesEveryItemKindAndPerkTier) {
  struct Case {
    bool perk;
    std::uint8_t value;
    std::string label;
  };
  const std::vector<Case> cases{
      {false, 0, "PRIMARY"},       {false, 1, "SECONDARY"},   {false, 2, "SPECIAL"},
      {false, 7, "SPECIAL"},       {true, 0, "PERK: Tier I"}, {true, 1, "PERK: Tier II"},
      {true, 2, "PERK: Tier III"},
  };
  for (const Case& c : cases) EXPECT_EQ(slot_kind_label(c.perk, c.value), c.label);
}

TEST(SlotKindLabelDeath, APerkPositionPastTheTiersStops) {
  EXPECT_DEATH(slot_kind_label(true, 3), "perk tier out of range");
}

// The first primary the upgrade fits, and one it does not.
struct Fits {
  std::size_t fits = 0;
  std::size_t other = 0;
};
Fits primaries_for(const catalogue::UpgradeDef& upgrade) {
  // 40 stands for not found, as 0 is a real row. This holds only while PRIMARIES has at most 40
  // rows.
  Fits found{40, 40};
  for (std::size_t row = 0; row < catalogue::PRIMARIES.size(); ++row) {
    const bool fits = upgrade.groups.fits(catalogue::upgrade_group(catalogue::PRIMARIES[row]));
    if (fits && found.fits == 40) found.fits = row;
    if (!fits && found.other == 40) found.other = row;
  }
  return found;
}

TEST(UpgradedPrimaryStats, OnlyAFittedChoiceOfTheWeaponsGroupScalesItsFields) {
  const auto heavy =
      std::find_if(catalogue::PRIMARY_UPGRADES.begin(), catalogue::PRIMARY_UPGRADES.end(),
                   [](const auto& u) { return u.id == "heavy_barrel"; });
  // Ends the test before the end iterator could be dereferenced.
  ASSERT_NE(heavy, catalogue::PRIMARY_UPGRADES.end());
  const Fits rows = primaries_for(*heavy);
  ASSERT_LT(rows.fits, 40u);
  ASSERT_LT(rows.other, 40u);
  profile::Profile p = profile::default_profile();
  // Only equipped is filled, without buying, on both weapons. The one outside the upgrade's groups
  // must keep its catalogue numbers all the same.
  for (std::size_t row : {rows.fits, rows.other})
    p.primaries[std::string(catalogue::PRIMARIES[row].id)].equipped = {"heavy_barrel"};

  // A damage of 100 would become 112 and an interval of 0.1 would become 0.108. The whole struct
  // is compared, so a change to any other compared field fails as well.
  catalogue::PrimaryStats want = catalogue::PRIMARIES[rows.fits].stats;
  want.damage *= 1.12f;
  want.fire_interval *= 1.08f;
  EXPECT_EQ(upgraded_primary_stats(p, rows.fits), want);
  EXPECT_EQ(upgraded_primary_stats(p, rows.other), catalogue::PRIMARIES[rows.other].stats);
  EXPECT_EQ(upgraded_primary_stats(profile::default_profile(), rows.fits),
            catalogue::PRIMARIES[rows.fits].stats);
}

}  // namespace
}  // namespace quillmere::armory
