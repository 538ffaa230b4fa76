// The five match modes with their command-line names, display names and rules lines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere::modes {

enum class GameMode : std::uint8_t {
  PaintControl = 0,
  Knockout = 1,
  Outposts = 2,
  Hotspot = 3,
  Harvest = 4
};

inline constexpr std::size_t MODE_COUNT = 5;

// Decoding a mode from a packet rejects values past the last.
constexpr std::uint64_t codec_enum_count(GameMode) { return MODE_COUNT; }

struct ModeInfo {
  // Command-line and log name.
  std::string_view name;
  std::string_view display_name;
  std::string_view rules;
};

// Indexed by the mode byte.
inline constexpr std::array<ModeInfo, MODE_COUNT> MODES{{
    {"paint", "Paint Control", "Most floor painted at the buzzer wins."},
    {"knockout", "Knockout", "First team to the KO limit wins."},
    {"outposts", "Outposts", "Capture three zones. Each one you hold scores."},
    {"hotspot", "Hotspot", "One zone that moves. Stand in it, unopposed, to score."},
    {"harvest", "Harvest", "KOs drop cores. Grab enemy cores to score, your own to deny."},
}};

// Exact, case-sensitive match of a command-line name; anything else is none.
std::optional<GameMode> parse_mode_name(std::string_view text);

const ModeInfo& mode_info(GameMode mode);

// A mode byte from a set-up or a packet; bytes past the table are none.
std::optional<GameMode> mode_from_byte(std::uint8_t byte);

}  // namespace quillmere::modes
