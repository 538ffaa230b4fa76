// Tests of the item tables, id and row lookups and slot pick lists.
#include "catalogue/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <set>
#include <string>

namespace quillmere::catalogue {
namespace {

// Pins the contents of the three item tables and the functions that read them. The first tests
// walk whole tables for rules such as unique ids, free rows and matching kinds, and then chosen
// rows are compared column by column. The rest covers the ways to reach a row: by kind and index,
// by id, by a byte, through a slot's pick list and from a packed loadout. Many expectations name a
// row by its number, so inserting or moving a table row changes them as well.
template <class Table>
std::set<std::string_view> ids_of(const Table& table) {
  std::set<std::string_view> ids;
  for (const auto& row : table) ids.insert(row.id);
  return ids;
}

// Builds the expected pick lists: count rows in a run from first, so iota_rows(10, 10) is 10 to
// 19.
std::vector<std::size_t> iota_rows(std::size_t first, std::size_t count) {
  std::vector<std::size_t> rows(count);
  std::iota(rows.begin(), rows.end(), first);
  return rows;
}

TEST(ItemTables, IdsAreUniqueLowercaseKeys) {
  // A set drops repeats, so equal sizes mean that no id occurs twice within a table. Ids are not
  // compared between tables.
  EXPECT_EQ(ids_of(PRIMARIES).size(), PRIMARIES.size());
  EXPECT_EQ(ids_of(SECONDARIES).size(), SECONDARIES.size());
  EXPECT_EQ(ids_of(SPECIALS).size(), SPECIALS.size());
  for (SlotKind kind : {SlotKind::Primary, SlotKind::Secondary, SlotKind::Special}) {
    for (std::size_t i = 0; i < item_count(kind); ++i) {
      // item_row gives the columns the three tables share, which lets one loop check them all.
      const ItemRow row = item_row(kind, i);
      EXPECT_TRUE(std::all_of(row.id.begin(), row.id.end(), [](char c) {
        // Digits and capitals fail here, so a number in an id has to be spelled out, as in
        // "riot_nine".
        return (c >= 'a' && c <= 'z') || c == '_';
      })) << row.id;
      EXPECT_FALSE(row.name.empty()) << row.id;
      EXPECT_FALSE(row.description.empty()) << row.id;
      EXPECT_GE(row.unlock_level, 1u) << row.id;
    }
  }
}

TEST(ItemTables, ExactlySixRowsAreFree) {
  // Filled kind by kind and in row order, and the comparison below depends on that order: three
  // primaries, two secondaries, one special.
  std::vector<std::string_view> free;
  for (SlotKind kind : {SlotKind::Primary, SlotKind::Secondary, SlotKind::Special}) {
    for (std::size_t i = 0; i < item_count(kind); ++i) {
      const ItemRow row = item_row(kind, i);
      if (row.price == 0) {
        free.push_back(row.id);
        // A free item must be open from level 1. The reverse is not asked for.
        EXPECT_EQ(row.unlock_level, 1u) << row.id;
      }
    }
  }
  EXPECT_EQ(free, (std::vector<std::string_view>{"spitfire", "broadside", "longshot", "splash",
                                                 "pocket_burner", "shell"}));
}

// The array is indexed by a row's weapon_class, so its order must match that of WEAPON_CLASSES; a
// new class needs an entry at the same position.
TEST(PrimaryTable, ClassAndHandlingAgree) {
  // The handling kind each weapon class fires with.
  // clang-format off
  constexpr std::array<HandlingKind, 17> HANDLING_OF_CLASS{
      HandlingKind::Automatic, HandlingKind::Burst, HandlingKind::Automatic,
      HandlingKind::TwinPistols, HandlingKind::Automatic, HandlingKind::Spinner,
      HandlingKind::Shotgun, HandlingKind::Blaster, HandlingKind::Slosher, HandlingKind::Roller,
      HandlingKind::Brush, HandlingKind::Charger, HandlingKind::Marksman, HandlingKind::Bow,
      HandlingKind::Canopy, HandlingKind::Blade, HandlingKind::Launcher,
  };
  // clang-format on
  std::set<std::uint8_t> classes;
  std::set<HandlingKind> kinds;
  for (const PrimaryDef& row : PRIMARIES) {
    // Asserted because the next line indexes the array with this value, and going on with a bad
    // one would read past its end.
    ASSERT_LT(row.weapon_class, WEAPON_CLASSES.size()) << row.id;
    EXPECT_EQ(row.handling, HANDLING_OF_CLASS[row.weapon_class]) << row.id;
    // Holds in both directions: a burst weapon needs a count, as Quadrant has 4, and any other
    // handling must leave it at 0.
    EXPECT_EQ(row.burst != 0, row.handling == HandlingKind::Burst) << row.id;
    classes.insert(row.weapon_class);
    kinds.insert(row.handling);
  }
  // Together with the bound above, this means each class has at least one weapon.
  EXPECT_EQ(classes.size(), WEAPON_CLASSES.size());
  // Classes 0, 2 and 4 share Automatic, so 17 classes give 15 kinds.
  EXPECT_EQ(kinds.size(), 15u);
  EXPECT_EQ(weapon_class_name(PRIMARIES[17]), "Blaster");
  EXPECT_EQ(weapon_class_name(PRIMARIES[34]), "Canopy");
}

TEST(SecondaryTable, EveryKindOnOneRowExceptThePistols) {
  std::map<SecondaryKind, std::vector<std::string_view>> rows_of_kind;
  // Grouping by kind keeps row order within a group, which the pistol list below relies on.
  for (const SecondaryDef& row : SECONDARIES) rows_of_kind[row.kind].push_back(row.id);
  // The 18 rows hold three pistols and 15 others of one kind each, hence 16 kinds.
  EXPECT_EQ(rows_of_kind.size(), 16u);
  for (const auto& [kind, rows] : rows_of_kind) {
    if (kind == SecondaryKind::Pistol) {
      EXPECT_EQ(rows, (std::vector<std::string_view>{"pocket_burner", "duelist", "stinger"}));
    } else {
      EXPECT_EQ(rows.size(), 1u) << rows.front();
    }
  }
}

TEST(SpecialTable, EveryKindOnExactlyOneRow) {
  std::set<SpecialKind> kinds;
  for (const SpecialDef& row : SPECIALS) kinds.insert(row.kind);
  // As many different kinds as rows, so no kind is used twice.
  EXPECT_EQ(kinds.size(), SPECIALS.size());
  EXPECT_EQ(SPECIALS[2].kind, SpecialKind::Recon);
  EXPECT_EQ(SPECIALS[10].kind, SpecialKind::Barrage);
}

// Compares column by column with EXPECT, so one run reports each column that differs. The id goes
// first: when it differs too, the row has probably moved rather than been edited. The stats are
// compared as a whole with ==, so a changed number in a table must be changed in the expected
// record as well.
void expect_primary(const PrimaryDef& row, const PrimaryDef& want) {
  EXPECT_EQ(row.id, want.id);
  EXPECT_EQ(row.name, want.name);
  EXPECT_EQ(row.description, want.description);
  EXPECT_EQ(row.unlock_level, want.unlock_level) << want.id;
  EXPECT_EQ(row.price, want.price) << want.id;
  EXPECT_EQ(row.weapon_class, want.weapon_class) << want.id;
  EXPECT_EQ(row.handling, want.handling) << want.id;
  EXPECT_EQ(row.burst, want.burst) << want.id;
  EXPECT_EQ(row.stats, want.stats) << want.id;
}

// clang-format off
TEST(PrimaryTable, SpotRowsMatchTheirFullRecord) {
  // The numbers after the texts are unlock level, price and weapon class; after the handling comes
  // the burst count, then the stats.
  expect_primary(PRIMARIES[0],
      {"spitfire", "Spitfire", "The all-rounder. Steady paint, steady pressure.",
       1, 0, 0, HandlingKind::Automatic, 0,
       {28.0f, 0.125f, 0.045f, 30.0f, 1.1f, 0.95f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 1}});
  // The one record here with a burst count, 4, which goes with class 1 and Burst handling.
  expect_primary(PRIMARIES[4],
      {"quadrant", "Quadrant", "A longer burst for clearing a lane.",
       19, 3, 1, HandlingKind::Burst, 4,
       {25.0f, 0.52f, 0.03f, 32.0f, 1.25f, 0.9f, 0.9f, 30.0f, 1.0f, 1.0f, 0.0f, 1}});
  // Id and name differ on this row, and lookups go by the id.
  expect_primary(PRIMARIES[17],
      {"popgun", "Pop Cannon", "Bursts in mid-air; forgiving but slow.",
       8, 2, 7, HandlingKind::Blaster, 0,
       {68.0f, 0.62f, 0.01f, 22.0f, 7.0f, 1.1f, 0.9f, 30.0f, 1.0f, 1.0f, 1.6f, 1}});
  expect_primary(PRIMARIES[24],
      {"steamroll", "Steamroll", "Nothing survives being under it.",
       31, 3, 9, HandlingKind::Roller, 0,
       {42.0f, 0.7f, 0.045f, 19.0f, 16.0f, 1.25f, 0.9f, 110.0f, 0.86f, 1.0f, 0.0f, 5}});
  expect_primary(PRIMARIES[29],
      {"harpoon", "Harpoon", "The longest line in the arena.",
       38, 3, 11, HandlingKind::Charger, 0,
       {180.0f, 0.45f, 0.045f, 30.0f, 32.0f, 1.0f, 1.35f, 46.0f, 1.0f, 0.35f, 0.0f, 1}});
  expect_primary(PRIMARIES[37],
      {"sunder", "Sunder", "Fast, cruel and very close.",
       48, 3, 15, HandlingKind::Blade, 0,
       {52.0f, 0.31f, 0.045f, 30.0f, 2.6f, 0.85f, 0.9f, 2.9f, 1.14f, 1.0f, 0.0f, 1}});
  expect_primary(PRIMARIES[39],
      {"comet", "Comet", "Smaller warhead, much faster flight.",
       50, 3, 16, HandlingKind::Launcher, 0,
       {92.0f, 1.0f, 0.0f, 34.0f, 17.0f, 1.6f, 0.9f, 30.0f, 0.93f, 0.8f, 2.4f, 1}});
}
// clang-format on

TEST(SecondaryTable, SpotRowsMatchTheirFullRecord) {
  struct Case {
    std::size_t index;
    SecondaryDef want;
  };
  // clang-format off
  const Case cases[] = {
      {1, {"pocket_burner", "Pocket Burner", "A dependable pistol for when the tank runs dry.",
           1, 0, SecondaryKind::Pistol, {26.0f, 0.8f, 2.0f, 0.2f, 30.0f, 0.0f}}},
      {4, {"stim", "Field Stim", "Heals you on the spot.",
           6, 1, SecondaryKind::Stim, {60.0f, 0.0f, 40.0f, 8.0f, 0.0f, 0.0f}}},
      {7, {"sprinkler", "Sprinkler", "Keeps painting while you're elsewhere.",
           12, 2, SecondaryKind::Sprinkler, {0.0f, 3.6f, 55.0f, 6.0f, 12.0f, 20.0f}}},
      {11, {"stinger", "Stinger", "A machine pistol that eats ink quickly.",
            20, 2, SecondaryKind::Pistol, {15.0f, 0.6f, 1.1f, 0.07f, 27.0f, 0.0f}}},
      {17, {"hunter", "Hunter Drone", "Scuttles after the nearest enemy, then bursts.",
            45, 3, SecondaryKind::Hunter, {110.0f, 3.0f, 65.0f, 2.0f, 7.5f, 6.0f}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Read through secondary_def, so the accessor is tested along with the table. Rows 1 and 11
    // are both pistols, told apart by their stats.
    const SecondaryDef& row = secondary_def(c.index);
    EXPECT_EQ(row.id, c.want.id);
    EXPECT_EQ(row.name, c.want.name);
    EXPECT_EQ(row.description, c.want.description);
    EXPECT_EQ(row.unlock_level, c.want.unlock_level) << c.want.id;
    EXPECT_EQ(row.price, c.want.price) << c.want.id;
    EXPECT_EQ(row.kind, c.want.kind) << c.want.id;
    EXPECT_EQ(row.stats, c.want.stats) << c.want.id;
  }
}

TEST(SpecialTable, SpotRowsMatchTheirFullRecord) {
  struct Case {
    std::size_t index;
    SpecialDef want;
  };
  // clang-format off
  const Case cases[] = {
      {0, {"shell", "Aegis Shell", "Shrug off every hit for a few seconds.",
           1, 0, SpecialKind::Shell, {1.0f, 5.0f, 0.0f, 0.0f}}},
      {6, {"sentry", "Sentry Gun", "Plant a turret and let it work.",
           19, 2, SpecialKind::Sentry, {1.2f, 14.0f, 20.0f, 18.0f}}},
      {9, {"lance", "Sonic Lance", "A long beam that ignores walls.",
           30, 3, SpecialKind::Lance, {1.3f, 1.0f, 150.0f, 60.0f}}},
      {13, {"cataclysm", "Cataclysm", "Five seconds' warning, then the arena is yours.",
            52, 4, SpecialKind::Cataclysm, {3.0f, 5.0f, 130.0f, 24.0f}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Works like the secondary check, through special_def, with four stats to a row instead of
    // six.
    const SpecialDef& row = special_def(c.index);
    EXPECT_EQ(row.id, c.want.id);
    EXPECT_EQ(row.name, c.want.name);
    EXPECT_EQ(row.description, c.want.description);
    EXPECT_EQ(row.unlock_level, c.want.unlock_level) << c.want.id;
    EXPECT_EQ(row.price, c.want.price) << c.want.id;
    EXPECT_EQ(row.kind, c.want.kind) << c.want.id;
    EXPECT_EQ(row.stats, c.want.stats) << c.want.id;
  }
}

TEST(ItemRow, GivesTheCommonColumnsOfTheKindsTable) {
  // Row 9 is asked of each table in this test and gives tar, twinfang and lance, so the kind must
  // choose the table.
  const ItemRow tar = item_row(SlotKind::Secondary, 9);
  EXPECT_EQ(tar.id, "tar");
  EXPECT_EQ(tar.name, "Tar Grenade");
  EXPECT_EQ(tar.description, "Slows and drains anyone it catches.");
  EXPECT_EQ(tar.unlock_level, 16u);
  EXPECT_EQ(tar.price, 2u);
  EXPECT_EQ(item_row(SlotKind::Primary, 9).id, "twinfang");
  EXPECT_EQ(item_row(SlotKind::Special, 9).id, "lance");
  EXPECT_EQ(slot_kind_name(SlotKind::Secondary), "SECONDARY");
}

TEST(ItemLookups, IdsMatchExactlyAndCaseSensitively) {
  struct Case {
    SlotKind kind;
    std::string_view text;
    // Empty when the text must match no row.
    std::optional<std::size_t> row;
  };
  // The misses cover a capital letter, a display name, a trailing space, an id from another table,
  // the beginning of a longer id and an empty text.
  const Case cases[] = {
      {SlotKind::Primary, "spitfire", 0},
      {SlotKind::Primary, "comet", 39},
      {SlotKind::Primary, "Spitfire", std::nullopt},
      {SlotKind::Primary, "popgun", 17},
      {SlotKind::Primary, "Pop Cannon", std::nullopt},
      {SlotKind::Primary, "spitfire ", std::nullopt},
      {SlotKind::Primary, "splash", std::nullopt},
      {SlotKind::Secondary, "pocket_burner", 1},
      {SlotKind::Secondary, "tar", 9},
      {SlotKind::Secondary, "pocket", std::nullopt},
      {SlotKind::Special, "jet", 11},
      {SlotKind::Special, "cataclysm", 13},
      {SlotKind::Special, "", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::size_t> row;
    // Each table has its own parser, so the kind picks which one is called.
    switch (c.kind) {
      case SlotKind::Primary:
        row = parse_primary_id(c.text);
        break;
      case SlotKind::Secondary:
        row = parse_secondary_id(c.text);
        break;
      case SlotKind::Special:
        row = parse_special_id(c.text);
        break;
    }
    EXPECT_EQ(row, c.row) << "'" << c.text << "'";
  }
}

TEST(ItemLookups, EveryRowIsFoundByItsOwnId) {
  // A round trip from row to id and back. It also fails if two rows share an id, since one text
  // can give back just one of them.
  for (std::size_t i = 0; i < PRIMARIES.size(); ++i)
    EXPECT_EQ(parse_primary_id(PRIMARIES[i].id), i);
  for (std::size_t i = 0; i < SECONDARIES.size(); ++i)
    EXPECT_EQ(parse_secondary_id(SECONDARIES[i].id), i);
  for (std::size_t i = 0; i < SPECIALS.size(); ++i) EXPECT_EQ(parse_special_id(SPECIALS[i].id), i);
}

TEST(RowFromByte, ReducesModuloTheTableSize) {
  // The table has 40 rows, so 40 wraps to 0 while 39 stays as it is.
  EXPECT_EQ(row_from_byte(SlotKind::Primary, 40), 0u);
  EXPECT_EQ(row_from_byte(SlotKind::Primary, 39), 39u);
  // 255 % 40 = 15, the row of breacher.
  EXPECT_EQ(PRIMARIES[row_from_byte(SlotKind::Primary, 255)].id, "breacher");
  // 255 % 18 = 3, the row of duelist.
  EXPECT_EQ(SECONDARIES[row_from_byte(SlotKind::Secondary, 255)].id, "duelist");
  // 255 % 14 = 3, the row of monsoon.
  EXPECT_EQ(SPECIALS[row_from_byte(SlotKind::Special, 255)].id, "monsoon");
  EXPECT_EQ(row_from_byte(SlotKind::Special, 14), 0u);
}

TEST(RowLookups, IndexPastTheTableStops) {
  // 40, 18 and 14 are the table sizes, so each is the first index past the end. Unlike
  // row_from_byte, these lookups do not wrap but stop the process with a message.
  EXPECT_DEATH(primary_def(40), "primary row out of range");
  EXPECT_DEATH(secondary_def(18), "secondary row out of range");
  EXPECT_DEATH(item_row(SlotKind::Special, 14), "special row out of range");
}

TEST(SlotItemIndices, ItemSlotsListTheirWholeTableAndPerkSlotsTheirTier) {
  // The first argument is false for item slots and true for perk slots. Item slots 0, 1 and 2
  // offer the primaries, secondaries and specials.
  EXPECT_EQ(slot_item_indices(false, 0), iota_rows(0, 40));
  EXPECT_EQ(slot_item_indices(false, 1), iota_rows(0, 18));
  EXPECT_EQ(slot_item_indices(false, 2), iota_rows(0, 14));
  // A slot past the third gives an empty list instead of stopping, and so it does for perks.
  EXPECT_TRUE(slot_item_indices(false, 3).empty());
  // Perk slot n lists ten rows from 10 * n on, so the tiers do not overlap.
  EXPECT_EQ(slot_item_indices(true, 0), iota_rows(0, 10));
  EXPECT_EQ(slot_item_indices(true, 1), iota_rows(10, 10));
  EXPECT_EQ(slot_item_indices(true, 2), iota_rows(20, 10));
  EXPECT_TRUE(slot_item_indices(true, 3).empty());
}

TEST(PackedLoadout, PutsEachRowInItsOwnByte) {
  // The last row of each table, the largest values a loadout has to carry.
  const LoadoutItems items{39, 17, 13};
  // Primary in the lowest byte, then secondary, then special: 39 + 17 * 256 + 13 * 65536 = 856359.
  EXPECT_EQ(pack_loadout_items(items), 39u | 17u << 8 | 13u << 16);
  EXPECT_EQ(unpack_loadout_items(pack_loadout_items(items)), items);
  // The top byte belongs to no item and is ignored; the three zero bytes below it give the same
  // rows as a default loadout.
  EXPECT_EQ(unpack_loadout_items(0xFF000000u), LoadoutItems{});
}

}  // namespace
}  // namespace quillmere::catalogue
