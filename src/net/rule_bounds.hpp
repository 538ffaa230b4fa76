// The most the game's rules let one champion make, from the item catalogue with every upgrade an
// item is offered and every perk folded in at once. Another peer's events and records are judged
// against these: an honest peer never exceeds them, whatever its player fitted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/device.hpp"
#include "shared/sim_event.hpp"
#include "shared/slot_kind.hpp"

namespace quillmere::net {

// Catalogue rows of one loadout.
struct LoadoutRows {
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
};

// The largest damage one Hit of `source` carries from the item of that row (rows are reduced
// into their tables), before the victim's armour and modifiers. The secondary's includes the
// grenade a perk drops on a knock-out.
float largest_hit(catalogue::SlotKind source, std::size_t row);

// The largest paint splat of the item, centimetres as the emitters write them; at least the
// splats every champion makes whatever it carries (feet, spawn, knock-out, trails).
std::uint16_t largest_splat_cm(catalogue::SlotKind kind, std::size_t row);

// Paint a champion makes at most, as the sum of its splats' squared radii (cm^2): per second,
// and at once (one use of each item, a respawn and a knock-out). An item's share, the share of
// what every champion makes whatever it carries (its feet, its spawn, its knock-out), and the
// whole loadout's.
double item_paint_rate(catalogue::SlotKind kind, std::size_t row);
double item_paint_burst(catalogue::SlotKind kind, std::size_t row);
double common_paint_rate();
double common_paint_burst();
double paint_rate(const LoadoutRows& rows);
double paint_burst(const LoadoutRows& rows);

// Catalogue-wide: the longest status, the longest team effect and the most armour a special
// gives.
float largest_status_seconds(StatusKind status);
float largest_team_effect_seconds(TeamEffectKind effect);
float largest_armour();

// A barrier wall's longest life and length.
float largest_barrier_life();
float largest_barrier_length();

// A device of the kind: its longest life, widest radius and fastest start.
float largest_device_life(devices::DeviceKind kind);
float largest_device_radius(devices::DeviceKind kind);
float largest_device_speed(devices::DeviceKind kind);

// A thrown secondary's longest fuse and fastest throw.
float largest_fuse();
float largest_throw_speed();

// How far a shot, beam or throw can start from its champion's reach: the fastest shot and the
// longest beam (a lance, a marksman's reach, an orbital strike's fall).
float largest_shot_speed();
float largest_beam_length();

// How many barriers, devices and thrown objects one champion can have in the arena at once.
std::size_t live_barriers_per_champion();
std::size_t live_devices_per_champion();
std::size_t live_throws_per_champion();

// A thrown object is gone at most this long after its fuse: what it flies before it lands.
inline constexpr float THROW_FLIGHT_SECONDS = 4.0f;

}  // namespace quillmere::net
