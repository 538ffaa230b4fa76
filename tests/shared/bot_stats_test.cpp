// The bots' statistics line.
#include "shared/bot_stats.hpp"

#include <gtest/gtest.h>

namespace quillmere::bots {
namespace {

// Formats bot statistics and compares the whole line, so order, spacing and labels all count. The
// counters come first, then each mode's part of the summed mode time: 30 of 30 + 10 + 10 gives
// 60%. With no time at all the shares are 0%, not the result of a division by zero.
TEST(FormatBotStats, CountersThenWholePercentSharesOfModeTime) {
  struct Case {
    std::array<float, BOT_MODE_COUNT> mode_time;
    const char* shares;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, "work=0% evade=0% fight=0% retreat=0% refill=0% investigate=0%"},
      {{30, 10, 10, 0, 0, 0}, "work=60% evade=20% fight=20% retreat=0% refill=0% investigate=0%"},
      // 12.5 % and 87.5 %: halves go to the even neighbour.
      {{1, 7, 0, 0, 0, 0}, "work=12% evade=88% fight=0% retreat=0% refill=0% investigate=0%"},
      {{0, 0, 27.3f, 72.7f, 0, 0},
       "work=0% evade=0% fight=27% retreat=73% refill=0% investigate=0%"},
  };
  for (const Case& c : cases) {
    BotStats stats;
    stats.mode_time = c.mode_time;
    EXPECT_EQ(format_bot_stats(stats),
              std::string("stuck=0 routes=0 failed=0 climbs=0 ") + c.shares);
  }
  BotStats counted;
  counted.stuck = 3;
  counted.routes = 41;
  counted.failed = 2;
  counted.climbs = 7;
  // The divisor is at least 0.001, so 0.0005 / 0.001 gives 50%, where dividing by the sum itself
  // would give 100%.
  counted.mode_time[5] = 0.0005f;  // below the smallest divisor: a share of 50 %
  EXPECT_EQ(format_bot_stats(counted),
            "stuck=3 routes=41 failed=2 climbs=7 work=0% evade=0% fight=0% retreat=0% refill=0% "
            "investigate=50%");
}

}  // namespace
}  // namespace quillmere::bots
