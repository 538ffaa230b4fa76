// Lookups over the perk and upgrade tables, and each item's upgrade choice list.
#include "catalogue/perk_catalogue.hpp"

namespace quillmere::catalogue {

// Looks up rows in the constant perk and upgrade tables and builds each item's list of upgrades.
// Numbers out of range trip a CHECK, while an id that matches nothing comes back as none.
std::string_view upgrade_type_name(SlotKind kind, std::uint32_t type) {
  const auto kind_index = static_cast<std::size_t>(kind);
  CHECK(kind_index < UPGRADE_TYPE_NAMES.size(), "slot kind out of range");
  const std::span<const std::string_view> names = UPGRADE_TYPE_NAMES[kind_index];
  CHECK(type < names.size(), "upgrade type out of range");
  return names[type];
}

const PerkDef& perk_def(std::size_t index) {
  CHECK(index < PERKS.size(), "perk row out of range");
  return PERKS[index];
}

std::optional<std::size_t> parse_perk_id(std::string_view text) {
  for (std::size_t i = 0; i < PERKS.size(); ++i) {
    if (PERKS[i].id == text) return i;
  }
  return std::nullopt;
}

std::uint8_t upgrade_group(const PrimaryDef& primary) {
  const auto handling = static_cast<std::size_t>(primary.handling);
  CHECK(handling < UPGRADE_GROUPS.size(), "handling kind out of range");
  return UPGRADE_GROUPS[handling];
}

std::vector<const UpgradeDef*> upgrade_choices(SlotKind kind, std::size_t index) {
  std::vector<const UpgradeDef*> choices;
  switch (kind) {
    case SlotKind::Primary: {
      const std::uint8_t group = upgrade_group(primary_def(index));
      for (const UpgradeDef& upgrade : PRIMARY_UPGRADES) {
        // Handling number 4 has group 2: Shaped Nozzle lists 2 and is kept, Tight Choke lists only
        // 1 and is passed over, and Efficient Pump lists nothing, so it fits. The pointers lead
        // into constant tables and stay valid.
        if (upgrade.groups.fits(group)) choices.push_back(&upgrade);
      }
      return choices;
    }
    case SlotKind::Secondary:
      // The row does not affect the list here; it is only checked.
      CHECK(index < SECONDARIES.size(), "secondary row out of range");
      for (const UpgradeDef& upgrade : SECONDARY_UPGRADES) choices.push_back(&upgrade);
      return choices;
    case SlotKind::Special:
      CHECK(index < SPECIALS.size(), "special row out of range");
      for (const UpgradeDef& upgrade : SPECIAL_UPGRADES) choices.push_back(&upgrade);
      return choices;
  }
  CHECK(false, "slot kind out of range");
}

// The result counts within the given list, not the table: for group 1, Flash Hider is at 0
// although its table row is 1.
std::optional<std::size_t> find_upgrade(const std::vector<const UpgradeDef*>& choices,
                                        std::string_view id) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i]->id == id) return i;
  }
  return std::nullopt;
}

}  // namespace quillmere::catalogue
