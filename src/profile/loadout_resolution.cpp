// Loadout resolution: active loadout lookup, upgrade and perk application.
#include "profile/loadout_resolution.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "eng/core/check.hpp"
#include "profile/progression.hpp"

namespace quillmere::profile {
namespace {

// Turns the ids saved in a profile into the numbers a champion fights with. The active loadout's
// ids become table rows, the rows give plain stats, each fitted upgrade multiplies those, and the
// perk scalings are folded in last. Items and perks both reach their loadout through the same
// clamped lookup, so they describe the same one. The profile is only read, so a change to it shows
// up when the stats are resolved again.
const SavedLoadout& loadout_at(const Profile& profile, std::uint64_t loadout) {
  CHECK(!profile.loadouts.empty(), "profile without loadouts");
  // On an empty list this subtraction would wrap to a huge value, so the check has to come first.
  // With 3 loadouts, index 7 is clamped to 2.
  const std::uint64_t last = profile.loadouts.size() - 1;
  return profile.loadouts[static_cast<std::size_t>(std::min(loadout, last))];
}

bool holds(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void scale_secondary(catalogue::SecondaryStats& stats, const catalogue::UpgradeMultipliers& m) {
  stats.damage *= m.damage;
  stats.throw_speed *= m.speed;
  stats.ink_cost *= m.ink_cost;
  stats.radius *= m.radius;
  stats.fuse *= m.duration;
  // The cost multiplier lands on the reuse delay here, whereas for a special it scales the meter
  // cost.
  stats.reuse_delay *= m.cost;
}

void scale_special(catalogue::SpecialStats& stats, const catalogue::UpgradeMultipliers& m) {
  stats.power *= m.damage;
  stats.radius *= m.radius;
  stats.duration *= m.duration;
  stats.meter_cost *= m.cost;
}

}  // namespace

void scale_primary(catalogue::PrimaryStats& stats, const catalogue::UpgradeMultipliers& m) {
  stats.damage *= m.damage;
  stats.fire_interval *= m.fire_interval;
  stats.spread *= m.spread;
  stats.shot_speed *= m.speed;
  stats.ink_per_shot *= m.ink_cost;
  stats.paint_radius *= m.paint_radius;
  stats.charge_time *= m.charge_time;
  stats.reach *= m.reach;
  stats.mobility *= m.mobility;
  // The general radius multiplier reaches only the blast; the painted radius has a multiplier of
  // its own.
  stats.blast_radius *= m.radius;
}

const SavedLoadout& active_loadout(const Profile& profile) {
  return loadout_at(profile, profile.active);
}

catalogue::LoadoutItems active_loadout_items(const Profile& profile, std::uint64_t loadout) {
  const SavedLoadout& saved = loadout_at(profile, loadout);
  return catalogue::LoadoutItems{
      static_cast<std::uint8_t>(catalogue::parse_primary_id(saved.primary).value_or(0)),
      static_cast<std::uint8_t>(catalogue::parse_secondary_id(saved.secondary).value_or(0)),
      static_cast<std::uint8_t>(catalogue::parse_special_id(saved.special).value_or(0)),
  };
}

std::vector<catalogue::UpgradeMultipliers> apply_item_upgrades(const Profile& profile,
                                                               catalogue::SlotKind kind,
                                                               std::size_t index) {
  const ItemProgress progress = item_progress(profile, kind, index);
  std::vector<catalogue::UpgradeMultipliers> sets;
  // Walking the choice list instead of the fitted ids fixes the order of the multiplications, and
  // an id fitted twice does not add its set twice.
  for (const catalogue::UpgradeDef* upgrade : catalogue::upgrade_choices(kind, index)) {
    if (holds(progress.equipped, upgrade->id)) sets.push_back(upgrade->multipliers);
  }
  return sets;
}

catalogue::PerkModifiers perk_modifiers(const Profile& profile) {
  catalogue::PerkModifiers modifiers;
  for (const std::string& id : active_loadout(profile).perks) {
    // An empty id is a perk position with nothing in it; like an id that names no row, it is
    // skipped.
    const std::optional<std::size_t> row = id.empty() ? std::nullopt : catalogue::parse_perk_id(id);
    if (!row) continue;
    const catalogue::PerkDef& perk = catalogue::PERKS[*row];
    // The base version counts whether or not it is owned; only the Armory decides that.
    catalogue::combine_perk_effect(modifiers, perk.base_effect);
    // The pro version is owned under the perk's id with a plus sign added, and its effect is
    // combined on top of the base one instead of replacing it.
    if (holds(profile.perks_owned, std::string(perk.id) + "+")) {
      catalogue::combine_perk_effect(modifiers, perk.pro_effect);
    }
  }
  return modifiers;
}

catalogue::LoadoutStats resolve_active_loadout(const Profile& profile) {
  const catalogue::LoadoutItems items = active_loadout_items(profile, profile.active);
  catalogue::LoadoutStats stats = catalogue::plain_loadout_stats(items);
  const std::size_t primary = catalogue::row_from_byte(catalogue::SlotKind::Primary, items.primary);
  const std::size_t secondary =
      catalogue::row_from_byte(catalogue::SlotKind::Secondary, items.secondary);
  const std::size_t special = catalogue::row_from_byte(catalogue::SlotKind::Special, items.special);
  // Sets compound: damage multipliers of 1.1 and 1.2 give 1.32 times the plain damage.
  for (const catalogue::UpgradeMultipliers& m :
       apply_item_upgrades(profile, catalogue::SlotKind::Primary, primary)) {
    scale_primary(stats.primary, m);
  }
  for (const catalogue::UpgradeMultipliers& m :
       apply_item_upgrades(profile, catalogue::SlotKind::Secondary, secondary)) {
    scale_secondary(stats.secondary, m);
  }
  for (const catalogue::UpgradeMultipliers& m :
       apply_item_upgrades(profile, catalogue::SlotKind::Special, special)) {
    scale_special(stats.special, m);
  }
  // Stored before the folds below, which read from it, and kept in the result for the simulation
  // to use.
  stats.perks = perk_modifiers(profile);
  // Only these five scalings are folded in; the simulation applies every other
  // modifier where its quantity arises.
  const float secondary_power = stats.perks.secondary_power;
  const float special_power = stats.perks.special_power;
  stats.secondary.damage *= secondary_power;
  // The square root makes the area, not the radius, follow the power: at 1.44 the damage grows
  // 1.44 times, the radius 1.2 times and the area 1.44 times.
  stats.secondary.radius *= std::sqrt(secondary_power);
  stats.secondary.ink_cost *= stats.perks.secondary_ink;
  stats.special.power *= special_power;
  // Duration grows more slowly than power: a factor of 1.21 lengthens it 1.1 times.
  stats.special.duration *= std::sqrt(special_power);
  return stats;
}

}  // namespace quillmere::profile
