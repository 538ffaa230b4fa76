// Throughput of the peer message codec on the largest reliable message a frame sends: 200
// gameplay events, mostly paint splats with the other kinds mixed in.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "net/net_msg.hpp"

namespace {

using namespace quillmere;

// Times both directions of the codec on one fixed message, built by two_hundred_events. The write
// benchmark encodes it again on each pass, while the read benchmark encodes it once before timing
// and then decodes the same packet over and over. Both turn the packet's size into a byte rate.
constexpr std::size_t EVENTS = 200;

net::NetMsg two_hundred_events() {
  net::SimEvents msg;
  // The index modulo 8 picks the kind: 0, 1 and 2 give 25 hits, 25 pings and 25 abilities, and the
  // other five remainders give 125 splats.
  for (std::size_t i = 0; i < EVENTS; ++i) {
    const auto slot = static_cast<std::uint8_t>(i % 8);
    const auto n = static_cast<std::int32_t>(i);
    switch (i % 8) {
      case 0:
        msg.events.push_back(net::Hit{slot, 3, 24.0f, catalogue::SlotKind::Primary, false});
        break;
      case 1:
        msg.events.push_back(net::Ping{slot, 1, callouts::PingKind::Push, {4.0f, 0.5f, -9.0f}});
        break;
      case 2:
        msg.events.push_back(net::Ability{{1.0f, 0.0f, 2.0f}, true, 1, 8.0f, 4.0f});
        break;
      default:
        // Position, stamp and last field vary with n, so no two splats are equal: n = 3 gives x
        // -2289, z 1713 and stamp 61048 << 4 = 976768. The widening to 32 bits comes before the
        // shift.
        msg.events.push_back(paint::PaintSplat{-2400 + 37 * n, 20, 1800 - 29 * n, 85, 1,
                                               static_cast<std::uint32_t>(61000 + 16 * n) << 4,
                                               static_cast<std::uint16_t>(4660 + n)});
        break;
    }
  }
  return msg;
}

void BM_WriteNetMsg200Events(benchmark::State& state) {
  const net::NetMsg msg = two_hundred_events();
  std::vector<std::uint8_t> packet;
  for (auto _ : state) {
    // Clearing keeps the capacity, so later passes reuse the first one's allocation.
    packet.clear();
    net::write_net_msg(msg, packet);
    benchmark::DoNotOptimize(packet.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(packet.size()));
  state.counters["packet_bytes"] = static_cast<double>(packet.size());
}
BENCHMARK(BM_WriteNetMsg200Events);

void BM_ReadNetMsg200Events(benchmark::State& state) {
  std::vector<std::uint8_t> packet;
  net::write_net_msg(two_hundred_events(), packet);
  for (auto _ : state) {
    // The decoded message is created and destroyed within the pass, so both are timed.
    auto msg = net::read_net_msg(packet);
    if (!msg.has_value()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(msg);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(packet.size()));
}
BENCHMARK(BM_ReadNetMsg200Events);

}  // namespace
