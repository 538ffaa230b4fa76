// The real program plays a 30 s practice match in every mode, in a small window so five software
// renderers keep a playable frame rate side by side, with the local champion driven by a bot as
// well: the bots find routes, both teams paint, and the match end logs the bots'
// statistics. How much the bots score depends on the frame rate (a bot's step is capped at
// 0.05 s while the clock runs on real time), so scores are not asserted here: the headless
// bots-only matches hold those floors.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "gl/app/program_run.hpp"

namespace {

struct Result {
  int routes = 0;
  float team0 = 0.0f;
  float team1 = 0.0f;
};

// The bots' route count and both teams' floor shares, from the BOTS and RESULT lines.
std::optional<Result> result_of(const std::string& log) {
  const std::regex bots(R"(BOTS stuck=\d+ routes=(\d+) )");
  const std::regex result(R"(RESULT hash=[0-9a-f]+ team0=([0-9.]+)% team1=([0-9.]+)%)");
  std::smatch b;
  std::smatch r;
  if (!std::regex_search(log, b, bots) || !std::regex_search(log, r, result)) return std::nullopt;
  return Result{std::stoi(b[1]), std::stof(r[1]), std::stof(r[2])};
}

TEST(ProgramBots, EveryModePlaysWithBotsOnBothTeamsAndLogsTheirStatistics) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillmere-bots-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::array<std::string, 5> modes = {"paint", "knockout", "outposts", "hotspot", "harvest"};

  // All at once: the match clock runs on real time, so the runs overlap their 30 s.
  std::vector<std::vector<std::string>> runs;
  for (const std::string& mode : modes) {
    runs.push_back({"--practice", "--bot-pilot", "--bot-debug", "--mode", mode, "--duration", "30",
                    "--window", "320x180", "--auto-exit"});
  }
  const std::vector<gltest::ProgramOutcome> outcomes = gltest::run_programs_at_once(
      runs, dir, std::chrono::seconds(240), {"QUILLMERE_RENDER_QUALITY=low"});
  for (std::size_t i = 0; i < modes.size(); ++i) {
    SCOPED_TRACE(modes[i]);
    const gltest::ProgramOutcome& run = outcomes[i];
    EXPECT_EQ(run.status, 0) << run.log;
    const std::optional<Result> result = result_of(run.log);
    if (!result) {
      ADD_FAILURE() << "no BOTS or RESULT line: " << run.log;
      continue;
    }
    EXPECT_GT(result->team0, 0.0f) << "team 0 paints";
    EXPECT_GT(result->team1, 0.0f) << "team 1 paints";
    EXPECT_GE(result->routes, 8) << "every bot found a route";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
