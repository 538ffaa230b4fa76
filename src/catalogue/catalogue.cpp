// Lookups over the item tables: rows by index, rows by id, and slot pick lists.
#include "catalogue/catalogue.hpp"

#include "catalogue/perk_catalogue.hpp"
#include "eng/core/check.hpp"

namespace quillmere::catalogue {
namespace {

// Searches in index order, so the first row with the id wins.
template <class Table>
std::optional<std::size_t> find_id(const Table& table, std::string_view text) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].id == text) return i;
  }
  return std::nullopt;
}

// Works for each item table because their rows name these five columns alike; the kind-specific
// stats are left out.
template <class Def>
ItemRow common_columns(const Def& def) {
  return ItemRow{def.id, def.name, def.description, def.unlock_level, def.price};
}

}  // namespace

std::string_view slot_kind_name(SlotKind kind) {
  switch (kind) {
    case SlotKind::Primary:
      return "PRIMARY";
    case SlotKind::Secondary:
      return "SECONDARY";
    case SlotKind::Special:
      return "SPECIAL";
  }
  // Reached only by a value cast from outside the enum, since each named kind returns above.
  CHECK(false, "slot kind out of range");
}

std::size_t item_count(SlotKind kind) {
  switch (kind) {
    case SlotKind::Primary:
      return PRIMARIES.size();
    case SlotKind::Secondary:
      return SECONDARIES.size();
    case SlotKind::Special:
      return SPECIALS.size();
  }
  CHECK(false, "slot kind out of range");
}

const PrimaryDef& primary_def(std::size_t index) {
  // The array's own indexing does not check its bounds, so row 40 of the 40 primaries has to stop
  // here.
  CHECK(index < PRIMARIES.size(), "primary row out of range");
  return PRIMARIES[index];
}

const SecondaryDef& secondary_def(std::size_t index) {
  CHECK(index < SECONDARIES.size(), "secondary row out of range");
  return SECONDARIES[index];
}

const SpecialDef& special_def(std::size_t index) {
  CHECK(index < SPECIALS.size(), "special row out of range");
  return SPECIALS[index];
}

// Goes through the checked row functions, so a bad index stops the program here too.
ItemRow item_row(SlotKind kind, std::size_t index) {
  switch (kind) {
    case SlotKind::Primary:
      return common_columns(primary_def(index));
    case SlotKind::Secondary:
      return common_columns(secondary_def(index));
    case SlotKind::Special:
      return common_columns(special_def(index));
  }
  CHECK(false, "slot kind out of range");
}

std::optional<std::size_t> parse_primary_id(std::string_view text) {
  return find_id(PRIMARIES, text);
}

std::optional<std::size_t> parse_secondary_id(std::string_view text) {
  return find_id(SECONDARIES, text);
}

std::optional<std::size_t> parse_special_id(std::string_view text) {
  return find_id(SPECIALS, text);
}

// Byte 45 gives primary row 5 (45 % 40), secondary row 9 (45 % 18) or special row 3 (45 % 14). The
// result is below item_count, so the row functions accept it.
std::size_t row_from_byte(SlotKind kind, std::uint8_t byte) { return byte % item_count(kind); }

std::string_view weapon_class_name(const PrimaryDef& primary) {
  CHECK(primary.weapon_class < WEAPON_CLASSES.size(), "weapon class out of range");
  return WEAPON_CLASSES[primary.weapon_class];
}

std::vector<std::size_t> slot_item_indices(bool perk_slot, std::uint8_t kind_or_position) {
  std::vector<std::size_t> rows;
  // Here the second argument is a perk tier; a tier that no perk has leaves the list empty.
  if (perk_slot) {
    for (std::size_t i = 0; i < PERKS.size(); ++i) {
      if (PERKS[i].tier == kind_or_position) rows.push_back(i);
    }
    return rows;
  }
  // Must come before the cast: a larger value would reach the failing CHECK in item_count instead
  // of giving an empty list.
  if (kind_or_position > static_cast<std::uint8_t>(SlotKind::Special)) return rows;
  const std::size_t count = item_count(static_cast<SlotKind>(kind_or_position));
  for (std::size_t i = 0; i < count; ++i) rows.push_back(i);
  return rows;
}

// Rows 5, 9 and 3 pack to 0x030905; the top byte stays zero.
std::uint32_t pack_loadout_items(const LoadoutItems& items) {
  return static_cast<std::uint32_t>(items.primary) |
         static_cast<std::uint32_t>(items.secondary) << 8 |
         static_cast<std::uint32_t>(items.special) << 16;
}

// Undoes pack_loadout_items and ignores the top byte. The bytes are not checked against the
// tables: 255 stays 255, which primary_def would stop on, while row_from_byte brings it into
// range.
LoadoutItems unpack_loadout_items(std::uint32_t packed) {
  return LoadoutItems{static_cast<std::uint8_t>(packed & 0xFFu),
                      static_cast<std::uint8_t>(packed >> 8 & 0xFFu),
                      static_cast<std::uint8_t>(packed >> 16 & 0xFFu)};
}

}  // namespace quillmere::catalogue
