// How the local player's active loadout becomes a champion's combat numbers: its rows, fitted
// upgrades and perks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalogue/loadout_stats.hpp"
#include "profile/profile.hpp"

namespace quillmere::profile {

// loadouts[min(active, count - 1)]; the profile always holds at least one loadout.
const SavedLoadout& active_loadout(const Profile& profile);

// The rows named by loadouts[min(loadout, count - 1)]; an id that names no row gives row 0.
catalogue::LoadoutItems active_loadout_items(const Profile& profile, std::uint64_t loadout);

// The multiplier sets of the item's fitted upgrades, in choice-list order; fitted ids
// outside the item's choice list count for nothing.
std::vector<catalogue::UpgradeMultipliers> apply_item_upgrades(const Profile& profile,
                                                               catalogue::SlotKind kind,
                                                               std::size_t index);

// The active loadout's perks: each found perk's base effect, then its pro effect when
// the profile owns the pro version. Positions are not checked against tiers here.
catalogue::PerkModifiers perk_modifiers(const Profile& profile);

// One fitted upgrade's multipliers on a primary; mobility while firing and shots stay as they are.
void scale_primary(catalogue::PrimaryStats& stats, const catalogue::UpgradeMultipliers& m);

// The local player's numbers: rows, then fitted upgrades, then the perk folds, all in
// single precision in that order.
catalogue::LoadoutStats resolve_active_loadout(const Profile& profile);

}  // namespace quillmere::profile
