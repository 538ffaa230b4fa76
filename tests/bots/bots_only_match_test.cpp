// Bots-only matches in every mode, headless at fixed 1/60 s steps: the bots play the mode's
// objective, nobody gets stuck or leaves the arena, routes rarely fail, and a seed replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/bot_match.hpp"

namespace quillmere::testing {
namespace {

constexpr float MATCH_SECONDS = 75.0f;
constexpr int FRAME_LIMIT = static_cast<int>((MATCH_SECONDS + 10.0f) * 60.0f);
constexpr std::uint32_t SEEDS[] = {RUNNER_SEED, 0x00C0FFEEu};

// Regression floors, set from the first green runs (75 s, both seeds): at most 3.3 % of routes
// failed, at most 0.1 stuck escapes per bot-minute, at least 497 cells of one team's paint on one
// half, 3 zone captures, 31 cores taken, 9 knock-outs of one team and 9 points of one team's
// score. The floors leave room for the bots' tuning to move.
constexpr float MAX_FAILED_ROUTE_SHARE = 0.10f;
constexpr float MAX_STUCK_PER_BOT_MINUTE = 0.5f;
constexpr std::uint32_t MIN_PAINT_PER_HALF = 150;
constexpr std::uint32_t MIN_CAPTURES = 2;
constexpr std::size_t MIN_CORES_TAKEN = 10;
constexpr std::uint32_t MIN_KNOCKOUTS = 3;
constexpr float MIN_SCORE = 3.0f;

struct ModeCase {
  const char* name;
  modes::GameMode mode;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class BotsOnlyMatch : public ::testing::TestWithParam<std::tuple<ModeCase, std::uint32_t>> {};

TEST_P(BotsOnlyMatch, PlaysTheObjectiveWithoutStuckOrEscapedBots) {
  const auto [c, seed] = GetParam();
  BotMatch match(c.mode, MATCH_SECONDS, seed);
  ASSERT_TRUE(match.play(FRAME_LIMIT));
  const BotWatch& watch = match.watch();
  EXPECT_LE(watch.longest_stay, WATCH_SECONDS)
      << "slot " << int(watch.longest_slot) << " stayed at (" << watch.longest_point.x << ", "
      << watch.longest_point.y << ", " << watch.longest_point.z << ")";
  EXPECT_EQ(watch.outside, 0u) << "first at (" << watch.first_outside.x << ", "
                               << watch.first_outside.y << ", " << watch.first_outside.z << ")";

  const bots::BotStats& stats = match.stats();
  ASSERT_GT(stats.routes, 0u);
  EXPECT_LT(static_cast<float>(stats.failed), MAX_FAILED_ROUTE_SHARE * stats.routes)
      << stats.failed << " of " << stats.routes << " routes failed";
  const float bot_minutes = 8.0f * watch.played / 60.0f;
  EXPECT_LT(static_cast<float>(stats.stuck), MAX_STUCK_PER_BOT_MINUTE * bot_minutes)
      << stats.stuck << " stuck escapes in " << bot_minutes << " bot-minutes";

  const modes::ModeState& mode = match.mode();
  switch (c.mode) {
    case modes::GameMode::PaintControl: {
      const auto paint = match.paint_by_half();
      for (int team = 0; team < 2; ++team) {
        EXPECT_GE(paint[team][0], MIN_PAINT_PER_HALF) << "team " << team << " on the west half";
        EXPECT_GE(paint[team][1], MIN_PAINT_PER_HALF) << "team " << team << " on the east half";
      }
      break;
    }
    case modes::GameMode::Knockout: {
      EXPECT_GE(watch.knockouts[0], MIN_KNOCKOUTS);
      EXPECT_GE(watch.knockouts[1], MIN_KNOCKOUTS);
      EXPECT_EQ(mode.scores[0], static_cast<float>(watch.knockouts[0])) << "a knock-out scores";
      break;
    }
    case modes::GameMode::Outposts:
    case modes::GameMode::Hotspot:
      EXPECT_GE(watch.captures[0] + watch.captures[1], MIN_CAPTURES) << "zone owner changes";
      EXPECT_GE(std::max(mode.scores[0], mode.scores[1]), MIN_SCORE);
      break;
    case modes::GameMode::Harvest:
      EXPECT_GE(watch.cores_taken.size(), MIN_CORES_TAKEN) << "cores picked up";
      EXPECT_GE(std::max(mode.scores[0], mode.scores[1]), MIN_SCORE);
      break;
  }
}

const ModeCase MODES[] = {
    {"paint", modes::GameMode::PaintControl}, {"knockout", modes::GameMode::Knockout},
    {"outposts", modes::GameMode::Outposts},  {"hotspot", modes::GameMode::Hotspot},
    {"harvest", modes::GameMode::Harvest},
};

INSTANTIATE_TEST_SUITE_P(EveryMode, BotsOnlyMatch,
                         ::testing::Combine(::testing::ValuesIn(MODES), ::testing::ValuesIn(SEEDS)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_seed" +
                                  std::to_string(std::get<1>(info.param) & 0xFFFFu);
                         });

TEST(BotsOnlyMatchReplay, TheSameSeedGivesTheSameResultLine) {
  std::vector<std::string> results;
  for (int run = 0; run < 2; ++run) {
    BotMatch match(modes::GameMode::Outposts, 30.0f);
    ASSERT_TRUE(match.play(static_cast<int>(40.0f * 60.0f)));
    const std::vector<std::string> lines = match.suite().log_lines("RESULT");
    ASSERT_EQ(lines.size(), 1u);
    results.push_back(lines[0]);
  }
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace quillmere::testing
