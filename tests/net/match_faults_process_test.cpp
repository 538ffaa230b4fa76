// Online matches that lose a peer or the signalling server: real game processes in one room of
// our own signalling server on loopback. The survivors agree on who drives each lost slot, and
// every match still ends with one result line per surviving peer.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/game_environment.hpp"

namespace quillmere::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int PEERS = 3;
// Start-up, the room's links and the countdown come before play; the tests act a few seconds in.
constexpr auto IN_MATCH_LIMIT = 60s;
constexpr auto PLAYING_WAIT = 5s;
// The largest time a match still needs to end after a fault: its length plus the grace and hold.
constexpr auto END_LIMIT = 40s;
// From a peer's death to its slots moving. A sanitizer build's games run several times slower,
// which shows in how soon they notice.
#if defined(__SANITIZE_ADDRESS__)
constexpr double SLOT_MOVE_LIMIT_S = 3.0;
#else
constexpr double SLOT_MOVE_LIMIT_S = 1.0;
#endif

struct LogLine {
  Clock::time_point at;
  std::string text;
};

struct Peer {
  std::unique_ptr<test::ChildProcess> process;
  std::vector<LogLine> log;
  bool gone = false;

  std::size_t count(const std::string& part) const {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const LogLine& l) {
      return l.text.find(part) != std::string::npos;
    }));
  }
  std::optional<Clock::time_point> first(const std::string& part) const {
    for (const LogLine& l : log) {
      if (l.text.find(part) != std::string::npos) return l.at;
    }
    return std::nullopt;
  }
  std::string text() const {
    std::string all;
    for (const LogLine& l : log) all += l.text + "\n";
    return all;
  }
};

// A signalling server and PEERS game processes that start one match together, their log lines
// collected with the time the test read them.
class FaultRoom : public ::testing::Test {
 protected:
  void start(const std::string& room, int duration_s) {
    test::use_headless_game_environment();
    server_ = std::make_unique<test::SignalServerProcess>(0x51);
    // The log goes to standard error: the shell hands it to the output pipe.
    const std::vector<std::string> args = {"-c",
                                           "exec \"$0\" \"$@\" 2>&1",
                                           QUILLMERE_EXE,
                                           "--room",
                                           room,
                                           "--signal",
                                           "ws://" + server_->address(),
                                           "--auto-start",
                                           std::to_string(PEERS),
                                           "--duration",
                                           std::to_string(duration_s),
                                           "--auto-exit",
                                           "--bot-pilot",
                                           "--window",
                                           "320x180"};
    for (int i = 0; i < PEERS; ++i) {
      Peer peer;
      peer.process = std::make_unique<test::ChildProcess>("/bin/sh", args);
      peers_.push_back(std::move(peer));
    }
    ASSERT_TRUE(wait_for(
        [&] {
          return std::all_of(peers_.begin(), peers_.end(),
                             [](const Peer& p) { return p.count("match started with") > 0; });
        },
        IN_MATCH_LIMIT))
        << logs();
    pump_for(PLAYING_WAIT);
  }

  void pump() {
    const Clock::time_point now = Clock::now();
    for (Peer& peer : peers_) {
      for (std::string& line : peer.process->read_lines()) {
        peer.log.push_back({now, std::move(line)});
      }
    }
  }

  template <class Done>
  bool wait_for(Done done, Clock::duration limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
      pump();
      if (done()) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(10ms);
    }
  }

  void pump_for(Clock::duration span) {
    wait_for([] { return false; }, span);
  }

  // The peer that hosts the match: its slot is 0, as the roster goes by peer id.
  std::size_t host() const {
    for (std::size_t i = 0; i < peers_.size(); ++i) {
      if (peers_[i].count("HOSTING this match") > 0) return i;
    }
    ADD_FAILURE() << "nobody hosts";
    return 0;
  }

  // Every peer still running ends by itself with status 0 and exactly one result line.
  void expect_every_survivor_finishes() {
    const Clock::time_point end = Clock::now() + END_LIMIT;
    for (std::size_t i = 0; i < peers_.size(); ++i) {
      Peer& peer = peers_[i];
      if (peer.gone) continue;
      std::optional<int> status;
      wait_for([&] { return (status = peer.process->wait(0ms)).has_value(); },
               std::max<Clock::duration>(end - Clock::now(), 0s));
      pump();
      EXPECT_EQ(status, 0) << "peer " << i << "\n" << peer.text();
      EXPECT_EQ(peer.count("quillmere: RESULT "), 1u) << "peer " << i << "\n" << peer.text();
    }
  }

  std::string logs() const {
    std::string all;
    for (std::size_t i = 0; i < peers_.size(); ++i) {
      all += "---- peer " + std::to_string(i) + "\n" + peers_[i].text();
    }
    return all;
  }

  // Freezes one peer past the silence limit, wakes it and checks how the room settles.
  void expect_stall_settles(std::size_t stalled, const std::string& slot_prefix);

  std::unique_ptr<test::SignalServerProcess> server_;
  std::vector<Peer> peers_;
};

// As the game's log lines print it, to read a failure's log against.
std::string wall_clock_text() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&seconds));
  return fmt::format("{}.{:03}", text, ms.count());
}

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

TEST_F(FaultRoom, AKilledHostsSlotGoesToTheNextSmallestIdWithinASecond) {
  start("KILLHOST", 12);
  const std::size_t host_index = host();
  peers_[host_index].process->signal(SIGKILL);
  peers_[host_index].gone = true;
  const Clock::time_point killed = Clock::now();
  const std::string killed_at = wall_clock_text();

  const std::string ours = "slot 0 now owned by this peer";
  const std::string theirs = "slot 0 now owned by another peer";
  ASSERT_TRUE(wait_for(
      [&] {
        std::size_t seen = 0;
        for (const Peer& p : peers_) seen += p.gone ? 0 : p.count(ours) + p.count(theirs);
        return seen == 2;
      },
      5s))
      << logs();
  // One survivor took the host's slot as its bot, the other follows that one.
  std::size_t takers = 0;
  for (std::size_t i = 0; i < peers_.size(); ++i) {
    const Peer& p = peers_[i];
    if (p.gone) continue;
    takers += p.count(ours);
    const Clock::time_point moved = *(p.first(ours) ? p.first(ours) : p.first(theirs));
    EXPECT_LT(seconds_between(killed, moved), SLOT_MOVE_LIMIT_S)
        << "killed at " << killed_at << "\n"
        << logs();
    RecordProperty("slot_move_seconds_peer" + std::to_string(i),
                   std::to_string(seconds_between(killed, moved)));
  }
  EXPECT_EQ(takers, 1u) << logs();
  expect_every_survivor_finishes();
}

TEST_F(FaultRoom, AStoppedPeersSlotIsTakenOverAndTheOthersFinish) {
  start("STOPPED", 16);
  const std::size_t host_index = host();
  const std::size_t stopped = (host_index + 1) % peers_.size();
  peers_[stopped].process->signal(SIGSTOP);
  peers_[stopped].gone = true;

  // A frozen peer keeps its connections open: the others notice the silence on the data path.
  ASSERT_TRUE(
      wait_for([&] { return peers_[host_index].count("now owned by this peer") == 1; }, 15s))
      << logs();
  for (std::size_t i = 0; i < peers_.size(); ++i) {
    if (i == host_index || i == stopped) continue;
    EXPECT_TRUE(wait_for([&] { return peers_[i].count("now owned by another peer") == 1; }, 5s))
        << logs();
  }
  expect_every_survivor_finishes();
  peers_[stopped].process->signal(SIGKILL);
}

// Past the links' silence limit, so every other peer drops the frozen one.
constexpr auto STALL = 6s;

// The text after the time and level of a log line.
std::string message_of(const std::string& line) {
  const std::size_t at = line.find("RESULT ");
  return at == std::string::npos ? line : line.substr(at);
}

// One peer frozen for STALL and then woken; its one slot carries `slot_prefix` when known. The
// others drop it within a second of each other and agree on who drives its slot; it wakes to find
// it lost the room and says so, and the others end with one result.
void FaultRoom::expect_stall_settles(std::size_t stalled, const std::string& slot_prefix) {
  std::vector<Peer>& peers = peers_;
  peers[stalled].process->signal(SIGSTOP);
  const std::string stopped_at = wall_clock_text();
  pump_for(STALL);
  peers[stalled].process->signal(SIGCONT);
  const std::string ours = slot_prefix + "now owned by this peer";
  const std::string theirs = slot_prefix + "now owned by another peer";
  ASSERT_TRUE(wait_for(
      [&] {
        std::size_t moved = 0;
        for (std::size_t i = 0; i < peers.size(); ++i)
          if (i != stalled) moved += peers[i].count(ours) + peers[i].count(theirs);
        return moved == peers.size() - 1 && peers[stalled].count("lost the room") > 0;
      },
      10s))
      << "stopped at " << stopped_at << "\n"
      << logs();
  std::optional<Clock::time_point> first;
  std::optional<Clock::time_point> last;
  std::size_t takers = 0;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    if (i == stalled) continue;
    takers += peers[i].count(ours);
    EXPECT_EQ(peers[i].count(ours) + peers[i].count(theirs), 1u) << logs();
    const Clock::time_point moved =
        *(peers[i].first(ours) ? peers[i].first(ours) : peers[i].first(theirs));
    first = std::min(first.value_or(moved), moved);
    last = std::max(last.value_or(moved), moved);
  }
  EXPECT_EQ(takers, 1u) << logs();
  EXPECT_LT(seconds_between(*first, *last), SLOT_MOVE_LIMIT_S)
      << "stopped at " << stopped_at << "\n"
      << logs();
  expect_every_survivor_finishes();
  std::optional<std::string> result;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    if (i == stalled) continue;
    for (const LogLine& l : peers[i].log) {
      if (l.text.find("quillmere: RESULT ") == std::string::npos) continue;
      if (!result) result = message_of(l.text);
      EXPECT_EQ(message_of(l.text), *result) << "peer " << i << "\n" << logs();
    }
  }
}

TEST_F(FaultRoom, AFrozenMemberIsDroppedByAllAndWakesToFindItLostTheRoom) {
  start("FROZEN", 24);
  expect_stall_settles((host() + 1) % peers_.size(), "");
}

TEST_F(FaultRoom, AFrozenHostIsDroppedByAllAndWakesToFindItLostTheRoom) {
  start("FROZENHOST", 24);
  // The host plays slot 0, as the roster goes by peer id.
  expect_stall_settles(host(), "slot 0 ");
}

TEST_F(FaultRoom, WithoutTheServerEveryPeerTakesEveryOtherSlotAsItsBot) {
  start("NOSERVER", 10);
  server_->process().signal(SIGKILL);
  ASSERT_TRUE(wait_for(
      [&] {
        return std::all_of(peers_.begin(), peers_.end(), [](const Peer& p) {
          return p.count("now owned by this peer") == PEERS - 1;
        });
      },
      10s))
      << logs();
  for (const Peer& p : peers_) EXPECT_EQ(p.count("now owned by another peer"), 0u);
  expect_every_survivor_finishes();
}

}  // namespace
}  // namespace quillmere::testing
