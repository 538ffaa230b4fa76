// Tests of the perk and upgrade tables and each item's upgrade choice list.
#include "catalogue/perk_catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillmere::catalogue {
namespace {

// Pins the perk and upgrade tables to known values, so an edit that moves a row or changes a
// number fails here. The perk tests sweep the table for rules that span rows, then compare chosen
// rows field by field. The upgrade tests do the same for three tables, and then check which
// upgrades an item is offered. For that, choice_ids and table_ids reduce both sides to ids in
// order, so a list with the right upgrades in the wrong order still fails.
std::vector<std::string_view> choice_ids(SlotKind kind, std::size_t index) {
  std::vector<std::string_view> ids;
  for (const UpgradeDef* upgrade : upgrade_choices(kind, index)) ids.push_back(upgrade->id);
  return ids;
}

// A template because it takes tables of different lengths. The ids are views into the rows, so the
// table must outlive the result.
template <class Table>
std::vector<std::string_view> table_ids(const Table& table) {
  std::vector<std::string_view> ids;
  for (const auto& row : table) ids.push_back(row.id);
  return ids;
}

TEST(PerkTable, TiersRunTenRowsEachWithUniqueIds) {
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < PERKS.size(); ++i) {
    // Integer division puts rows 0 to 9 in tier 0, 10 to 19 in tier 1 and 20 to 29 in tier 2. A
    // row inserted in the middle therefore pushes the last row of its tier over the boundary and
    // fails here.
    EXPECT_EQ(PERKS[i].tier, i / 10) << PERKS[i].id;
    EXPECT_LT(PERKS[i].base_level, PERKS[i].pro_level) << PERKS[i].id;
    ids.insert(PERKS[i].id);
  }
  // The set drops repeats, so one duplicated id leaves it smaller than the table.
  EXPECT_EQ(ids.size(), PERKS.size());
}

TEST(PerkTable, EveryFlagIsSetBySomePerkAndNoneAbove4096) {
  PerkFlags all = 0;
  for (const PerkDef& perk : PERKS) all |= perk.base_effect.flags | perk.pro_effect.flags;
  // 0x1FFF is bits 0 to 12, the values 1 to 4096 added up. Equality catches both directions: a
  // flag that no perk sets leaves a gap, and a new flag of 8192 overshoots.
  EXPECT_EQ(all, 0x1FFF);
  EXPECT_TRUE(has_perk_flag(PERKS[3].base_effect.flags, PerkFlag::NoSwimRipple));
  EXPECT_TRUE(has_perk_flag(PERKS[8].base_effect.flags, PerkFlag::Unrevealable));
  // Exact equality, unlike the two checks above: the row must carry this flag and no other.
  EXPECT_EQ(PERKS[27].base_effect.flags, 4096);
  EXPECT_EQ(PERKS[13].pro_effect.flags, 1024);
}

TEST(PerkTable, SpotRowsMatchTheirFullRecord) {
  // Each expected row is a whole PerkDef written in field order, so reordering that struct's
  // fields means reordering these rows too. Effect fields left out keep their defaults.
  struct Case {
    std::size_t index;
    PerkDef want;
  };
  // clang-format off
  const Case cases[] = {
      {0, {"featherweight", "Featherweight", 0,
           2, 1, "Run faster.", {.run = 1.08f},
           14, 2, "Jump higher, too.", {.jump = 1.1f}}},
      {3, {"phantom", "Phantom Coat", 0,
           9, 2, "No ripple while you swim.", {.swim = 0.95f, .flags = 1},
           25, 2, "Swim a little faster, too.", {.swim = 1.05f}}},
      {7, {"ground_pounder", "Spring Heels", 0,
           28, 2, "Jump much higher.", {.jump = 1.18f},
           42, 2, "And run a touch faster.", {.run = 1.03f}}},
      {10, {"deep_tank", "Ink Saver", 1,
            2, 1, "Primary fire costs less ink.", {.primary_ink = 0.88f},
            15, 2, "Costs less again.", {.primary_ink = 0.92f}}},
      {14, {"special_saver", "Special Saver", 1,
            11, 2, "Keep half your meter when knocked out.", {.meter_kept = 0.5f},
            26, 2, "Keep most of it.", {.meter_kept = 0.25f}}},
      {16, {"demolitions", "Demolitions", 1,
            21, 2, "Secondaries hit harder and reach further.", {.secondary_power = 1.15f},
            36, 3, "And cost less ink.", {.secondary_ink = 0.9f}}},
      {17, {"overcharged", "Overcharged", 1,
            27, 3, "Specials hit harder and last longer.", {.special_power = 1.15f},
            41, 3, "And fill a little faster.", {.meter_fill = 1.06f}}},
      {20, {"blast_liner", "Blast Liner", 2,
            2, 1, "Take less damage from explosions.", {.blast_taken = 0.75f},
            14, 2, "Take much less.", {.blast_taken = 0.75f}}},
      {28, {"iron_lung", "Iron Lung", 2,
            38, 3, "Heal sooner and take less paint damage.",
            {.enemy_paint_damage = 0.8f, .heal_delay = 0.85f},
            49, 3, "Slows wear off sooner, too.", {.status_duration = 0.8f}}},
      {29, {"last_stand", "Last Stand", 2,
            47, 3, "Keep your meter and respawn faster.", {.meter_kept = 0.2f, .respawn = 0.92f},
            54, 3, "Even more so.", {.meter_kept = 0.15f, .respawn = 0.95f}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Read through perk_def rather than PERKS, so the accessor's indexing is tested along with the
    // data.
    const PerkDef& perk = perk_def(c.index);
    EXPECT_EQ(perk.id, c.want.id);
    EXPECT_EQ(perk.name, c.want.name);
    EXPECT_EQ(perk.tier, c.want.tier) << c.want.id;
    EXPECT_EQ(perk.base_level, c.want.base_level) << c.want.id;
    EXPECT_EQ(perk.base_price, c.want.base_price) << c.want.id;
    EXPECT_EQ(perk.base_text, c.want.base_text);
    // The effect is compared whole, so a stray value in a field the expected row leaves out also
    // fails.
    EXPECT_EQ(perk.base_effect, c.want.base_effect) << c.want.id;
    EXPECT_EQ(perk.pro_level, c.want.pro_level) << c.want.id;
    EXPECT_EQ(perk.pro_price, c.want.pro_price) << c.want.id;
    EXPECT_EQ(perk.pro_text, c.want.pro_text);
    // The pro effect is a record of its own, not the total after both purchases: row 14 keeps 0.5
    // of the meter at base and lists 0.25 for pro.
    EXPECT_EQ(perk.pro_effect, c.want.pro_effect) << c.want.id;
  }
}

TEST(PerkLookup, IdsMatchExactly) {
  // Row 0 is a valid result, distinct from nullopt. Callers must test whether the optional holds a
  // value, not whether the row is nonzero.
  EXPECT_EQ(parse_perk_id("featherweight"), 0u);
  EXPECT_EQ(parse_perk_id("salvager"), 13u);
  EXPECT_EQ(parse_perk_id("last_stand"), 29u);
  EXPECT_EQ(parse_perk_id("Salvager"), std::nullopt);
  // A trailing plus is not stripped before the lookup.
  EXPECT_EQ(parse_perk_id("salvager+"), std::nullopt);
  EXPECT_EQ(parse_perk_id(""), std::nullopt);
  // Row 30 is the first past the end. The death test runs the call in a child process and matches
  // the message against its error output.
  EXPECT_DEATH(perk_def(30), "perk row out of range");
}

TEST(UpgradeTables, IdsAreUniqueAndTypesNamed) {
  // A span lets one loop walk three arrays of different lengths without copying them.
  struct Table {
    SlotKind kind;
    std::span<const UpgradeDef> rows;
  };
  // Kept outside the loop, so an id may not repeat even between two kinds of upgrade.
  std::set<std::string_view> all_ids;
  std::size_t rows = 0;
  for (const Table& table :
       {Table{SlotKind::Primary, PRIMARY_UPGRADES}, Table{SlotKind::Secondary, SECONDARY_UPGRADES},
        Table{SlotKind::Special, SPECIAL_UPGRADES}}) {
    // Fresh for each table, because type numbers start again from 0 for each kind.
    std::set<std::uint32_t> types;
    for (const UpgradeDef& upgrade : table.rows) {
      all_ids.insert(upgrade.id);
      types.insert(upgrade.type);
      EXPECT_FALSE(upgrade_type_name(table.kind, upgrade.type).empty()) << upgrade.id;
      // Only primaries are split into groups; the other kinds must leave the group list empty.
      if (table.kind != SlotKind::Primary) {
        EXPECT_EQ(upgrade.groups.count, 0u) << upgrade.id;
      }
    }
    // Counting distinct types against the names catches a name that no upgrade uses.
    EXPECT_EQ(types.size(), UPGRADE_TYPE_NAMES[static_cast<std::size_t>(table.kind)].size());
    rows += table.rows.size();
  }
  EXPECT_EQ(all_ids.size(), rows);
  EXPECT_EQ(upgrade_type_name(SlotKind::Primary, 2), "Ink Tank");
  EXPECT_EQ(upgrade_type_name(SlotKind::Special, 1), "Capacitor");
  EXPECT_DEATH(upgrade_type_name(SlotKind::Secondary, 3), "upgrade type out of range");
}

TEST(UpgradeTables, MultipliersScaleTheStatsTheirHelpersName) {
  using M = UpgradeMultipliers;
  const UpgradeDef& compensator = PRIMARY_UPGRADES[0];
  EXPECT_EQ(compensator.id, "compensator");
  EXPECT_EQ(compensator.name, "Compensator");
  EXPECT_EQ(compensator.description, "Tightens the stream. A little slower to leave the barrel.");
  // The outer parentheses stop the macro from splitting its arguments at the commas inside the
  // braces. Multipliers left out must equal their defaults.
  EXPECT_EQ(compensator.multipliers, (M{.spread = 0.75f, .speed = 0.95f}));
  EXPECT_EQ(compensator.item_level, 2u);
  EXPECT_EQ(compensator.price, 1u);
  EXPECT_EQ(compensator.type, 0u);

  const UpgradeDef& match_grade = PRIMARY_UPGRADES[31];
  EXPECT_EQ(match_grade.id, "match_grade");
  EXPECT_EQ(match_grade.multipliers,
            (M{.damage = 1.1f, .spread = 0.92f, .ink_cost = 1.1f, .paint_radius = 1.05f}));
  // Comparing arrays checks three numbers at once, but compiles only while the three fields share
  // one unsigned type.
  EXPECT_EQ((std::array{match_grade.item_level, match_grade.price, match_grade.type}),
            (std::array{28u, 4u, 5u}));

  const UpgradeDef& hybrid = PRIMARY_UPGRADES[19];
  EXPECT_EQ(hybrid.multipliers, (M{.spread = 0.82f, .reach = 1.05f, .mobility = 0.98f}));
  const UpgradeDef& rupture = PRIMARY_UPGRADES[30];
  EXPECT_EQ(rupture.multipliers, (M{.ink_cost = 1.12f, .radius = 1.22f}));
  const UpgradeDef& snub = PRIMARY_UPGRADES[13];
  EXPECT_EQ(snub.multipliers, (M{.charge_time = 0.85f, .reach = 0.9f}));

  const UpgradeDef& dense = SECONDARY_UPGRADES[0];
  EXPECT_EQ(dense.id, "dense_filler");
  EXPECT_EQ(dense.multipliers, (M{.damage = 1.15f, .ink_cost = 1.05f}));
  const UpgradeDef& overcharge = SECONDARY_UPGRADES[8];
  EXPECT_EQ(overcharge.name, "Overcharged Trigger");
  EXPECT_EQ(overcharge.multipliers, (M{.damage = 1.1f, .ink_cost = 1.1f, .radius = 1.1f}));
  EXPECT_EQ(SECONDARY_UPGRADES[3].multipliers, (M{.speed = 1.25f}));
  EXPECT_EQ(SECONDARY_UPGRADES[5].multipliers, (M{.duration = 0.6f}));
  // ink_cost and cost are separate multipliers, and this row moves them in opposite directions:
  // 1.12 and 0.6.
  EXPECT_EQ(SECONDARY_UPGRADES[7].multipliers, (M{.ink_cost = 1.12f, .cost = 0.6f}));

  const UpgradeDef& runaway = SPECIAL_UPGRADES[2];
  EXPECT_EQ(runaway.id, "runaway_core");
  EXPECT_EQ(runaway.multipliers, (M{.damage = 1.15f, .radius = 1.15f, .cost = 1.15f}));
  EXPECT_EQ((std::array{runaway.item_level, runaway.price, runaway.type}),
            (std::array{12u, 3u, 0u}));
  const UpgradeDef& command = SPECIAL_UPGRADES[8];
  EXPECT_EQ(command.description, "Fills far sooner, at a cost in punch.");
  EXPECT_EQ(command.multipliers, (M{.damage = 0.92f, .cost = 0.78f}));
  EXPECT_EQ(SPECIAL_UPGRADES[4].multipliers, (M{.duration = 1.25f}));
}

// Takes one sample primary per group with its list written out, then holds each other primary of
// that group to the same list.
TEST(UpgradeChoices, EachPrimaryGroupListsItsRowsInTableOrder) {
  struct Case {
    std::size_t primary;  // one primary of the group
    std::uint8_t group;
    std::vector<std::string_view> ids;
  };
  const Case cases[] = {
      {0,
       0,
       {"compensator", "flash_hider", "long_barrel", "short_barrel", "heavy_barrel",
        "efficient_pump", "ported_tank", "rich_pigment", "overflow_valve", "reflex", "hybrid_sight",
        "foregrip", "quick_grip", "sprint_stock", "padded_stock", "hot_load", "rapid_feed",
        "match_grade"}},
      {15,
       1,
       {"flash_hider", "choke", "flare_nozzle", "long_barrel", "short_barrel", "heavy_barrel",
        "efficient_pump", "ported_tank", "rich_pigment", "overflow_valve", "reflex", "foregrip",
        "quick_grip", "sprint_stock", "padded_stock", "hot_load", "rapid_feed", "match_grade"}},
      {17,
       2,
       {"shaped_nozzle", "long_barrel", "short_barrel", "heavy_barrel", "efficient_pump",
        "ported_tank", "rich_pigment", "overflow_valve", "rangefinder", "quick_grip",
        "sprint_stock", "padded_stock", "hot_load", "rapid_feed", "rupture_core", "match_grade"}},
      {36,
       3,
       {"wide_head", "light_frame", "weighted_head", "efficient_pump", "ported_tank",
        "rich_pigment", "overflow_valve", "balance_weight", "quick_grip", "sprint_stock",
        "hot_load", "rapid_feed", "match_grade"}},
      {27,
       4,
       {"beam_focus", "match_barrel", "snub_barrel", "efficient_pump", "ported_tank",
        "rich_pigment", "overflow_valve", "hybrid_sight", "rangefinder", "thermal_scope",
        "foregrip", "quick_grip", "sprint_stock", "charge_coil", "hot_load", "match_grade"}},
  };
  // Indexed by group, not by case. It guards the lists typed above against a lost or doubled id.
  const std::size_t sizes[] = {18, 18, 16, 13, 16};
  for (const Case& c : cases) {
    EXPECT_EQ(c.ids.size(), sizes[c.group]);
    // Confirms the sample still belongs to its group, so a primary that was moved fails here by
    // itself.
    EXPECT_EQ(upgrade_group(PRIMARIES[c.primary]), c.group);
    // Every primary of the group gets the same list.
    for (std::size_t i = 0; i < PRIMARIES.size(); ++i) {
      if (upgrade_group(PRIMARIES[i]) == c.group) {
        EXPECT_EQ(choice_ids(SlotKind::Primary, i), c.ids) << PRIMARIES[i].id;
      }
    }
  }
}

// No filtering applies to these kinds, so each item's list must equal the full table, order
// included.
TEST(UpgradeChoices, SecondariesAndSpecialsOfferTheirWholeTable) {
  for (std::size_t i = 0; i < SECONDARIES.size(); ++i) {
    EXPECT_EQ(choice_ids(SlotKind::Secondary, i), table_ids(SECONDARY_UPGRADES));
  }
  for (std::size_t i = 0; i < SPECIALS.size(); ++i) {
    EXPECT_EQ(choice_ids(SlotKind::Special, i), table_ids(SPECIAL_UPGRADES));
  }
  // 18 and 40 are row numbers of the item, not of an upgrade; the message names the kind that was
  // asked for.
  EXPECT_DEATH(upgrade_choices(SlotKind::Secondary, 18), "secondary row out of range");
  EXPECT_DEATH(upgrade_choices(SlotKind::Primary, 40), "primary row out of range");
}

TEST(UpgradeChoices, FindsAnUpgradeByIdWithinTheList) {
  const auto rifle = upgrade_choices(SlotKind::Primary, 0);
  // The result is a position in the list passed in, not a row of PRIMARY_UPGRADES. The two drift
  // apart once the group skips rows: hybrid_sight is table row 19 but sits at position 10 here.
  EXPECT_EQ(find_upgrade(rifle, "reflex"), 9u);
  // beam_focus is a real upgrade, but only group 4 offers it, so a search of this group 0 list
  // finds nothing.
  EXPECT_EQ(find_upgrade(rifle, "beam_focus"), std::nullopt);
  EXPECT_EQ(find_upgrade(rifle, "Reflex"), std::nullopt);
}

}  // namespace
}  // namespace quillmere::catalogue
