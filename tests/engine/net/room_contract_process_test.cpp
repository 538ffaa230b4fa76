// The room socket's contract, run alike against the in-process fake and against real sockets in
// two and four processes on loopback with a signalling server started on a free port.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "eng/net/fake_room_socket.hpp"
#include "eng/net/webrtc_room_socket.hpp"
#include "engine/net/peer_agent.hpp"
#include "support/child_process.hpp"

namespace {

using namespace std::chrono_literals;
using quillmere::test::AgentPlan;
using quillmere::test::PeerReport;
using Kind = PeerReport::Kind;
using Clock = std::chrono::steady_clock;

// Runs one set of expectations over two kinds of room. RoomHarness hides whether peers are objects
// stepped in this process or child processes whose output lines are read back; either way the
// lines end up in one PeerReport per peer. Tests call fill_room first, then wait_until, which
// keeps pumping the harness, because reports advance only through pump. A second, smaller fixture
// opens a single socket directly, without agents or reports, to check its answers with no other
// peer around.
constexpr std::uint64_t ID_BASE = 0x5000;
// Shared by both harnesses and by the assertions, so the counts the agents send are the counts the
// tests expect.
const AgentPlan PLAN{};

// A room whose peers run the agent behaviour somewhere and report back.
class RoomHarness {
 public:
  // Needed because the fixture deletes the harness through a pointer to this base.
  virtual ~RoomHarness() = default;
  virtual void start_peer() = 0;
  // A little progress: a frame of every in-process peer, or a few milliseconds of waiting.
  virtual void pump() = 0;
  virtual void kill_peer(std::size_t index) = 0;  // as kill -9
  virtual void kill_server() = 0;
  // The reference points into a vector that start_peer grows, so do not keep it across a start.
  const PeerReport& report(std::size_t index) const { return reports_[index]; }
  std::size_t size() const { return reports_.size(); }

 protected:
  // Indexed by start order, in step with agents_ in both harnesses. As a base member it outlives
  // the agents, whose callbacks write into it.
  std::vector<PeerReport> reports_;
};

class FakeHarness final : public RoomHarness {
 public:
  void start_peer() override {
    std::size_t index = reports_.size();
    reports_.emplace_back();
    eng::RoomSocketConfig config;
    config.room_url = "ws://127.0.0.1:3536/ROOM";
    // The callback captures the index and not a reference to the report, because a later
    // emplace_back may move the reports.
    agents_.push_back(std::make_unique<quillmere::test::PeerAgent>(
        hub_.open(config), PLAN,
        [this, index](const std::string& line) { reports_[index].add_line(line); }));
    alive_.push_back(true);
  }
  void pump() override {
    for (std::size_t i = 0; i < agents_.size(); ++i) {
      // A killed agent stays in the vector so that indexes keep matching, but it gets no further
      // frames.
      if (alive_[i]) agents_[i]->step();
    }
  }
  void kill_peer(std::size_t index) override {
    alive_[index] = false;
    // Dereferences the id, so the peer must have reported one before it can be killed.
    hub_.kill(*reports_[index].id);
  }
  void kill_server() override { hub_.shut_down(); }

 private:
  eng::FakeRoomHub hub_{ID_BASE};
  // Declared after hub_, so the agents and their sockets are destroyed before the hub.
  std::vector<std::unique_ptr<quillmere::test::PeerAgent>> agents_;
  std::vector<bool> alive_;
};

class ProcessHarness final : public RoomHarness {
 public:
  void start_peer() override {
    reports_.emplace_back();
    // The child takes the room URL and both packet counts as arguments, which keeps its plan equal
    // to PLAN.
    agents_.push_back(std::make_unique<quillmere::test::ChildProcess>(
        NET_PEER_AGENT_EXE,
        std::vector<std::string>{server_.room_url("ROOM"), std::to_string(PLAN.reliable_count),
                                 std::to_string(PLAN.unreliable_count)}));
  }
  void pump() override {
    // Gives the children time to run and keeps wait_until from spinning.
    std::this_thread::sleep_for(2ms);
    for (std::size_t i = 0; i < agents_.size(); ++i) {
      for (const std::string& line : agents_[i]->read_lines()) reports_[i].add_line(line);
    }
  }
  // SIGKILL cannot be caught, so the peer gets no chance to say goodbye and the others must notice
  // by themselves.
  void kill_peer(std::size_t index) override { agents_[index]->signal(SIGKILL); }
  void kill_server() override { server_.process().signal(SIGKILL); }

 private:
  // Declared before agents_, so the server is still there while the child handles are destroyed.
  quillmere::test::SignalServerProcess server_{ID_BASE};
  std::vector<std::unique_ptr<quillmere::test::ChildProcess>> agents_;
};

struct RoomCase {
  const char* name;
  bool real;
  std::size_t peers;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const RoomCase& room, std::ostream* out) { *out << room.name; }

class RoomSocketContract : public testing::TestWithParam<RoomCase> {
 protected:
  void SetUp() override {
    if (GetParam().real) {
      harness_ = std::make_unique<ProcessHarness>();
    } else {
      harness_ = std::make_unique<FakeHarness>();
    }
  }

  // Pumps until the condition holds. The condition is tested before the clock, so one already true
  // succeeds even with no time left, and progress made by the last pump still counts.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      harness_->pump();
    }
    return true;
  }

  // Starts the peers one after another, each once the one before has its id, so the join
  // order is known; then waits until every pair is connected.
  void fill_room() {
    for (std::size_t i = 0; i < GetParam().peers; ++i) {
      harness_->start_peer();
      ASSERT_TRUE(wait_until([&] { return harness_->report(i).id.has_value(); }, 15s))
          << "peer " << i << " got no id";
    }
    ASSERT_TRUE(wait_until(
        [&] {
          // Checks both directions of each pair, since one end may report the connection before
          // the other does.
          for (std::size_t i = 0; i < harness_->size(); ++i) {
            for (std::size_t j = 0; j < harness_->size(); ++j) {
              if (i != j && harness_->report(i).count(Kind::Connected, id(j)) == 0) return false;
            }
          }
          return true;
        },
        30s))
        << "not every pair of peers connected";
  }

  // Valid only once the peer has its id, which fill_room waits for.
  eng::PeerId id(std::size_t index) const { return *harness_->report(index).id; }

  std::unique_ptr<RoomHarness> harness_;
};

TEST_P(RoomSocketContract, PeersGetIdsInJoinOrderConnectOnceAndDeliverBothChannels) {
  fill_room();
  // A failed ASSERT inside fill_room returns only from fill_room, so the test has to stop itself
  // here before it dereferences missing ids.
  if (HasFatalFailure()) return;
  const std::size_t n = harness_->size();
  for (std::size_t i = 0; i < n; ++i) {
    // The high half counts up from the base: the first peer gets 0x5001, the second 0x5002.
    EXPECT_EQ(eng::peer_id_high(id(i)), ID_BASE + i + 1) << "peer " << i;
    if (i > 0) {
      EXPECT_LT(id(i - 1), id(i));
    }
  }

  ASSERT_TRUE(wait_until(
      [&] {
        for (std::size_t i = 0; i < n; ++i) {
          for (std::size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            auto it = harness_->report(i).received.find(id(j));
            if (it == harness_->report(i).received.end()) return false;
            // Unreliable packets may be lost, so a single one is enough; waiting for the full
            // count might never end.
            if (it->second.reliable < PLAN.reliable_count || it->second.unreliable == 0) {
              return false;
            }
          }
        }
        return true;
      },
      60s))
      << "not every reliable stream arrived whole";

  for (std::size_t i = 0; i < n; ++i) {
    const PeerReport& report = harness_->report(i);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.faults.empty()) << "peer " << i << ": " << report.faults.front();
    EXPECT_TRUE(report.send_failures.empty())
        << "peer " << i << ": " << report.send_failures.front();
    EXPECT_FALSE(report.lost_at.has_value());
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      EXPECT_EQ(report.count(Kind::Connected, id(j)), 1);
      EXPECT_EQ(report.count(Kind::Disconnected, id(j)), 0);
      const auto& counts = report.received.at(id(j));
      // The wait above accepts this count or more; equality here also catches duplicates.
      EXPECT_EQ(counts.reliable, PLAN.reliable_count) << "peer " << i << " from " << j;
      EXPECT_TRUE(counts.in_order) << "peer " << i << " from " << j;
      EXPECT_LE(counts.unreliable, PLAN.unreliable_count);
    }
  }

  // A peer killed outright is seen gone by every other peer within a second, once.
  const std::size_t victim = n - 1;
  harness_->kill_peer(victim);
  auto killed_at = Clock::now();
  // Waits well past the one second allowed, so a late report fails the time check below and only a
  // missing one fails here.
  ASSERT_TRUE(wait_until(
      [&] {
        for (std::size_t i = 0; i < victim; ++i) {
          if (harness_->report(i).count(Kind::Disconnected, id(victim)) == 0) return false;
        }
        return true;
      },
      10s))
      << "the killed peer was not reported disconnected";
  for (std::size_t i = 0; i < victim; ++i) {
    auto seen = *harness_->report(i).first(Kind::Disconnected, id(victim));
    EXPECT_LE(seen - killed_at, 1s) << "peer " << i;
  }
  // The others stay connected to each other; the dead peer goes exactly once.
  for (int frame = 0; frame < 100; ++frame) harness_->pump();
  for (std::size_t i = 0; i < victim; ++i) {
    EXPECT_EQ(harness_->report(i).count(Kind::Disconnected, id(victim)), 1);
    for (std::size_t j = 0; j < victim; ++j) {
      if (i != j) {
        EXPECT_EQ(harness_->report(i).count(Kind::Disconnected, id(j)), 0);
      }
    }
  }
}

TEST_P(RoomSocketContract, ServerDeathIsASignallingLossAtEveryPeer) {
  fill_room();
  if (HasFatalFailure()) return;
  harness_->kill_server();
  ASSERT_TRUE(wait_until(
      [&] {
        for (std::size_t i = 0; i < harness_->size(); ++i) {
          // The loss has to reach each peer, not just one of them.
          if (!harness_->report(i).lost_at) return false;
        }
        return true;
      },
      10s))
      << "not every peer reported the signalling loss";
  for (std::size_t i = 0; i < harness_->size(); ++i) {
    EXPECT_TRUE(harness_->report(i).faults.empty()) << harness_->report(i).faults.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomSocketContract,
                         testing::Values(RoomCase{"fake_2", false, 2}, RoomCase{"fake_4", false, 4},
                                         RoomCase{"real_2", true, 2}, RoomCase{"real_4", true, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A socket on its own: what it must answer before and without any room.
class SingleSocketContract : public testing::TestWithParam<bool> {
 protected:
  // The parameter picks the implementation: true opens a real socket, false one from the
  // in-process hub.
  std::unique_ptr<eng::RoomSocket> open(const std::string& url) {
    eng::RoomSocketConfig config;
    config.room_url = url;
    config.loopback_only = true;
    return GetParam() ? eng::open_webrtc_room_socket(config) : hub_.open(config);
  }
  eng::FakeRoomHub hub_;
};

TEST_P(SingleSocketContract, BadUrlIsASignallingLossAtTheFirstPoll) {
  const eng::PeerId stranger = eng::peer_id_from_halves(1, 1);
  // In turn: nothing at all, a scheme other than ws, no host, and a space in the host.
  for (const char* url : {"", "http://127.0.0.1:3536/ROOM", "ws:///ROOM", "ws://a b/ROOM"}) {
    SCOPED_TRACE(url);
    auto socket = open(url);
    // Polls twice because the loss must persist and not be consumed by the first read.
    for (int poll = 0; poll < 2; ++poll) {
      auto changes = socket->peer_changes();
      EXPECT_TRUE(changes.signalling_lost);
      EXPECT_TRUE(changes.changes.empty());
    }
    EXPECT_FALSE(socket->own_id().has_value());
    EXPECT_TRUE(socket->connected_peers().empty());
    EXPECT_TRUE(socket->receive(0).empty());
    const std::vector<std::uint8_t> one{1};
    const std::vector<std::uint8_t> too_large(eng::MAX_PACKET_BYTES + 1);
    EXPECT_EQ(socket->send(stranger, 0, one), eng::SendStatus::NotConnected);
    // The stranger is not connected either, so Empty and TooLarge show that the size is checked
    // before the connection.
    EXPECT_EQ(socket->send(stranger, 1, {}), eng::SendStatus::Empty);
    EXPECT_EQ(socket->send(stranger, 0, too_large), eng::SendStatus::TooLarge);
    socket->close();
    // Closing again must be harmless.
    socket->close();
  }
}

TEST_P(SingleSocketContract, ClosedSocketReportsLossAndLeavesTheRoom) {
  // Declared before the socket, so the server outlives it.
  std::unique_ptr<quillmere::test::SignalServerProcess> server;
  std::string url = "ws://127.0.0.1:3536/ALONE";
  if (GetParam()) {
    server = std::make_unique<quillmere::test::SignalServerProcess>(ID_BASE);
    url = server->room_url("ALONE");
  }
  auto socket = open(url);
  auto deadline = Clock::now() + 10s;
  while (!socket->own_id() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(socket->own_id().has_value());
  // The real server was given ID_BASE, while the hub here is built with its default, under which
  // the first peer's high half is 2.
  EXPECT_EQ(eng::peer_id_high(*socket->own_id()), GetParam() ? ID_BASE + 1 : 2);
  EXPECT_FALSE(socket->peer_changes().signalling_lost);
  socket->close();
  EXPECT_TRUE(socket->peer_changes().signalling_lost);
}

INSTANTIATE_TEST_SUITE_P(Sockets, SingleSocketContract, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "real" : "fake"; });

}  // namespace
