// Tests of loadout resolution: active loadout lookup, upgrades and perk folds in single precision.
#include "profile/loadout_resolution.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quillmere::profile {
namespace {

// A profile whose active loadout 0 names the given items and perks.
Profile profile_with(std::string_view primary, std::string_view secondary, std::string_view special,
                     const std::array<std::string_view, PERK_POSITIONS>& perks = {"", "", ""}) {
  Profile profile;
  // Only loadout 0 is replaced; the others keep their defaults. An empty perk id leaves that
  // position without a perk.
  profile.loadouts[0] = make_saved_loadout("Test", primary, secondary, special, perks);
  return profile;
}

TEST(ActiveLoadout, ActiveIndexPastTheListMeansTheLastLoadout) {
  Profile profile;
  // Index 9 is the last of the default loadouts, so an active index of 12 must land here.
  profile.loadouts[9] = make_saved_loadout("Last", "comet", "hunter", "cataclysm", {"", "", ""});
  profile.active = 12;
  EXPECT_EQ(active_loadout(profile).name, "Last");
  // The numbers are catalogue rows: comet is primary 39, hunter secondary 17 and cataclysm special
  // 13.
  EXPECT_EQ(active_loadout_items(profile, profile.active), (catalogue::LoadoutItems{39, 17, 13}));
  EXPECT_EQ(resolve_active_loadout(profile).primary, catalogue::PRIMARIES[39].stats);
  // An index inside the list is used as it is and finds one of the default loadouts.
  profile.active = 1;
  EXPECT_EQ(active_loadout(profile).name, "Skirmisher");
}

TEST(ActiveLoadout, EmptyLoadoutListStops) {
  Profile profile;
  profile.loadouts.clear();
  // With no loadout there is no last one to fall back on, so the lookup ends the process. The
  // death test runs it in a child process and matches the message on its error output.
  EXPECT_DEATH(active_loadout(profile), "profile without loadouts");
}

TEST(ActiveLoadoutItems, IdsThatNameNoRowGiveRowZero) {
  struct Case {
    std::string_view primary, secondary, special;
    catalogue::LoadoutItems items;
  };
  // Ids are compared exactly, so a capital letter or a trailing space already makes an id unknown.
  // Each slot falls back by itself; splash in the last case really is row 0.
  const Case cases[] = {
      {"wasp", "limpet", "recon", {5, 2, 2}},
      {"", "", "", {0, 0, 0}},
      {"Wasp", "limpet ", "bogus", {0, 0, 0}},
      {"comet", "splash", "jet", {39, 0, 11}},
  };
  for (const Case& c : cases) {
    const Profile profile = profile_with(c.primary, c.secondary, c.special);
    EXPECT_EQ(active_loadout_items(profile, 0), c.items) << c.primary;
  }
  const Profile defaults;
  // The primary takes the low byte, the secondary the next and the special the third: 27 + 4 * 256
  // + 65536 = 66587.
  EXPECT_EQ(catalogue::pack_loadout_items(active_loadout_items(defaults, 2)),
            27u | 4u << 8 | 1u << 16);
}

TEST(ResolveActiveLoadout, NoUpgradesAndNoPerksGiveThePlainRows) {
  const Profile profile = profile_with("", "", "");
  const catalogue::LoadoutStats stats = resolve_active_loadout(profile);
  // With nothing fitted, resolving must give exactly the catalogue rows, without even a rounding
  // difference.
  EXPECT_EQ(stats, catalogue::plain_loadout_stats({0, 0, 0}));
  EXPECT_EQ(stats.primary, catalogue::PRIMARIES[0].stats);
  EXPECT_EQ(stats.secondary, catalogue::SECONDARIES[0].stats);
  EXPECT_EQ(stats.special, catalogue::SPECIALS[0].stats);
  EXPECT_EQ(stats.perks, catalogue::PerkModifiers{});
  EXPECT_EQ(stats.handling, catalogue::HandlingKind::Automatic);
  EXPECT_EQ(stats.secondary_kind, catalogue::SecondaryKind::Splash);
  EXPECT_EQ(stats.special_kind, catalogue::SpecialKind::Shell);
}

TEST(PlainLoadoutStats, BytesSelectRowsModuloEachTable) {
  // 255 leaves row 15 in the primaries and row 3 in the other two tables. Adding rows to a table
  // changes these remainders and the expected rows with them.
  const catalogue::LoadoutStats stats = catalogue::plain_loadout_stats({255, 255, 255});
  EXPECT_EQ(stats.primary, catalogue::PRIMARIES[15].stats);  // breacher
  EXPECT_EQ(stats.handling, catalogue::HandlingKind::Shotgun);
  EXPECT_EQ(stats.secondary, catalogue::SECONDARIES[3].stats);  // duelist
  EXPECT_EQ(stats.secondary_kind, catalogue::SecondaryKind::Pistol);
  EXPECT_EQ(stats.special, catalogue::SPECIALS[3].stats);  // monsoon
  EXPECT_EQ(stats.special_kind, catalogue::SpecialKind::Monsoon);
  EXPECT_EQ(stats.perks, catalogue::PerkModifiers{});
  EXPECT_EQ(catalogue::plain_loadout_stats({3, 0, 0}).burst, 3);
}

TEST(ApplyItemUpgrades, FittedUpgradesComeInChoiceListOrder) {
  Profile profile;
  // Spitfire is primary row 0, the row asked for below. The ids are deliberately not in the order
  // of the upgrade table.
  profile.primaries["spitfire"].equipped = {"reflex", "beam_focus", "compensator"};
  const std::vector<catalogue::UpgradeMultipliers> sets =
      apply_item_upgrades(profile, catalogue::SlotKind::Primary, 0);
  ASSERT_EQ(sets.size(), 2u);  // beam_focus is not offered to a rifle
  EXPECT_EQ(sets[0], catalogue::PRIMARY_UPGRADES[0].multipliers);   // compensator
  EXPECT_EQ(sets[1], catalogue::PRIMARY_UPGRADES[18].multipliers);  // reflex
  // Upgrades are stored per item, so those fitted to row 0 do not show up for row 1.
  EXPECT_TRUE(apply_item_upgrades(profile, catalogue::SlotKind::Primary, 1).empty());
}

TEST(ResolveActiveLoadout, PrimaryUpgradesMultiplyInChoiceListOrder) {
  Profile profile = profile_with("spitfire", "splash", "shell");
  // Fitted in the other order: the list order decides the rounding.
  profile.primaries["spitfire"].equipped = {"reflex", "compensator", "heavy_barrel", "beam_focus"};
  // Float multiplication rounds after each step, so the order of the factors can change the last
  // bit. If both orders gave the same value here, the exact comparison of the spread could not
  // tell them apart.
  ASSERT_NE(0.045f * 0.75f * 0.92f, 0.045f * 0.92f * 0.75f);
  const catalogue::PrimaryStats stats = resolve_active_loadout(profile).primary;
  // Expected values are written as the same float products in the same order, which is why exact
  // equality holds where a decimal such as 0.03105 might not.
  EXPECT_EQ(stats.spread, 0.045f * 0.75f * 0.92f);
  EXPECT_EQ(stats.shot_speed, 30.0f * 0.95f);
  EXPECT_EQ(stats.damage, 28.0f * 1.12f);
  EXPECT_EQ(stats.fire_interval, 0.125f * 1.08f);
  EXPECT_EQ(stats.paint_radius, 0.95f);  // beam_focus is another group's
  EXPECT_EQ(stats.reach, 30.0f);
}

TEST(ResolveActiveLoadout, EachTablesMultipliersReachTheirStats) {
  Profile profile = profile_with("thumper", "splash", "monsoon");
  profile.primaries["thumper"].equipped = {"rupture_core", "sprint_stock"};
  profile.secondaries["splash"].equipped = {"dense_filler", "light_casing", "long_burn",
                                            "quick_reset", "wide_burst"};
  profile.specials["monsoon"].equipped = {"runaway_core", "deep_cap"};
  const catalogue::LoadoutStats stats = resolve_active_loadout(profile);
  EXPECT_EQ(stats.primary.damage, 125.0f * 0.96f);
  EXPECT_EQ(stats.primary.mobility, 0.9f * 1.06f);
  // The normal mobility is scaled to 0.954, but the one while firing keeps its value: the two are
  // separate stats.
  EXPECT_EQ(stats.primary.mobility_firing, 0.75f);
  EXPECT_EQ(stats.primary.ink_per_shot, 24.0f * 1.12f);
  EXPECT_EQ(stats.primary.blast_radius, 3.1f * 1.22f);
  // The values follow the struct's field order, beginning with damage, radius and ink cost. The
  // five fitted upgrades together touch all six stats; damage, for example, goes from 120 to 138.
  EXPECT_EQ(stats.secondary, (catalogue::SecondaryStats{120.0f * 1.15f, 3.4f * 1.2f, 65.0f * 1.05f,
                                                        0.35f * 0.8f, 15.0f * 1.25f, 0.7f * 1.3f}));
  // In field order these are meter cost, duration, power and radius, so the upgrades also raise
  // the cost, from 1.1 to 1.265.
  EXPECT_EQ(stats.special,
            (catalogue::SpecialStats{1.1f * 1.15f, 9.0f * 1.25f, 22.0f * 1.15f, 7.0f * 1.15f}));
}

TEST(ResolveActiveLoadout, PerkFoldsScaleSecondaryAndSpecialAfterUpgrades) {
  Profile profile = profile_with("spitfire", "splash", "monsoon", {"", "demolitions", ""});
  profile.secondaries["splash"].equipped = {"dense_filler"};
  catalogue::LoadoutStats stats = resolve_active_loadout(profile);
  // The first 1.15 is the upgrade and the second the perk: 120 becomes 138 and then 158.7.
  EXPECT_EQ(stats.secondary.damage, 120.0f * 1.15f * 1.15f);
  // Radius takes the square root of the power factor, so the area covered grows by 1.15: 3.4
  // becomes about 3.65.
  EXPECT_EQ(stats.secondary.radius, 3.4f * std::sqrt(1.15f));
  EXPECT_EQ(stats.secondary.ink_cost, 65.0f * 1.05f);
  EXPECT_EQ(stats.perks.secondary_power, 1.15f);

  // The loadout still names the plain id; owning the plus form is what turns on the stronger
  // version, here taking ink cost from 68.25 to about 61.4.
  profile.perks_owned = {"demolitions+"};
  stats = resolve_active_loadout(profile);
  EXPECT_EQ(stats.secondary.ink_cost, 65.0f * 1.05f * 0.9f);

  // This replaces demolitions in the same position, so secondary damage falls back to 138 although
  // the plus form is still owned. A perk that is not in the loadout has no effect.
  profile.loadouts[0].perks[1] = "overcharged";
  stats = resolve_active_loadout(profile);
  EXPECT_EQ(stats.secondary.damage, 120.0f * 1.15f);
  EXPECT_EQ(stats.special.power, 22.0f * 1.15f);
  // Duration takes the square root of the power factor as the secondary's radius did, while the
  // special's own radius stays at 7.
  EXPECT_EQ(stats.special.duration, 9.0f * std::sqrt(1.15f));
  EXPECT_EQ(stats.special.radius, 7.0f);
  EXPECT_EQ(stats.special.meter_cost, 1.1f);  // meter fill stays a modifier
  EXPECT_EQ(stats.perks.meter_fill, 1.0f);
}

TEST(ResolveActiveLoadout, OnlyTheFivePerkScalingsAreFoldedIn) {
  Profile profile = profile_with("spitfire", "splash", "shell", {"", "sub_saver", ""});
  profile.perks_owned = {"sub_saver+"};
  profile.loadouts[0].perks[0] = "featherweight";
  profile.loadouts[0].perks[2] = "blast_liner";
  const catalogue::LoadoutStats stats = resolve_active_loadout(profile);
  // The brackets matter for rounding: the base and plus factors are first folded into one perk
  // modifier, 0.7216, which then scales the cost once, to about 46.9.
  EXPECT_EQ(stats.secondary.ink_cost, 65.0f * (0.82f * 0.88f));
  EXPECT_EQ(stats.primary, catalogue::PRIMARIES[0].stats);
  // Running speed and blast damage stay in the perk modifiers and leave the primary's row
  // unchanged. The scalings folded into stats are secondary damage, radius and ink cost, and
  // special power and duration.
  EXPECT_EQ(stats.perks.run, 1.08f);
  EXPECT_EQ(stats.perks.blast_taken, 0.75f);
}

TEST(PerkModifiers, MeterKeptIsCappedAtEveryAddition) {
  Profile profile = profile_with("", "", "", {"", "special_saver", "last_stand"});
  // Shares of kept meter are added, not multiplied: 0.5 from one perk and 0.2 from the other.
  EXPECT_EQ(perk_modifiers(profile).meter_kept, 0.5f + 0.2f);
  profile.perks_owned = {"special_saver+"};
  EXPECT_EQ(perk_modifiers(profile).meter_kept, 0.9f);  // min(0.75 + 0.2, 0.9)
  profile.perks_owned = {"special_saver+", "last_stand+"};
  // Uncapped, the four parts would sum to 1.1, more than a full meter. Respawn factors multiply
  // instead and have no cap here.
  const catalogue::PerkModifiers modifiers = perk_modifiers(profile);
  EXPECT_EQ(modifiers.meter_kept, 0.9f);  // then min(0.9 + 0.15, 0.9)
  EXPECT_EQ(modifiers.respawn, 0.92f * 0.95f);
}

TEST(PerkModifiers, BaseCountsUnownedAndProNeedsTheStoredPlusForm) {
  struct Case {
    std::array<std::string_view, PERK_POSITIONS> perks;
    std::vector<std::string> owned;
    std::vector<std::string> permanent;
    // Fields not named in a case keep their neutral defaults, so comparing the whole struct also
    // proves that a perk changed nothing else.
    catalogue::PerkModifiers want;
  };
  // Flags are joined bit by bit, so the salvager case expects 4096 + 8 + 1024 = 5128, and the
  // capitalised id adds nothing. The stronger phantom multiplies on top of the base: 0.95 * 1.05 =
  // 0.9975. A plus form in the permanent list alone does not turn it on.
  const Case cases[] = {
      // Not owned at all: the base still counts.
      {{"phantom", "", ""}, {}, {}, {.swim = 0.95f, .flags = 1}},
      {{"phantom", "", ""}, {"phantom+"}, {}, {.swim = 0.95f * 1.05f, .flags = 1}},
      // Unlocked for good is the base version only.
      {{"phantom", "", ""}, {"phantom"}, {"phantom+", "phantom"}, {.swim = 0.95f, .flags = 1}},
      {{"blast_liner", "", ""}, {"blast_liner+"}, {}, {.blast_taken = 0.75f * 0.75f}},
      // Positions are not compared with tiers; unknown ids add nothing.
      {{"keen_senses", "salvager", "Salvager"}, {"salvager+"}, {}, {.flags = 4096 | 8 | 1024}},
      {{"bogus", "", "hushed"}, {}, {}, {.flags = 2}},
  };
  for (const Case& c : cases) {
    Profile profile = profile_with("", "", "", c.perks);
    profile.perks_owned = c.owned;
    profile.permanent = c.permanent;
    EXPECT_EQ(perk_modifiers(profile), c.want) << c.perks[0];
  }
}

}  // namespace
}  // namespace quillmere::profile
