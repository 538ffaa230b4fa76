// net_room_measure: figures of the room socket on loopback, measured by hand, never in CI.
//   net_room_measure room N SECONDS [FRAME_MS]   starts quillmere-signal and N peer processes at
//   once and
//                                     prints connection set-up time, round trip, CPU and memory
//   net_room_measure peer URL N SECONDS FRAME_MS   one of those peers (started by "room")
// Each peer, once connected to the N-1 others, runs a game-like load for SECONDS: 20 packets/s
// of 200 bytes to every peer on channel 1, 2 reliable messages/s to every peer on channel 0,
// one of which is a ping that the receiver answers (round trip on the reliable channel).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "eng/net/net_runtime.hpp"
#include "eng/net/webrtc_room_socket.hpp"
#include "support/child_process.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One executable plays two roles. The room process starts the signalling server, launches itself
// once per peer and polls what the children print; each peer warms up, connects, runs the load and
// exits. The printed warm, ready and stats lines are the peers' way of reporting figures, so their
// formats in run_peer and the sscanf patterns in run_room must change together. Load packets start
// with one of these tags, followed by the sender's clock reading, which lets a ping's answer be
// timed without any shared state.
constexpr std::uint8_t STATE = 0;
constexpr std::uint8_t PING = 1;
constexpr std::uint8_t PONG = 2;

// User and system time summed over all threads of this process, so a peer busy on several cores
// can exceed 100 percent.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Skips the six characters of the label; stol then passes over the blanks and stops before the
// unit. Gives 0 if the line is absent.
long rss_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// The size must be at least 9: one byte of tag and eight of stamp. The stamp starts at an odd
// offset, hence memcpy rather than a typed store.
std::vector<std::uint8_t> stamped(std::uint8_t tag, std::size_t size, std::int64_t stamp) {
  std::vector<std::uint8_t> packet(size, 0);
  packet[0] = tag;
  std::memcpy(packet.data() + 1, &stamp, sizeof stamp);
  return packet;
}

int run_peer(const std::string& url, std::size_t peers, double seconds, int frame_ms) {
  // GStreamer's start and the process's DTLS certificate are a one-time cost, kept apart.
  auto started = Clock::now();
  eng::net_runtime::ensure_gstreamer();
  eng::net_runtime::wait_idle(30s);
  std::printf("warm %.1f\n",
              std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  // Output that does not go to a terminal is held in a buffer, so without the flush the parent
  // could get this line only at exit.
  std::fflush(stdout);
  eng::RoomSocketConfig config;
  config.room_url = url;
  config.loopback_only = true;
  auto socket = eng::open_webrtc_room_socket(config);
  auto opened = Clock::now();
  std::size_t connected = 0;
  std::optional<Clock::time_point> load_start;
  Clock::time_point next_snapshot{}, next_state{};
  double cpu_start = 0;
  std::vector<double> rtts_us;
  for (;;) {
    auto now = Clock::now();
    auto changes = socket->peer_changes();
    if (changes.signalling_lost) return 1;
    for (const auto& change : changes.changes) {
      connected += change.state == eng::PeerState::Connected ? 1 : 0;
    }
    // A peer does not count itself: in a room of 8 the load starts at 7 connections, and in a room
    // of 1 on the first pass.
    if (!load_start && connected + 1 == peers) {
      load_start = now;
      // Both schedules are due at once, so the first batch of each goes out in this same pass.
      next_snapshot = next_state = now;
      cpu_start = cpu_seconds();
      std::printf("ready %.1f\n", std::chrono::duration<double, std::milli>(now - opened).count());
      std::fflush(stdout);
    }
    // One reading serves the whole pass. Round trips therefore include the time packets wait for
    // the next poll at either end, and grow with FRAME_MS.
    std::int64_t stamp =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    for (const eng::Packet& packet : socket->receive(0)) {
      // Anything shorter than tag plus stamp is dropped before those bytes are read.
      if (packet.data.size() < 9) continue;
      if (packet.data[0] == PING) {
        // Only the tag changes, so the stamp returns to the peer that made it and is compared with
        // that peer's own clock.
        auto reply = packet.data;
        reply[0] = PONG;
        socket->send(packet.from, 0, reply);
      } else if (packet.data[0] == PONG) {
        std::int64_t sent = 0;
        std::memcpy(&sent, packet.data.data() + 1, sizeof sent);
        rtts_us.push_back(static_cast<double>(stamp - sent) / 1000.0);
      }
    }
    // Snapshots are taken off the channel and discarded; no figure is made from them.
    socket->receive(1);
    if (load_start) {
      auto targets = socket->connected_peers();
      if (now >= next_snapshot) {
        // Advancing from the due time rather than from now keeps the average rate. With 16 ms
        // passes, batches due at 0, 50 and 100 ms leave at about 0, 64 and 112. Each pass sends
        // one batch at most, so a FRAME_MS above 50 lowers the rate.
        next_snapshot += 50ms;
        for (const auto& peer : targets) socket->send(peer, 1, stamped(STATE, 200, stamp));
      }
      if (now >= next_state) {
        next_state += 500ms;
        for (const auto& peer : targets) {
          socket->send(peer, 0, stamped(STATE, 100, stamp));
          socket->send(peer, 0, stamped(PING, 16, stamp));
        }
      }
      double ran = std::chrono::duration<double>(now - *load_start).count();
      if (ran >= seconds) {
        std::sort(rtts_us.begin(), rtts_us.end());
        double median = rtts_us.empty() ? 0 : rtts_us[rtts_us.size() / 2];
        // The index stays inside the list for any non-empty count: 40 samples give index 38.
        double p95 = rtts_us.empty() ? 0 : rtts_us[rtts_us.size() * 95 / 100];
        // CPU time is divided by the time really run: 1.5 s over 30 s prints 5.00.
        std::printf("stats %.2f %ld %.0f %.0f %zu\n", 100.0 * (cpu_seconds() - cpu_start) / ran,
                    rss_kb(), median, p95, rtts_us.size());
        std::fflush(stdout);
        std::this_thread::sleep_for(2s);  // the others finish their window too
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
  }
}

int run_room(const char* self, std::size_t peers, double seconds, int frame_ms) {
  quillmere::test::SignalServerProcess server(1);
  std::vector<std::unique_ptr<quillmere::test::ChildProcess>> children;
  for (std::size_t i = 0; i < peers; ++i) {
    // With the program name these make the six arguments that main requires for a peer, in the
    // order it reads them.
    children.push_back(std::make_unique<quillmere::test::ChildProcess>(
        self, std::vector<std::string>{"peer", server.room_url("MEASURE"), std::to_string(peers),
                                       std::to_string(seconds), std::to_string(frame_ms)}));
  }
  std::vector<double> warm, ready, cpu, rtt_median, rtt_p95;
  std::vector<long> rss;
  // Allows 60 s beyond the load for starting and connecting, so a peer that never connects cannot
  // hold the run forever.
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds + 60);
  // Only a stats line adds to rss, so the wait ends when every peer has finished its load, not
  // when all are ready.
  while (rss.size() < peers && Clock::now() < deadline) {
    for (auto& child : children) {
      for (const std::string& line : child->read_lines()) {
        double a = 0, c = 0, d = 0;
        long b = 0;
        std::size_t n = 0;
        // The leading word must match before a number is converted, so a line fits one pattern at
        // most; a stats line with fewer than five values is ignored.
        if (std::sscanf(line.c_str(), "warm %lf", &a) == 1) warm.push_back(a);
        if (std::sscanf(line.c_str(), "ready %lf", &a) == 1) ready.push_back(a);
        if (std::sscanf(line.c_str(), "stats %lf %ld %lf %lf %zu", &a, &b, &c, &d, &n) == 5) {
          cpu.push_back(a);
          rss.push_back(b);
          rtt_median.push_back(c);
          rtt_p95.push_back(d);
        }
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  // Sorts its own copy. For an even count it takes the upper middle value: 1, 2, 3, 4 gives 3.
  auto summary = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()
               ? std::string("none")
               : "median " + std::to_string(v[v.size() / 2]) + ", max " + std::to_string(v.back());
  };
  std::vector<double> rss_mb(rss.begin(), rss.end());
  for (double& kb : rss_mb) kb /= 1024.0;
  std::printf("%zu peers, %zu ready, %zu reported\n", peers, ready.size(), cpu.size());
  std::printf("one-time start and certificate (ms): %s\n", summary(warm).c_str());
  std::printf("set-up time to all peers (ms): %s\n", summary(ready).c_str());
  std::printf("reliable round trip (us), per-peer medians: %s\n", summary(rtt_median).c_str());
  std::printf("reliable round trip (us), per-peer p95: %s\n", summary(rtt_p95).c_str());
  std::printf("CPU per process under load (%% of one core): %s\n", summary(cpu).c_str());
  std::printf("resident memory per process (MiB): %s\n", summary(rss_mb).c_str());
  // Succeeds only if every peer both connected to all the others and reported its figures.
  return ready.size() == peers && cpu.size() == peers ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "peer") == 0) {
    return run_peer(argv[2], std::stoul(argv[3]), std::stod(argv[4]), std::stoi(argv[5]));
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "room") == 0) {
    // A 60 Hz frame unless given: the game polls once a frame.
    return run_room(argv[0], std::stoul(argv[2]), std::stod(argv[3]),
                    argc == 5 ? std::stoi(argv[4]) : 16);
  }
  // Wrong arguments exit with 2, apart from the 1 of a failed measurement.
  std::fprintf(stderr, "usage: net_room_measure room N SECONDS [FRAME_MS]\n");
  return 2;
}
