// The combat numbers a champion carries: its items' rows with upgrades and perks folded in.
#pragma once

#include <cstdint>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"

namespace quillmere::catalogue {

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

// Adds one perk version's effect to the combination.
void combine_perk_effect(PerkModifiers& modifiers, const PerkEffect& effect);

// The numbers of a champion the local player does not control: the rows of its three
// bytes (reduced modulo each table) with no upgrades and neutral perks.
LoadoutStats plain_loadout_stats(const LoadoutItems& items);

}  // namespace quillmere::catalogue
