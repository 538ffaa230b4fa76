// How a loadout becomes a champion's combat numbers: its rows, fitted upgrades and perks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "profile/catalogue.hpp"
#include "profile/perk_catalogue.hpp"
#include "profile/profile.hpp"

namespace quillmere::profile {

// The combined effect of a loadout's perks, with the meaning of each field of a PerkEffect.
// The default is neutral: factors 1, meter kept 0, no flags.
using PerkModifiers = PerkEffect;

// Meter kept never exceeds this share, however many perks add to it.
inline constexpr float MAX_METER_KEPT = 0.9f;

// What a champion carries through a match instead of reading the catalogue.
struct LoadoutStats {
  PrimaryStats primary;
  SpecialStats special;
  SecondaryStats secondary;
  PerkModifiers perks;
  HandlingKind handling = HandlingKind::Automatic;
  std::uint8_t burst = 0;
  SecondaryKind secondary_kind = SecondaryKind::Splash;
  SpecialKind special_kind = SpecialKind::Shell;

  bool operator==(const LoadoutStats&) const = default;
};

// loadouts[min(active, count - 1)]; the profile always holds at least one loadout.
const SavedLoadout& active_loadout(const Profile& profile);

// The rows named by loadouts[min(loadout, count - 1)]; an id that names no row gives row 0.
LoadoutItems active_loadout_items(const Profile& profile, std::uint64_t loadout);

// The multiplier sets of the item's fitted upgrades, in choice-list order; fitted ids
// outside the item's choice list count for nothing.
std::vector<UpgradeMultipliers> apply_item_upgrades(const Profile& profile, SlotKind kind,
                                                    std::size_t index);

// Adds one perk version's effect to the combination.
void combine_perk_effect(PerkModifiers& modifiers, const PerkEffect& effect);

// The active loadout's perks: each found perk's base effect, then its pro effect when
// the profile owns the pro version. Positions are not checked against tiers here.
PerkModifiers perk_modifiers(const Profile& profile);

// The local player's numbers: rows, then fitted upgrades, then the perk folds, all in
// single precision in that order.
LoadoutStats resolve_active_loadout(const Profile& profile);

// The numbers of a champion the local player does not control: the rows of its three
// bytes (reduced modulo each table) with no upgrades and neutral perks.
LoadoutStats plain_loadout_stats(const LoadoutItems& items);

}  // namespace quillmere::profile
