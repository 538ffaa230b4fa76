// Slot titles.
#include "armory/loadout_slots.hpp"

#include <fmt/format.h>

#include "eng/core/check.hpp"

namespace quillmere::armory {
namespace {

// Turns a perk tier or slot kind into its title. slot_kind_label hands a perk position to
// perk_tier_name, which stops the program above 2, while item kinds pass without a check.
constexpr std::array<std::string_view, 3> TIER_NAMES{"Tier I", "Tier II", "Tier III"};

}  // namespace

std::string_view perk_tier_name(std::uint32_t tier) {
  CHECK(tier < TIER_NAMES.size(), "perk tier out of range");
  return TIER_NAMES[tier];
}

std::string slot_kind_label(bool is_perk, std::uint8_t kind_or_position) {
  if (is_perk) {
    return fmt::format("PERK: {}", perk_tier_name(kind_or_position));
  }
  if (kind_or_position == 0) return "PRIMARY";
  if (kind_or_position == 1) return "SECONDARY";
  return "SPECIAL";
}

}  // namespace quillmere::armory
