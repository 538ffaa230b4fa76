// The real program plays a short practice match in every mode from the command line and ends by
// itself with the match's one result line.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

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
  std::vector<std::vector<std::string>> runs;
  for (const std::string& mode : modes) {
    runs.push_back({"--practice", "--mode", mode, "--duration", "5", "--auto-exit"});
  }
  const std::vector<gltest::ProgramOutcome> outcomes = gltest::run_programs_at_once(
      runs, dir, std::chrono::seconds(150), {"QUILLMERE_RENDER_QUALITY=low"});
  for (std::size_t i = 0; i < modes.size(); ++i) {
    SCOPED_TRACE(modes[i]);
    const gltest::ProgramOutcome& run = outcomes[i];
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(count_of(run.log, "quillmere: RESULT "), 1u) << run.log;
    EXPECT_NE(run.log.find(" mode=" + modes[i] + " score="), std::string::npos) << run.log;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
