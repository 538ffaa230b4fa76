// Where the hits and splats an item makes can land, how hard it hits a champion per second and
// how many of its shots can fly at once, as far, as hard and as many as any player can make
// them. Another peer's Hits and paint are held to how far from its champion they land, its
// damage to how fast its champion's items deal it.
#pragma once

#include <cstddef>
#include <limits>
#include <span>

#include "shared/slot_kind.hpp"

namespace quillmere::net {

// One kind of thing an item makes.
struct Landing {
  // The largest damage of one Hit, or the largest splat radius in centimetres as the emitters
  // write it.
  float most = 0.0f;
  // The farthest it lands from its champion's feet where the champion stood when it was used:
  // the victim's feet for a Hit, the splat's centre for paint. Metres.
  float carry = 0.0f;
  // How long after the use it can land, in seconds.
  float window = 0.0f;
};

// Further than any two points of the arena lie apart: the reach of a special set down at the
// aim point, or of a rocket that flies for seconds.
inline constexpr float ANYWHERE = std::numeric_limits<float>::infinity();

// What a body adds to a landing's carry: the muzzle stands off the feet, a hit box reaches up
// and out from them, and another peer's copy of a moving champion trails a little behind it.
inline constexpr float BODY_SLACK = 3.0f;

// The Hits of an item whose source is its kind, and the splats it paints.
std::span<const Landing> item_hits(catalogue::SlotKind kind, std::size_t row);
std::span<const Landing> item_splats(catalogue::SlotKind kind, std::size_t row);

// What every champion makes whatever it carries: the grenade a perk drops on its knock-out
// (a secondary's Hit), its feet's paint and the grenade's splat. The spawn splat and the
// knock-out splat are judged by where they stand, not by a carry.
std::span<const Landing> common_hits();
std::span<const Landing> common_splats();

// The farthest apart two points of the arena lie, in metres.
float arena_span();

// The fastest a champion moves, in metres per second, with every factor that speeds it.
float fastest_champion_speed();

// Damage on one champion from the item: per second at the fastest the item deals it, and at
// once (one use). The grenade of a knock-out is the common burst of the secondary.
double item_damage_rate(catalogue::SlotKind kind, std::size_t row);
double item_damage_burst(catalogue::SlotKind kind, std::size_t row);
double common_damage_burst();

// Shots with a model (Shot records) the item keeps in flight at once at its fastest.
std::size_t item_shots_in_flight(catalogue::SlotKind kind, std::size_t row);

}  // namespace quillmere::net
