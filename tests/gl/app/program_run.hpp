// Starting the real program from a test: its standard error (the log) goes to a file, and the
// caller waits for it or stops it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gltest {

// The program with `args` after its path, started with this process's environment plus `extra_env`
// ("NAME=value" items); 0 when it could not be started.
inline pid_t start_program(const std::vector<std::string>& args, const std::string& stderr_path,
                           const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> owned = {QUILLMERE_EXE};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_owned = extra_env;
  std::vector<char*> envp;
  for (std::string& e : env_owned) envp.push_back(e.data());
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : 0;
}

// The exit status of a program that ends by itself within `limit`; none (and the program
// killed) when it is still running then.
inline std::optional<int> wait_for_exit(pid_t pid, std::chrono::steady_clock::time_point limit) {
  while (std::chrono::steady_clock::now() < limit) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

inline std::string read_file(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct ProgramOutcome {
  // None when it could not be started or was still running at the limit (it was killed then).
  std::optional<int> status;
  std::string log;
};

// One program per argument list, all started at once (each logging to `dir`/<i>.log) and waited
// for until `limit` from now; the outcomes in the order of the lists.
inline std::vector<ProgramOutcome> run_programs_at_once(
    const std::vector<std::vector<std::string>>& runs, const std::filesystem::path& dir,
    std::chrono::seconds limit, const std::vector<std::string>& extra_env = {}) {
  std::vector<pid_t> pids;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    pids.push_back(
        start_program(runs[i], (dir / (std::to_string(i) + ".log")).string(), extra_env));
  }
  const auto until = std::chrono::steady_clock::now() + limit;
  std::vector<ProgramOutcome> outcomes(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (pids[i] == 0) continue;
    outcomes[i].status = wait_for_exit(pids[i], until);
    outcomes[i].log = read_file((dir / (std::to_string(i) + ".log")).string());
  }
  return outcomes;
}

}  // namespace gltest
