// A child program with its standard output read line by line, for tests that run the signalling
// server and room peers as processes of their own. The child is killed when the test process dies.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::test {

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args);
  ~ChildProcess();  // SIGKILL and reap, if still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Complete lines read so far without waiting; the partial last line stays buffered.
  std::vector<std::string> read_lines();
  // Waits up to `timeout` for the next line.
  std::optional<std::string> next_line(std::chrono::milliseconds timeout);
  int stdout_fd() const { return out_fd_; }

  void signal(int signal_number);
  // Exit status after waiting up to `timeout`; nothing when still running.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  bool reaped_ = false;
  std::string buffer_;
};

// The signalling server on a free loopback port, started with the test id base.
class SignalServerProcess {
 public:
  explicit SignalServerProcess(std::uint64_t id_base, std::vector<std::string> extra_args = {});
  const std::string& address() const { return address_; }  // "127.0.0.1:PORT"
  std::string room_url(const std::string& room) const { return "ws://" + address_ + "/" + room; }
  ChildProcess& process() { return process_; }

 private:
  ChildProcess process_;
  std::string address_;
};

}  // namespace quillmere::test
