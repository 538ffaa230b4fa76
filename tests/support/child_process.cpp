// fork/exec with a stdout pipe; the child asks to be killed with its parent.
#include "support/child_process.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace quillmere::test {

// Starts a program with its output on a pipe, hands that output out as lines, and ends the process
// with its owner. The parent's pipe end is non-blocking, so read_lines drains what is there into
// buffer_, and next_line adds polling up to a deadline. Once wait has reaped the child, reaped_
// keeps signal and the destructor from signalling a pid the system may have reused.
// SignalServerProcess builds on this and learns its address from the first line the server prints.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; the changed parent
    // pid reveals that case.
    if (getppid() != parent) _exit(127);
    // The duplicate does not carry the close-on-exec flag, so stdout survives execv.
    dup2(fds[1], STDOUT_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held this write end open, reading could never reach end of file.
  close(fds[1]);
  out_fd_ = fds[0];
  fcntl(out_fd_, F_SETFL, fcntl(out_fd_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(out_fd_);
}

std::vector<std::string> ChildProcess::read_lines() {
  char chunk[4096];
  for (;;) {
    ssize_t got = read(out_fd_, chunk, sizeof chunk);
    if (got <= 0) break;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = buffer_.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(buffer_.substr(start, end - start));
  }
  buffer_.erase(0, start);
  return lines;
}

std::optional<std::string> ChildProcess::next_line(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<std::string> pending;
  for (;;) {
    auto lines = read_lines();
    // With a, b and c read, c goes back first and then b before it, so buffer_ starts with b
    // again.
    if (!lines.empty()) {
      // Keep the rest for later calls.
      for (std::size_t i = lines.size(); i-- > 1;) buffer_.insert(0, lines[i] + "\n");
      return lines.front();
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{out_fd_, POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

void ChildProcess::signal(int signal_number) {
  if (!reaped_) kill(pid_, signal_number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (reaped_) return 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      // Death by a signal maps to 128 plus its number, so SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    usleep(5000);
  }
}

SignalServerProcess::SignalServerProcess(std::uint64_t id_base, std::vector<std::string> extra_args)
    : process_(QUILLMERE_SIGNAL_EXE, [&] {
        // Port 0 lets the system pick a free port, which the server then reports in its first
        // line.
        std::vector<std::string> args{"--listen", "127.0.0.1:0", "--id-base",
                                      fmt::format("{:x}", id_base)};
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        return args;
      }()) {
  auto line = process_.next_line(std::chrono::seconds(10));
  const std::string prefix = "listening on ";
  if (!line || !line->starts_with(prefix))
    throw std::runtime_error("signalling server did not start");
  address_ = line->substr(prefix.size());
}

}  // namespace quillmere::test
