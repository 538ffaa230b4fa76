// What online play sends: a match of eight peers, each driving one champion that runs and fires
// without pause, through the in-process hub. Reported as bytes per second that one peer sends
// another (every broadcast goes to each peer once): the host's, and the mean of the others'.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "shared/game_mode.hpp"
#include "support/online_room.hpp"

namespace {

namespace q = quillmere;

constexpr std::size_t PEERS = 8;
constexpr float MATCH_SECONDS = 30.0f;
constexpr int FRAME_LIMIT = static_cast<int>((MATCH_SECONDS + 15.0f) * 60.0f);

void BM_MatchTrafficOfEight(benchmark::State& state) {
  const auto mode = static_cast<q::modes::GameMode>(state.range(0));
  double host_rate = 0.0;
  double peer_rate = 0.0;
  double reliable_share = 0.0;
  for (auto _ : state) {
    q::testing::OnlineRoom room(PEERS, MATCH_SECONDS, mode);
    const bool over = room.play_to_over(FRAME_LIMIT, [] {});
    if (!over) state.SkipWithError("the match did not end");
    // From the first frame to every peer's end, at 60 frames per second.
    const double seconds = static_cast<double>(room.frames()) / 60.0;
    const double pairs = static_cast<double>(PEERS - 1);
    std::uint64_t others = 0;
    std::uint64_t reliable = 0;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < PEERS; ++i) {
      const q::testing::SentBytes& sent = room.peer(i).sent();
      if (i > 0) others += sent.total();
      reliable += sent.channel[0];
      total += sent.total();
    }
    // The first joiner has the smallest id, so it hosts.
    host_rate = static_cast<double>(room.peer(0).sent().total()) / seconds / pairs;
    peer_rate = static_cast<double>(others) / static_cast<double>(PEERS - 1) / seconds / pairs;
    reliable_share = static_cast<double>(reliable) / static_cast<double>(total);
  }
  state.counters["host_B_per_s_per_pair"] = host_rate;
  state.counters["peer_B_per_s_per_pair"] = peer_rate;
  state.counters["reliable_share"] = reliable_share;
}
BENCHMARK(BM_MatchTrafficOfEight)
    ->Arg(static_cast<int>(q::modes::GameMode::PaintControl))
    ->Arg(static_cast<int>(q::modes::GameMode::Outposts))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
