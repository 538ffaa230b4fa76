// The real program under a virtual display: it opens its window, reports an
// unknown argument and writes the screenshots the command line asks for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

TEST(Program, OpensItsWindowAndWritesTimedShots) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillmere-program-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string first = (dir / "first.png").string();
  const std::string second = (dir / "second.jpg").string();
  const std::string errors = (dir / "stderr.txt").string();

  std::vector<std::string> args = {QUILLMERE_EXE, "--shot",        first + "@0.3",
                                   "--shot",      second + "@0.3", "--no-such-option"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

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
  std::ifstream err(errors);
  std::stringstream text;
  text << err.rdbuf();
  EXPECT_NE(text.str().find("ignoring unknown argument: --no-such-option\n"), std::string::npos);
  EXPECT_NE(text.str().find("window 1280x720"), std::string::npos) << text.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
