// The player's persistent record: progress, purchases, saved loadouts and controls.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::profile {

// Stored as one byte; the file spells the enumerator names.
enum class BotDifficulty : std::uint8_t { Recruit = 0, Regular = 1, Veteran = 2, Elite = 3 };

struct Controls {
  float look = 1.0f;
  bool invert_y = false;
  bool aim_assist = true;
  BotDifficulty bot_difficulty = BotDifficulty::Regular;

  bool operator==(const Controls&) const = default;
};

// One catalogue item's progress since the last Reforge.
struct ItemProgress {
  std::uint32_t xp = 0;
  std::uint32_t spent = 0;
  std::vector<std::string> owned;
  std::vector<std::string> equipped;

  bool operator==(const ItemProgress&) const = default;
};

inline constexpr std::size_t PERK_POSITIONS = 3;

// Perk position t holds "" or the id of a perk of tier t.
using LoadoutPerks = std::array<std::string, PERK_POSITIONS>;

struct SavedLoadout {
  std::string name;
  std::string primary;
  std::string secondary;
  std::string special;
  LoadoutPerks perks;

  bool operator==(const SavedLoadout&) const = default;
};

inline constexpr std::size_t LOADOUT_COUNT = 10;

// Keyed by item id; std::string orders by unsigned bytes, which the file relies on.
using ItemProgressMap = std::map<std::string, ItemProgress>;

std::vector<SavedLoadout> default_loadouts();

// Field order is the order of the file's array form; see profile_file.hpp.
struct Profile {
  std::uint32_t version = 2;
  std::uint32_t xp = 0;
  std::uint32_t spent = 0;
  std::uint32_t matches = 0;
  std::uint32_t wins = 0;
  std::uint32_t kos = 0;
  std::vector<std::string> unlocked;
  std::vector<std::string> perks_owned;
  ItemProgressMap primaries;
  ItemProgressMap secondaries;
  ItemProgressMap specials;
  std::vector<SavedLoadout> loadouts = default_loadouts();
  // Not bounded by the list: readers clamp it to the last loadout.
  std::uint64_t active = 0;
  std::uint32_t reforges = 0;
  std::uint32_t tokens = 0;
  std::vector<std::string> permanent;
  // Legacy one-loadout fields: only the reader fills them and the loader
  // moves them into loadout 0, so they are empty everywhere else.
  std::optional<std::string> primary;
  std::optional<std::string> secondary;
  std::optional<std::string> special;
  std::optional<LoadoutPerks> perks;
  Controls controls;

  bool operator==(const Profile&) const = default;
};

Profile default_profile();

SavedLoadout make_saved_loadout(std::string_view name, std::string_view primary,
                                std::string_view secondary, std::string_view special,
                                const std::array<std::string_view, PERK_POSITIONS>& perks);

}  // namespace quillmere::profile
