// Loadout slots and change locks, Reforge with its tokens, and the Reforge mark.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "profile/profile.hpp"
#include "profile/progression.hpp"

namespace quillmere::profile {

// Levels from which the ready-made loadouts 0..3 may be changed, while no Reforge is done.
inline constexpr std::array<std::uint32_t, 4> LOADOUT_CHANGE_LEVELS{5, 10, 15, 20};
// Each of these levels opens one more loadout slot.
inline constexpr std::array<std::uint32_t, 4> LOADOUT_SLOT_LEVELS{25, 35, 45, 55};
inline constexpr std::uint32_t BASE_LOADOUT_SLOTS = 4;
inline constexpr std::uint32_t MAX_REFORGES = 10;
inline constexpr std::uint32_t REFORGE_LEVEL = 55;

// RequiresLevel while loadout 0..3 is still locked; empty when it may change.
ArmoryResult loadout_change_lock(const Profile& profile, std::size_t loadout);

std::uint32_t loadout_slot_count(const Profile& profile);
std::optional<std::uint32_t> next_slot_level(const Profile& profile);

// Puts an owned item into the loadout; the loadout index must be in the list.
ArmoryResult equip_loadout_item(Profile& profile, std::size_t loadout, catalogue::SlotKind kind,
                                std::size_t index);
// The perk goes to the position of its tier; toggling the perk that sits
// there empties the position, owned or not.
ArmoryResult toggle_loadout_perk(Profile& profile, std::size_t loadout,
                                 const catalogue::PerkDef& perk);
bool loadout_has_item(const Profile& profile, std::size_t loadout, catalogue::SlotKind kind,
                      std::size_t index);

ArmoryResult reforge(Profile& profile);
ArmoryResult spend_reforge_token(Profile& profile, std::string_view id);

struct LevelReward {
  std::uint32_t level = 0;
  std::string text;

  bool operator==(const LevelReward&) const = default;
};

// The nearest reward above the current level; on equal levels the first of:
// loadout changes, a new slot, items in table order, Reforge.
std::optional<LevelReward> next_level_reward(const Profile& profile);

// Shown beside a player's level or name: nothing before the first Reforge, a diamond per Reforge
// up to three, then the diamond, a multiplication sign and the count.
std::string reforge_mark(std::uint32_t reforges);

// "Champion {n}", with the Reforge mark after a space once the player has Reforged.
std::string champion_display_name(std::uint8_t slot, std::uint32_t reforges);

}  // namespace quillmere::profile
