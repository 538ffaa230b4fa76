// The catalogue side of a loadout's numbers: plain rows and the perk combination rule.
#include "catalogue/loadout_stats.hpp"

#include <algorithm>

namespace quillmere::catalogue {

// Folds perk effects into one running set of modifiers, and builds a champion's numbers straight
// from the item tables. Start the fold from a default PerkModifiers, whose factors of 1 leave the
// first product unchanged. The plain numbers skip that fold entirely.
void combine_perk_effect(PerkModifiers& modifiers, const PerkEffect& effect) {
  modifiers.primary_ink *= effect.primary_ink;
  modifiers.secondary_ink *= effect.secondary_ink;
  modifiers.refill *= effect.refill;
  modifiers.run *= effect.run;
  modifiers.swim *= effect.swim;
  modifiers.meter_fill *= effect.meter_fill;
  // Shares add up rather than multiply: Special Saver with its pro version gives 0.5 + 0.25 =
  // 0.75, and Last Stand's 0.2 on top would make 0.95, so it stops at 0.9.
  modifiers.meter_kept = std::min(modifiers.meter_kept + effect.meter_kept, MAX_METER_KEPT);
  modifiers.respawn *= effect.respawn;
  modifiers.blast_taken *= effect.blast_taken;
  modifiers.enemy_paint_damage *= effect.enemy_paint_damage;
  modifiers.enemy_paint_speed *= effect.enemy_paint_speed;
  modifiers.heal_delay *= effect.heal_delay;
  modifiers.jump *= effect.jump;
  modifiers.status_duration *= effect.status_duration;
  modifiers.secondary_power *= effect.secondary_power;
  modifiers.special_power *= effect.special_power;
  modifiers.flags |= effect.flags;
}

LoadoutStats plain_loadout_stats(const LoadoutItems& items) {
  const PrimaryDef& primary = PRIMARIES[row_from_byte(SlotKind::Primary, items.primary)];
  const SecondaryDef& secondary = SECONDARIES[row_from_byte(SlotKind::Secondary, items.secondary)];
  const SpecialDef& special = SPECIALS[row_from_byte(SlotKind::Special, items.special)];
  // Nothing below writes perks, so it keeps its neutral member defaults.
  LoadoutStats stats;
  stats.primary = primary.stats;
  stats.handling = primary.handling;
  stats.burst = primary.burst;
  stats.secondary = secondary.stats;
  stats.secondary_kind = secondary.kind;
  stats.special = special.stats;
  stats.special_kind = special.kind;
  return stats;
}

}  // namespace quillmere::catalogue
