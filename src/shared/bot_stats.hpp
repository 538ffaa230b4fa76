// The bots' statistics of one match: written by the bots, read by the match end for its
// "--bot-debug" line, so it sits on the shared floor between them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::bots {

// What a bot is doing; its brain holds one, the statistics count time per mode.
enum class BotMode : std::uint8_t {
  Work = 0,
  Evade = 1,
  Fight = 2,
  Retreat = 3,
  Refill = 4,
  Investigate = 5,
};

inline constexpr std::size_t BOT_MODE_COUNT = 6;

// Indexed by BotMode.
inline constexpr std::array<std::string_view, BOT_MODE_COUNT> BOT_MODE_LABELS{
    "work", "evade", "fight", "retreat", "refill", "investigate"};

struct BotStats {
  // Seconds all bots together spent in each mode, indexed by BotMode.
  std::array<float, BOT_MODE_COUNT> mode_time{};
  // Stuck escapes, route searches run, searches that found no route, climb waypoints passed.
  std::uint32_t stuck = 0;
  std::uint32_t routes = 0;
  std::uint32_t failed = 0;
  std::uint32_t climbs = 0;

  bool operator==(const BotStats&) const = default;
};

// "stuck=.. routes=.. failed=.. climbs=.. work=..% ..." with each mode's whole-percent share of
// the total time (halves to even); no time at all gives 0 % everywhere.
std::string format_bot_stats(const BotStats& stats);

}  // namespace quillmere::bots
