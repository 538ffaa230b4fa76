// Three game programs on loopback with our signalling server on a free port, driven by bots:
// they join one room, one of them hosts, two matches play, and all three report the same
// results. Small windows: software GL at full size makes frames seconds long under the
// sanitizers, longer than the finish hold, and the last events of a match then miss a peer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/game_environment.hpp"

namespace {

using namespace std::chrono_literals;
using quillmere::test::ChildProcess;

constexpr std::uint64_t ID_BASE = 0x4300;
// Two 20 s matches with their countdowns and finish holds and the 20 s vote between them.
constexpr auto RUN_LIMIT = 170s;

// The log goes to standard error; the child's stdout pipe carries both.
std::unique_ptr<ChildProcess> start_peer(const std::string& signal) {
  return std::make_unique<ChildProcess>(
      "/bin/sh",
      std::vector<std::string>{"-c", "exec \"$0\" \"$@\" 2>&1", QUILLMERE_EXE, "--signal", signal,
                               "--room", "TEST", "--bot-pilot", "--auto-start", "3", "--duration",
                               "20", "--auto-exit", "--rematches", "1", "--window", "320x180"});
}

// The text after the time stamp and level.
std::string message_of(const std::string& line) {
  const std::size_t at = line.find("quillmere");
  return at == std::string::npos ? line : line.substr(at);
}

std::size_t count_with(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
    return l.find(text) != std::string::npos;
  }));
}

TEST(OnlineMatch, ThreePeersJoinPlayTwoMatchesAndAgreeOnTheResults) {
  // The server keeps its leak check: it starts before the games' environment is set.
  quillmere::test::SignalServerProcess server(ID_BASE);
  const std::string signal = "ws://" + server.address();
  quillmere::test::use_headless_game_environment();
  std::vector<std::unique_ptr<ChildProcess>> peers;
  for (int i = 0; i < 3; ++i) peers.push_back(start_peer(signal));

  std::vector<std::vector<std::string>> lines(peers.size());
  std::vector<std::optional<int>> status(peers.size());
  const auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
  while (std::chrono::steady_clock::now() < deadline &&
         std::any_of(status.begin(), status.end(), [](const auto& s) { return !s; })) {
    for (std::size_t i = 0; i < peers.size(); ++i) {
      for (std::string& line : peers[i]->read_lines()) lines[i].push_back(std::move(line));
      if (!status[i]) status[i] = peers[i]->wait(0ms);
    }
    std::this_thread::sleep_for(50ms);
  }
  for (std::size_t i = 0; i < peers.size(); ++i) {
    for (std::string& line : peers[i]->read_lines()) lines[i].push_back(std::move(line));
  }

  std::size_t hosts = 0;
  std::vector<std::vector<std::string>> results(peers.size());
  for (std::size_t i = 0; i < peers.size(); ++i) {
    SCOPED_TRACE("peer " + std::to_string(i));
    EXPECT_EQ(status[i], 0) << "did not end cleanly in time";
    EXPECT_EQ(count_with(lines[i], "joining ws://"), 1u);
    EXPECT_EQ(count_with(lines[i], "peer connected: "), 2u);
    EXPECT_EQ(count_with(lines[i], "match started with 3 champions"), 2u);
    const std::size_t hosted = count_with(lines[i], "HOSTING this match");
    EXPECT_TRUE(hosted == 0 || hosted == 2) << hosted;
    hosts += hosted == 2 ? 1 : 0;
    for (const std::string& line : lines[i]) {
      if (line.find("RESULT ") != std::string::npos) results[i].push_back(message_of(line));
    }
    EXPECT_EQ(results[i].size(), 2u);
    // Nothing an honest peer sends is refused.
    EXPECT_EQ(count_with(lines[i], "WARN  quillmere::net") + count_with(lines[i], "WARN  eng::net"),
              0u);
  }
  EXPECT_EQ(hosts, 1u);
  std::string logs;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    logs += "---- peer " + std::to_string(i) + "\n";
    for (const std::string& line : lines[i]) logs += line + "\n";
  }
  EXPECT_EQ(results[1], results[0]) << logs;
  EXPECT_EQ(results[2], results[0]) << logs;
}

}  // namespace
