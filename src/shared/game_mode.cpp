// Mode names and lookups.
#include "shared/game_mode.hpp"

#include "eng/core/check.hpp"

namespace quillmere::modes {

std::optional<GameMode> parse_mode_name(std::string_view text) {
  for (std::size_t i = 0; i < MODES.size(); ++i) {
    // The row position is the enum value: "harvest" in row 4 parses to Harvest, so rows and
    // enumerators must keep the same order.
    if (MODES[i].name == text) return static_cast<GameMode>(i);
  }
  return std::nullopt;
}

const ModeInfo& mode_info(GameMode mode) {
  const auto index = static_cast<std::size_t>(mode);
  // A cast can put any byte in a GameMode, so the index is checked before the read.
  CHECK(index < MODES.size(), "game mode out of range");
  return MODES[index];
}

std::optional<GameMode> mode_from_byte(std::uint8_t byte) {
  if (byte >= MODE_COUNT) return std::nullopt;
  return static_cast<GameMode>(byte);
}

}  // namespace quillmere::modes
