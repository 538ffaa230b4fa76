// The set-up of a practice match: the local player in slot 0, bots in the
// other seven slots with loadouts drawn for their team roles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "profile/profile.hpp"
#include "shared/game_rng.hpp"
#include "shared/match_setup.hpp"

namespace quillmere::sim {

// Roles of the four positions within a team before the shuffle.
inline constexpr std::array<std::uint8_t, 4> PRACTICE_ROLES = {0, 1, 2, 2};

// Match length without "--duration": 180 s for Paint Control, 300 s otherwise.
float default_match_length(std::uint8_t mode);

// A length a match can be played for: a finite number of seconds above 0.
bool usable_match_length(float seconds);

// The length of a match started here: "--duration" when it is usable, else the mode's default.
float match_length(std::optional<float> duration, std::uint8_t mode);

// Slots [first, last) in order: slot 0 is the local player with its loadout,
// every other slot a bot with pick_bot_loadout for its role (three draws).
std::vector<SlotRecord> build_practice_slots(std::uint8_t first, std::uint8_t last,
                                             const catalogue::LoadoutItems& local, GameRng& rng,
                                             const std::array<std::uint8_t, 8>& roles,
                                             std::uint32_t local_reforges);

// Shuffles the roles (three draws), pairs them across the teams and builds
// all eight slots: 24 draws in all.
MatchSetup shuffle_practice_slots(const catalogue::LoadoutItems& local,
                                  std::uint32_t local_reforges, float length, std::uint8_t mode,
                                  GameRng& rng);

// The practice match "--practice" and the menu's "Practice vs Bots" start: the profile's active
// loadout and Reforge count, and match_length.
MatchSetup practice_match_setup(const profile::Profile& profile, std::optional<float> duration,
                                std::uint8_t mode, GameRng& rng);

}  // namespace quillmere::sim
