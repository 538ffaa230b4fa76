// The material of the death recap: the local champion's recent damage taken, and the recap built
// when it is knocked out (who, with what, from how far and where, and what hurt it).
#pragma once

#include <cstdint>
#include <span>

#include "catalogue/catalogue.hpp"
#include "events/applied_events.hpp"
#include "shared/death_recap.hpp"
#include "shared/match_setup.hpp"
#include "sim/champion.hpp"

namespace quillmere::deathcam {

// A record older than this at the time of a hit or a recap counts no more.
inline constexpr float RECAP_WINDOW_SECONDS = 10.0f;
// A killer that held its spot this long gets a line of its own.
inline constexpr float RECAP_HELD_SECONDS = 20.0f;

// Trims the log to the window, then appends the hit. `now` is the match clock's elapsed time.
void recent_damage(DeathRecap& recap, std::uint8_t attacker, catalogue::SlotKind kind, float amount,
                   float now);

// Replaces the recap for the knocked-out local champion and logs "RECAP killer=...". Damage
// dealt and the damage log start again from empty.
void recap_lines(DeathRecap& recap, const sim::Champion& victim, const sim::Champion& killer,
                 catalogue::SlotKind kind, float now, std::span<const std::uint32_t> loadouts,
                 const ChampionNames& names);

}  // namespace quillmere::deathcam
