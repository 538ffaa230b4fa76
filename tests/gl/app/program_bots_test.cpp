// The real program plays a short practice match in every mode, in a small window so five software
// renderers keep a usable frame rate side by side, with the local champion driven by a bot as
// well: every bot finds a route and the match end logs the bots' statistics. What the bots get
// done depends on the frame rate (a bot's step is capped at 0.05 s and the game step at 0.25 s
// while the clock runs on real time), so neither paint nor scores are asserted here: the
// headless bots-only matches hold those floors, and the bot-piloted program test checks paint.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "gl/app/program_run.hpp"
#include "support/game_environment.hpp"

namespace {

// The bots' route count from the BOTS line, when the match also logged its RESULT line.
std::optional<int> routes_of(const std::string& log) {
  const std::regex bots(R"(BOTS stuck=\d+ routes=(\d+) )");
  std::smatch b;
  if (!std::regex_search(log, b, bots) || log.find("RESULT hash=") == std::string::npos)
    return std::nullopt;
  return std::stoi(b[1]);
}

TEST(ProgramBots, EveryModePlaysWithBotsAndLogsTheirStatistics) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillmere-bots-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::array<std::string, 5> modes = {"paint", "knockout", "outposts", "hotspot", "harvest"};

  // All at once: the match clock runs on real time, so the runs overlap their 10 s.
  std::vector<std::vector<std::string>> runs;
  for (const std::string& mode : modes) {
    runs.push_back({"--practice", "--bot-pilot", "--bot-debug", "--mode", mode, "--duration", "10",
                    "--window", "320x180", "--auto-exit"});
  }
  const std::vector<gltest::ProgramOutcome> outcomes = gltest::run_programs_at_once(
      runs, dir, std::chrono::seconds(240),
      {"QUILLMERE_RENDER_QUALITY=low", quillmere::test::SINGLE_THREADED_SOFTWARE_GL});
  for (std::size_t i = 0; i < modes.size(); ++i) {
    SCOPED_TRACE(modes[i]);
    const gltest::ProgramOutcome& run = outcomes[i];
    EXPECT_EQ(run.status, 0) << run.log;
    const std::optional<int> routes = routes_of(run.log);
    if (!routes) {
      ADD_FAILURE() << "no BOTS or RESULT line: " << run.log;
      continue;
    }
    EXPECT_GE(*routes, 8) << "every bot found a route";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
