// An item's numbers as large (or, where smaller means more, as small) as any player can make
// them: every upgrade the item is offered and every perk folded in at once. The bounds another
// peer's messages are judged by start from these, so whatever that peer's player fitted stays
// inside them.
#pragma once

#include <cstddef>
#include <optional>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "devices/device.hpp"

namespace quillmere::net {

// A primary's cooldown under the Overclock team effect.
inline constexpr float OVERCLOCK_INTERVAL = 0.78f;

using UpgradeFactor = float catalogue::UpgradeMultipliers::*;
using PerkFactor = float catalogue::PerkEffect::*;

// The product of the factor over every upgrade the item is offered, as if all were fitted at
// once: growth takes the factors above 1, shrink those below.
float upgrade_growth(catalogue::SlotKind kind, std::size_t row, UpgradeFactor factor);
float upgrade_shrink(catalogue::SlotKind kind, std::size_t row, UpgradeFactor factor);
// The same over every perk, base and pro versions together.
float perk_growth(PerkFactor factor);
float perk_shrink(PerkFactor factor);

struct GrownPrimary {
  catalogue::HandlingKind handling = catalogue::HandlingKind::Automatic;
  float damage = 0.0f, interval = 1.0f, paint = 0.0f, reach = 0.0f, speed = 0.0f;
  float blast = 0.0f;
  // Projectiles per use: pellets, arrows, flung blobs, a burst's rounds.
  float shots = 1.0f;
  float ink = 0.0f;  // per shot
};

struct GrownSecondary {
  catalogue::SecondaryKind kind = catalogue::SecondaryKind::Splash;
  float damage = 0.0f, radius = 0.0f, reuse = 1.0f, speed = 0.0f, fuse = 0.0f;
  float ink = 0.0f;
};

struct GrownSpecial {
  catalogue::SpecialKind kind = catalogue::SpecialKind::Shell;
  float power = 0.0f, radius = 0.0f, duration = 0.0f;
};

// Rows are reduced into their tables; each row is worked out once.
const GrownPrimary& grown_primary(std::size_t row);
const GrownSecondary& grown_secondary(std::size_t row);
const GrownSpecial& grown_special(std::size_t row);

// The fastest ink refill: swimming, with every refill perk and the timed perk bonus.
float fastest_ink_refill();

bool hitscan(catalogue::HandlingKind handling);
bool rolls(catalogue::HandlingKind handling);
// Pellets and flung ink leave no trail.
bool trails(catalogue::HandlingKind handling);
// Secondaries that fly as a grenade; pistols, knives and the stim do not.
bool thrown(catalogue::SecondaryKind kind);

// The device a secondary or a special leaves, if any.
std::optional<devices::DeviceKind> device_of(catalogue::SecondaryKind kind);
std::optional<devices::DeviceKind> device_of(catalogue::SpecialKind kind);

}  // namespace quillmere::net
