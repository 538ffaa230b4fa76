// The real program under a virtual display: it opens its window, reports an
// unknown argument and writes the screenshots the command line asks for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "gl/app/program_run.hpp"

namespace {

TEST(Program, OpensItsWindowAndWritesTimedShots) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillmere-program-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string first = (dir / "first.png").string();
  const std::string second = (dir / "second.jpg").string();
  const std::string errors = (dir / "stderr.txt").string();

  const pid_t pid = gltest::start_program(
      {"--shot", first + "@0.3", "--shot", second + "@0.3", "--no-such-option"}, errors);
  ASSERT_NE(pid, 0);

  // The program runs until its window closes; stop it once both shots exist.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool both = false;
  while (std::chrono::steady_clock::now() < deadline && !both) {
    both = std::filesystem::exists(first) && std::filesystem::exists(second);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the last file finish
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);

  EXPECT_TRUE(both);
  EXPECT_GT(std::filesystem::file_size(first), 1000u);
  EXPECT_GT(std::filesystem::file_size(second), 1000u);
  const std::string text = gltest::read_file(errors);
  EXPECT_NE(text.find("ignoring unknown argument: --no-such-option\n"), std::string::npos);
  EXPECT_NE(text.find("window 1280x720"), std::string::npos) << text;
  std::filesystem::remove_all(dir);
}

}  // namespace
