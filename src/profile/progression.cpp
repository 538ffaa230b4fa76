// Levels, points, mastery and the purchases they pay for.
#include "profile/progression.hpp"

#include <fmt/format.h>

#include <limits>

namespace quillmere::profile {

std::string armory_error_text(const ArmoryError& error) {
  switch (error.kind) {
    case ArmoryErrorKind::AlreadyOwned:
      return "Already owned";
    case ArmoryErrorKind::RequiresLevel:
      return fmt::format("Requires level {}", error.value);
    case ArmoryErrorKind::RequiresPoints:
      return fmt::format("Requires {} points", error.value);
    case ArmoryErrorKind::BuyThisFirst:
      return "Buy this first";
    case ArmoryErrorKind::AlreadyAtLimit:
      return "Already at the limit";
    case ArmoryErrorKind::NoReforgeTokens:
      return "No Reforge tokens left";
  }
  return "";
}

std::uint32_t level_for_xp(std::uint32_t xp) {
  std::uint32_t level = 1;
  for (std::uint64_t next = 2; next <= MAX_PLAYER_LEVEL; ++next) {
    const std::uint64_t threshold = 800 * (next - 1) + 60 * (next - 1) * (next - 2);
    if (xp < threshold) {
      break;
    }
    level = static_cast<std::uint32_t>(next);
  }
  return level;
}

std::uint32_t player_level(const Profile& profile) { return level_for_xp(profile.xp); }

std::uint32_t player_points(const Profile& profile) {
  const std::uint32_t earned = 6 * player_level(profile) - 4;
  return profile.spent >= earned ? 0 : earned - profile.spent;
}

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - a;
  return b > room ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

}  // namespace quillmere::profile
