// Practice match set-up: role shuffle and slot records.
#include "sim/practice_setup.hpp"

#include <cmath>
#include <utility>

#include "catalogue/bot_loadout.hpp"
#include "eng/core/check.hpp"
#include "profile/loadout_resolution.hpp"

namespace quillmere::sim {

// Builds the set-up of an offline match from the profile's active loadout. The loadout and length
// are settled first, then the roles are shuffled, then the slots are filled. The shuffle and the
// bot loadouts draw from the same GameRng in that order, so adding or moving a draw changes
// everything drawn after it.
float default_match_length(std::uint8_t mode) { return mode == 0 ? 180.0f : 300.0f; }

bool usable_match_length(float seconds) { return std::isfinite(seconds) && seconds > 0.0f; }

float match_length(std::optional<float> duration, std::uint8_t mode) {
  // An absent, zero, negative, NaN or infinite duration falls back to the default, so mode 0 then
  // gives 180.
  return duration && usable_match_length(*duration) ? *duration : default_match_length(mode);
}

std::vector<SlotRecord> build_practice_slots(std::uint8_t first, std::uint8_t last,
                                             const catalogue::LoadoutItems& local, GameRng& rng,
                                             const std::array<std::uint8_t, 8>& roles,
                                             std::uint32_t local_reforges) {
  // Equal bounds pass and give an empty list; the limit of 8 keeps roles[s] inside its array.
  CHECK(first <= last && last <= 8, "practice slots lie in 0..8");
  std::vector<SlotRecord> slots;
  slots.reserve(last - first);
  for (std::uint8_t s = first; s < last; ++s) {
    SlotRecord record;
    if (s == 0) {
      record.controller = Controller::local();
      record.primary = local.primary;
      record.secondary = local.secondary;
      record.special = local.special;
      record.reforges = local_reforges;
    } else {
      record.controller = Controller::bot();
      // Roles are looked up by slot number, not by position in the range, so a range of 4 to 8
      // reads roles[4] to roles[7].
      const catalogue::LoadoutItems bot = catalogue::pick_bot_loadout(rng, roles[s]);
      record.primary = bot.primary;
      record.secondary = bot.secondary;
      record.special = bot.special;
    }
    record.slot = s;
    // Even slots form team 0 and odd slots team 1: slot 5 is team 1, index 2.
    record.team = s % 2;
    record.team_index = s / 2;
    slots.push_back(record);
  }
  return slots;
}

MatchSetup shuffle_practice_slots(const catalogue::LoadoutItems& local,
                                  std::uint32_t local_reforges, float length, std::uint8_t mode,
                                  GameRng& rng) {
  std::array<std::uint8_t, 4> roles = PRACTICE_ROLES;
  // Swaps from the top down, each entry with one at or below it. It stops at 1 because index 0
  // could only swap with itself.
  for (std::size_t i = 3; i >= 1; --i) {
    const std::uint32_t r = rng.next();
    std::swap(roles[i], roles[r % (i + 1)]);
  }
  // Both teams get the same role at each index within the team.
  std::array<std::uint8_t, 8> slot_roles{};
  // Slots 2 and 3 both read roles[1].
  for (std::size_t s = 0; s < 8; ++s) slot_roles[s] = roles[s / 2];
  MatchSetup setup;
  setup.slots = build_practice_slots(0, 8, local, rng, slot_roles, local_reforges);
  setup.length = length;
  setup.online = false;
  setup.mode = mode;
  return setup;
}

MatchSetup practice_match_setup(const profile::Profile& profile, std::optional<float> duration,
                                std::uint8_t mode, GameRng& rng) {
  const catalogue::LoadoutItems local = profile::active_loadout_items(profile, profile.active);
  return shuffle_practice_slots(local, profile.reforges, match_length(duration, mode), mode, rng);
}

}  // namespace quillmere::sim
