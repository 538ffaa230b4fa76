// The catalogue's items grown by every upgrade and perk at once.
#include "net/item_growth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "catalogue/perk_catalogue.hpp"

namespace quillmere::net {

using catalogue::HandlingKind;
using catalogue::SecondaryKind;
using catalogue::SlotKind;
using catalogue::SpecialKind;
using devices::DeviceKind;

namespace {

// Swimming in the champion's own paint, and the timed perk bonus on top.
constexpr float SWIM_REFILL = 36.0f;
constexpr float REFILL_BONUS = 1.3f;

// The perk table is walked only on the first call; the static keeps the product, so each secondary
// row built later reuses it.
float secondary_power() {
  static const float power = perk_growth(&catalogue::PerkEffect::secondary_power);
  return power;
}

float special_power() {
  static const float power = perk_growth(&catalogue::PerkEffect::special_power);
  return power;
}

GrownPrimary make_primary(std::size_t row) {
  // The wrapped index serves both the stats and the upgrade lookups, so the two always describe
  // the same item even for a row past the table's end.
  const std::size_t i = row % catalogue::PRIMARIES.size();
  const catalogue::PrimaryDef& def = catalogue::PRIMARIES[i];
  const auto grow = [&](UpgradeFactor f) { return upgrade_growth(SlotKind::Primary, i, f); };
  // At least one projectile is counted, since a zero here would make the item's use damage and its
  // shots in flight come out as zero.
  float shots = static_cast<float>(std::max<std::uint32_t>(def.stats.shots, 1));
  // A burst weapon takes its count from the burst length instead: a burst of 3 gives 3 shots, a
  // burst of 0 still gives 1.
  if (def.handling == HandlingKind::Burst) shots = std::max<float>(def.burst, 1.0f);
  // The values are matched to the struct's fields by position, and nearly all are floats, so a
  // swapped pair would compile unnoticed. Interval and ink are shrunk because smaller is stronger
  // there: a 0.5 s interval with a shrink of 0.9 becomes 0.5 * 0.9 * 0.78 = 0.351 s.
  return GrownPrimary{
      def.handling,
      def.stats.damage * grow(&catalogue::UpgradeMultipliers::damage),
      def.stats.fire_interval *
          upgrade_shrink(SlotKind::Primary, i, &catalogue::UpgradeMultipliers::fire_interval) *
          OVERCLOCK_INTERVAL,
      def.stats.paint_radius * grow(&catalogue::UpgradeMultipliers::paint_radius),
      def.stats.reach * grow(&catalogue::UpgradeMultipliers::reach),
      def.stats.shot_speed * grow(&catalogue::UpgradeMultipliers::speed),
      def.stats.blast_radius * grow(&catalogue::UpgradeMultipliers::radius),
      shots,
      def.stats.ink_per_shot *
          upgrade_shrink(SlotKind::Primary, i, &catalogue::UpgradeMultipliers::ink_cost) *
          perk_shrink(&catalogue::PerkEffect::primary_ink)};
}

GrownSecondary make_secondary(std::size_t row) {
  const std::size_t i = row % catalogue::SECONDARIES.size();
  const catalogue::SecondaryDef& def = catalogue::SECONDARIES[i];
  const auto grow = [&](UpgradeFactor f) { return upgrade_growth(SlotKind::Secondary, i, f); };
  // Perk power multiplies damage in full but radius only by its square root, so the area covered
  // grows in step with power: a power of 1.21 widens the radius by 1.1. The reuse delay shrinks by
  // the cost factor, the ink by the separate ink_cost factor.
  return GrownSecondary{
      def.kind,
      def.stats.damage * grow(&catalogue::UpgradeMultipliers::damage) * secondary_power(),
      def.stats.radius * grow(&catalogue::UpgradeMultipliers::radius) *
          std::sqrt(secondary_power()),
      def.stats.reuse_delay *
          upgrade_shrink(SlotKind::Secondary, i, &catalogue::UpgradeMultipliers::cost),
      def.stats.throw_speed * grow(&catalogue::UpgradeMultipliers::speed),
      def.stats.fuse * grow(&catalogue::UpgradeMultipliers::duration),
      def.stats.ink_cost *
          upgrade_shrink(SlotKind::Secondary, i, &catalogue::UpgradeMultipliers::ink_cost) *
          perk_shrink(&catalogue::PerkEffect::secondary_ink)};
}

GrownSpecial make_special(std::size_t row) {
  const std::size_t i = row % catalogue::SPECIALS.size();
  const catalogue::SpecialDef& def = catalogue::SPECIALS[i];
  const auto grow = [&](UpgradeFactor f) { return upgrade_growth(SlotKind::Special, i, f); };
  // Perk power raises the special's power in full and its duration by the square root, so 1.44
  // lengthens it by 1.2; the radius grows by upgrades alone.
  return GrownSpecial{
      def.kind, def.stats.power * grow(&catalogue::UpgradeMultipliers::damage) * special_power(),
      def.stats.radius * grow(&catalogue::UpgradeMultipliers::radius),
      def.stats.duration * grow(&catalogue::UpgradeMultipliers::duration) *
          std::sqrt(special_power())};
}

// Each row's grown numbers, worked out once: the checks ask for them per received event.
template <class Row, std::size_t N>
const Row& cached(std::size_t row, Row (*make)(std::size_t)) {
  // There is one table per Row and N, filled by whichever maker the first call passes; later
  // makers are ignored, so each such pair must keep to one maker. The table lives until the
  // program ends, which keeps the returned references valid.
  static const std::array<Row, N> table = [make] {
    std::array<Row, N> rows{};
    for (std::size_t i = 0; i < N; ++i) rows[i] = make(i);
    return rows;
  }();
  return table[row % N];
}

}  // namespace

// Every upgrade an item is offered, as if all were fitted at once: growth counts the factors
// above 1, shrink those below.
float upgrade_growth(SlotKind kind, std::size_t row, UpgradeFactor factor) {
  float growth = 1.0f;
  // A factor below 1 counts as 1, so an upgrade's drawback can't pull the bound under what a
  // player without it reaches: 1.2, 0.9 and 1.1 give 1.32.
  for (const catalogue::UpgradeDef* up : catalogue::upgrade_choices(kind, row))
    growth *= std::max(up->multipliers.*factor, 1.0f);
  return growth;
}

float upgrade_shrink(SlotKind kind, std::size_t row, UpgradeFactor factor) {
  float shrink = 1.0f;
  // The mirror case: 0.9, 1.25 and 0.8 give 0.72. An item with no upgrades keeps the neutral 1.
  for (const catalogue::UpgradeDef* up : catalogue::upgrade_choices(kind, row))
    shrink *= std::min(up->multipliers.*factor, 1.0f);
  return shrink;
}

// Every perk's factor above 1, base and pro versions together.
float perk_growth(PerkFactor factor) {
  float growth = 1.0f;
  for (const catalogue::PerkDef& perk : catalogue::PERKS) {
    // Each version is clamped by itself, so a perk with 1.1 and 1.2 contributes 1.32, and a
    // version that lowers the value cancels nothing.
    growth *= std::max(perk.base_effect.*factor, 1.0f);
    growth *= std::max(perk.pro_effect.*factor, 1.0f);
  }
  return growth;
}

float perk_shrink(PerkFactor factor) {
  float shrink = 1.0f;
  for (const catalogue::PerkDef& perk : catalogue::PERKS) {
    shrink *= std::min(perk.base_effect.*factor, 1.0f);
    shrink *= std::min(perk.pro_effect.*factor, 1.0f);
  }
  return shrink;
}

float fastest_ink_refill() {
  // Before any refill perk this is 36 * 1.3 = 46.8.
  static const float refill =
      SWIM_REFILL * perk_growth(&catalogue::PerkEffect::refill) * REFILL_BONUS;
  return refill;
}

const GrownPrimary& grown_primary(std::size_t row) {
  return cached<GrownPrimary, catalogue::PRIMARIES.size()>(row, make_primary);
}
const GrownSecondary& grown_secondary(std::size_t row) {
  return cached<GrownSecondary, catalogue::SECONDARIES.size()>(row, make_secondary);
}
const GrownSpecial& grown_special(std::size_t row) {
  return cached<GrownSpecial, catalogue::SPECIALS.size()>(row, make_special);
}

bool hitscan(HandlingKind h) { return h == HandlingKind::Charger || h == HandlingKind::Marksman; }
bool rolls(HandlingKind h) { return h == HandlingKind::Roller || h == HandlingKind::Brush; }
// Pellets and flung ink leave no trail.
bool trails(HandlingKind h) {
  // This is a list of exceptions: a handling not named here counts as leaving a trail.
  return !rolls(h) && h != HandlingKind::Shotgun && h != HandlingKind::Canopy;
}

// The secondaries that leave a device, and which.
std::optional<DeviceKind> device_of(SecondaryKind kind) {
  switch (kind) {
    case SecondaryKind::Mine:
      return DeviceKind::Mine;
    case SecondaryKind::Curler:
      return DeviceKind::Curler;
    case SecondaryKind::Hunter:
      return DeviceKind::HunterDrone;
    case SecondaryKind::Sprinkler:
      return DeviceKind::Sprinkler;
    case SecondaryKind::Smoke:
      return DeviceKind::SmokeCloud;
    case SecondaryKind::Mist:
      return DeviceKind::CausticMist;
    // Kinds such as Splash or Pistol end here, and so would a newly added kind until it gets its
    // own case.
    default:
      return std::nullopt;
  }
}

std::optional<DeviceKind> device_of(SpecialKind kind) {
  switch (kind) {
    case SpecialKind::Monsoon:
      return DeviceKind::RainCloud;
    case SpecialKind::Sentry:
      return DeviceKind::SentryTurret;
    case SpecialKind::Barrage:
      return DeviceKind::OrbitalStrike;
    case SpecialKind::Cataclysm:
      return DeviceKind::CataclysmCharge;
    default:
      return std::nullopt;
  }
}

// Being thrown is separate from leaving a device: Splash is thrown, yet device_of gives nothing
// for it. A new kind counts as thrown unless it is excluded here.
bool thrown(SecondaryKind kind) {
  return kind != SecondaryKind::Pistol && kind != SecondaryKind::Knife &&
         kind != SecondaryKind::Stim;
}

}  // namespace quillmere::net
