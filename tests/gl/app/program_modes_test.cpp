// The real program plays a short practice match in every mode from the command line and ends by
// itself with the match's one result line.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "gl/app/program_run.hpp"

namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ProgramModes, EveryModePlaysAPracticeMatchToOneResultLine) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillmere-modes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::array<std::string, 5> modes = {"paint", "knockout", "outposts", "hotspot", "harvest"};

  // All at once: the match clock runs on real time, so each run lasts about its five seconds
  // however slowly the software renderer draws.
  std::array<pid_t, modes.size()> pids{};
  for (std::size_t i = 0; i < modes.size(); ++i) {
    pids[i] = gltest::start_program(
        {"--practice", "--mode", modes[i], "--duration", "5", "--auto-exit"},
        (dir / (modes[i] + ".log")).string(), {"QUILLMERE_RENDER_QUALITY=low"});
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  for (std::size_t i = 0; i < modes.size(); ++i) {
    SCOPED_TRACE(modes[i]);
    if (pids[i] == 0) {
      ADD_FAILURE() << "not started";
      continue;
    }
    const std::optional<int> status = gltest::wait_for_exit(pids[i], limit);
    const std::string log = gltest::read_file((dir / (modes[i] + ".log")).string());
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(count_of(log, "quillmere: RESULT "), 1u) << log;
    EXPECT_NE(log.find(" mode=" + modes[i] + " score="), std::string::npos) << log;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
