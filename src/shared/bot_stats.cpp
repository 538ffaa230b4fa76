// The bots' statistics line.
#include "shared/bot_stats.hpp"

#include <cmath>

namespace quillmere::bots {

namespace {

// Below this total the shares would divide by almost nothing.
inline constexpr float MIN_TOTAL_SECONDS = 0.001f;

}  // namespace

std::string format_bot_stats(const BotStats& stats) {
  float total = 0.0f;
  for (const float seconds : stats.mode_time) total += seconds;
  const float divisor = total > MIN_TOTAL_SECONDS ? total : MIN_TOTAL_SECONDS;
  std::string text =
      "stuck=" + std::to_string(stats.stuck) + " routes=" + std::to_string(stats.routes) +
      " failed=" + std::to_string(stats.failed) + " climbs=" + std::to_string(stats.climbs);
  for (std::size_t mode = 0; mode < BOT_MODE_COUNT; ++mode) {
    const float share = stats.mode_time[mode] / divisor * 100.0f;
    // The default rounding mode takes an exact half to the even neighbour.
    const long whole = std::lrint(share);
    text += " ";
    text += BOT_MODE_LABELS[mode];
    text += "=" + std::to_string(whole) + "%";
  }
  return text;
}

}  // namespace quillmere::bots
