// Loadout slots and change locks, Reforge with its tokens, and the Reforge mark.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

ArmoryResult reforge(Profile& profile);
ArmoryResult spend_reforge_token(Profile& profile, std::string_view id);

// "Champion {n}", with the Reforge mark after a space once the player has Reforged.
std::string champion_display_name(std::uint8_t slot, std::uint32_t reforges);

}  // namespace quillmere::profile
