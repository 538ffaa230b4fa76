// The default profile and the ten ready-made loadouts.
#include "profile/profile.hpp"

#include <fmt/format.h>

namespace quillmere::profile {
namespace {

// Builds the loadouts a new profile starts with: the named ones from a constant table, then custom
// ones numbered by position until the list holds LOADOUT_COUNT entries. The table holds views of
// string literals, and make_saved_loadout copies them into owning strings, so a profile can change
// its loadouts without touching the table. Profile calls default_loadouts from its member
// initialiser, so even a plain Profile{} has the full list.
struct ReadyLoadout {
  std::string_view name;
  std::string_view primary;
  std::string_view secondary;
  std::string_view special;
  std::array<std::string_view, PERK_POSITIONS> perks;
};

// Perks stand in tier order, because perk position t takes a perk of tier t.
constexpr std::array<ReadyLoadout, 4> READY_LOADOUTS{{
    {"Vanguard", "spitfire", "splash", "shell", {"featherweight", "deep_tank", "blast_liner"}},
    {"Skirmisher", "wasp", "limpet", "recon", {"eel_oil", "quick_refill", "quick_mend"}},
    {"Longwatch", "longshot", "stim", "frenzy", {"hushed", "sub_saver", "quick_mend"}},
    {"Breaker",
     "broadside",
     "pocket_burner",
     "shell",
     {"featherweight", "quick_refill", "blast_liner"}},
}};

// The custom loadouts start from the free items with no perks.
constexpr ReadyLoadout CUSTOM_LOADOUT{"", "spitfire", "splash", "shell", {"", "", ""}};

}  // namespace

SavedLoadout make_saved_loadout(std::string_view name, std::string_view primary,
                                std::string_view secondary, std::string_view special,
                                const std::array<std::string_view, PERK_POSITIONS>& perks) {
  // The perks are copied one by one, so a larger PERK_POSITIONS would leave the added positions
  // empty here.
  return SavedLoadout{
      .name = std::string(name),
      .primary = std::string(primary),
      .secondary = std::string(secondary),
      .special = std::string(special),
      .perks = {std::string(perks[0]), std::string(perks[1]), std::string(perks[2])},
  };
}

std::vector<SavedLoadout> default_loadouts() {
  std::vector<SavedLoadout> loadouts;
  loadouts.reserve(LOADOUT_COUNT);
  for (const ReadyLoadout& ready : READY_LOADOUTS) {
    loadouts.push_back(
        make_saved_loadout(ready.name, ready.primary, ready.secondary, ready.special, ready.perks));
  }
  // Custom names come from the position so "Custom 10" needs no table row.
  for (std::size_t position = READY_LOADOUTS.size(); position < LOADOUT_COUNT; ++position) {
    // Positions count from 0 and names from 1: the first custom loadout sits at position 4 and is
    // called "Custom 5".
    const std::string name = fmt::format("Custom {}", position + 1);
    loadouts.push_back(make_saved_loadout(name, CUSTOM_LOADOUT.primary, CUSTOM_LOADOUT.secondary,
                                          CUSTOM_LOADOUT.special, CUSTOM_LOADOUT.perks));
  }
  return loadouts;
}

Profile default_profile() { return Profile{}; }

}  // namespace quillmere::profile
