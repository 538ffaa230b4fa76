// The real program with the local champion piloted by a bot: a practice match of bots alone
// leaves paint of both teams on the floor.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "gl/app/program_run.hpp"

namespace {

TEST(ProgramBotPilot, BotsAlonePaintForBothTeams) {
  const std::filesystem::path log_path =
      std::filesystem::temp_directory_path() /
      ("quillmere-bot-pilot-" + std::to_string(::getpid()) + ".log");
  const pid_t pid = gltest::start_program(
      {"--practice", "--bot-pilot", "--duration", "30", "--auto-exit", "--no-save"},
      log_path.string(), {"QUILLMERE_RENDER_QUALITY=low"});
  ASSERT_NE(pid, 0);
  // The clock runs on real time: 3 s countdown, 30 s of play, the finish hold.
  const std::optional<int> status =
      gltest::wait_for_exit(pid, std::chrono::steady_clock::now() + std::chrono::seconds(150));
  const std::string log = gltest::read_file(log_path.string());
  std::filesystem::remove(log_path);
  ASSERT_EQ(status, 0) << log;
  std::smatch result;
  ASSERT_TRUE(
      std::regex_search(log, result, std::regex(R"(RESULT .* team0=([0-9.]+)% team1=([0-9.]+)%)")))
      << log;
  EXPECT_GT(std::stof(result[1].str()), 0.0f) << result[0];
  EXPECT_GT(std::stof(result[2].str()), 0.0f) << result[0];
}

}  // namespace
