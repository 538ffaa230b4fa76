// The six slots of a loadout as the Armory opens them, and their titles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::armory {

struct LoadoutSlot {
  bool is_perk = false;
  std::uint8_t kind_or_position = 0;  // SlotKind, or the perk position
};

// By slot number: primary, secondary, special, then the three perk positions.
inline constexpr std::array<LoadoutSlot, 6> LOADOUT_SLOTS{{
    {false, 0},
    {false, 1},
    {false, 2},
    {true, 0},
    {true, 1},
    {true, 2},
}};

// "Tier I", "Tier II" or "Tier III" for perk tier (and position) 0, 1 or 2.
std::string_view perk_tier_name(std::uint32_t tier);

// "PRIMARY", "SECONDARY", "SPECIAL" (any other item kind), or "PERK: Tier I" to "Tier III".
std::string slot_kind_label(bool is_perk, std::uint8_t kind_or_position);

}  // namespace quillmere::armory
