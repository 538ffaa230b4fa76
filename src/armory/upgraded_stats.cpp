// Fitted upgrades on a primary's numbers, in the order loadout resolution applies them.
#include "armory/upgraded_stats.hpp"

#include "eng/core/check.hpp"
#include "profile/loadout_resolution.hpp"

namespace quillmere::armory {

catalogue::PrimaryStats upgraded_primary_stats(const profile::Profile& profile, std::size_t row) {
  CHECK(row < catalogue::PRIMARIES.size(), "primary row out of range");
  catalogue::PrimaryStats stats = catalogue::PRIMARIES[row].stats;
  for (const catalogue::UpgradeMultipliers& m :
       profile::apply_item_upgrades(profile, catalogue::SlotKind::Primary, row))
    profile::scale_primary(stats, m);
  return stats;
}

}  // namespace quillmere::armory
