// Player levels and points, and the refusals every profile operation shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "profile/profile.hpp"

namespace quillmere::profile {

inline constexpr std::uint32_t MAX_PLAYER_LEVEL = 55;

enum class ArmoryErrorKind : std::uint8_t {
  AlreadyOwned,
  RequiresLevel,   // value: the level needed
  RequiresPoints,  // value: the full price, not the shortfall
  BuyThisFirst,
  AlreadyAtLimit,
  NoReforgeTokens,
};

struct ArmoryError {
  ArmoryErrorKind kind = ArmoryErrorKind::AlreadyOwned;
  std::uint32_t value = 0;

  bool operator==(const ArmoryError&) const = default;
};

// Empty on success; a refusal leaves the profile unchanged.
using ArmoryResult = std::optional<ArmoryError>;

std::string armory_error_text(const ArmoryError& error);

// The experience at which level L is reached: 800(L-1) + 60(L-1)(L-2); 0 for level 1.
std::uint64_t xp_for_level(std::uint32_t level);
// Level 1..55: the highest level whose experience the total reaches.
std::uint32_t level_for_xp(std::uint32_t xp);
std::uint32_t player_level(const Profile& profile);
// 6 x level - 4 earned, less what was spent; never below 0.
std::uint32_t player_points(const Profile& profile);

// Counters stop at the largest value instead of wrapping to 0.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b);

// 1..30 for primaries, 1..15 for secondaries and specials.
std::uint32_t item_mastery_level(catalogue::SlotKind kind, std::uint32_t item_xp);
std::uint32_t item_mastery_top_level(catalogue::SlotKind kind);
// The part of the way from the mastery level reached to the next one; 1 at the top level.
float item_mastery_progress(catalogue::SlotKind kind, std::uint32_t item_xp);
// 2 x mastery level - 2, less what the item spent; never below 0.
std::uint32_t item_points(const Profile& profile, catalogue::SlotKind kind, std::size_t index);
// A copy of the item's record, or an empty one; reading never creates an entry.
ItemProgress item_progress(const Profile& profile, catalogue::SlotKind kind, std::size_t index);

// The profile's map of the kind: primaries, secondaries or specials.
ItemProgressMap& item_progress_map(Profile& profile, catalogue::SlotKind kind);
const ItemProgressMap& item_progress_map(const Profile& profile, catalogue::SlotKind kind);

// Free, bought, or unlocked for good; naming it in a loadout does not count.
bool owns_item(const Profile& profile, catalogue::SlotKind kind, std::size_t index);
bool owns_perk(const Profile& profile, const catalogue::PerkDef& perk);

// Purchases: the checks run in order, the first failure decides, and a
// refusal leaves the profile unchanged.
ArmoryResult buy_item(Profile& profile, catalogue::SlotKind kind, std::size_t index);
// The base version, or once that is owned the pro version, stored as "id+".
ArmoryResult buy_perk(Profile& profile, const catalogue::PerkDef& perk);
// `upgrade` is a row of upgrade_choices(kind, index); buying does not fit it.
ArmoryResult buy_item_upgrade(Profile& profile, catalogue::SlotKind kind, std::size_t index,
                              const catalogue::UpgradeDef& upgrade);
// Fits a bought upgrade in place of any fitted one of its type, or removes it when fitted.
ArmoryResult toggle_item_upgrade(Profile& profile, catalogue::SlotKind kind, std::size_t index,
                                 const catalogue::UpgradeDef& upgrade);

}  // namespace quillmere::profile
