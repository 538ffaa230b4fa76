// Player levels and points, and the refusals every profile operation shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Level 1..55: level L is reached at 800(L-1) + 60(L-1)(L-2) experience.
std::uint32_t level_for_xp(std::uint32_t xp);
std::uint32_t player_level(const Profile& profile);
// 6 x level - 4 earned, less what was spent; never below 0.
std::uint32_t player_points(const Profile& profile);

// Counters stop at the largest value instead of wrapping to 0.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b);

}  // namespace quillmere::profile
