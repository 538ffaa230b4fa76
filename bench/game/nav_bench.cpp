// The bots' navigation: the graph build that runs at every start-up, the nearest-node lookup and
// a smoothed route search between seeded node pairs on painted ground.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "arena/arena.hpp"
#include "bots/nav_graph.hpp"
#include "bots/path_search.hpp"
#include "paint/paint_grid.hpp"

namespace {

using quillmere::arena::Arena;
using quillmere::bots::NavGraph;

const Arena& arena() {
  static const Arena built = quillmere::arena::build_arena_boxes();
  return built;
}

const NavGraph& graph() {
  static const NavGraph built = quillmere::bots::build_nav_graph(arena());
  return built;
}

void build_nav_graph(benchmark::State& state) {
  for (auto _ : state) {
    NavGraph nav = quillmere::bots::build_nav_graph(arena());
    benchmark::DoNotOptimize(nav.nodes.data());
  }
  state.counters["nodes"] = static_cast<double>(graph().nodes.size());
  state.counters["edges"] = static_cast<double>(graph().edges.size());
  state.counters["sectors"] = static_cast<double>(graph().sector_centroids.size());
}
BENCHMARK(build_nav_graph)->Unit(benchmark::kMillisecond);

// Points anywhere over the arena floor, from the ground to the tower tops.
void nearest_node(benchmark::State& state) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-36.0f, 36.0f);
  std::uniform_real_distribution<float> y(0.0f, 6.0f);
  std::uniform_real_distribution<float> z(-24.0f, 24.0f);
  std::vector<glm::vec3> points(1024);
  for (glm::vec3& p : points) p = {x(rng), y(rng), z(rng)};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillmere::bots::nearest_node(graph(), points[i++ & 1023]));
  }
}
BENCHMARK(nearest_node)->Unit(benchmark::kNanosecond);

// One search with smoothing per iteration over 512 seeded pairs, in one scratch and into one
// route as the bot tick searches; the counters give the median and the 99th percentile of a
// single search.
void find_path(benchmark::State& state) {
  const NavGraph& nav = graph();
  quillmere::paint::PaintGrid grid = quillmere::paint::paint_grid_new(arena());
  std::mt19937 rng(5);
  for (std::uint8_t& cell : grid.cells) cell = static_cast<std::uint8_t>(rng() % 3);
  std::vector<std::uint8_t> owners;
  quillmere::bots::node_paint_owners(nav, grid, owners);
  const std::vector<float> danger(nav.sector_centroids.size(), 0.2f);
  const quillmere::bots::PathCostContext context{owners, danger, {}, {}, grid, 1.0f, 0.0f, 0, true};
  std::uniform_int_distribution<std::uint32_t> node(
      0, static_cast<std::uint32_t>(nav.nodes.size() - 1));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs(512);
  for (auto& pair : pairs) pair = {node(rng), node(rng)};
  quillmere::bots::PathSearchScratch scratch;
  std::vector<quillmere::bots::Waypoint> route;
  std::vector<double> micros;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto [start, goal] = pairs[i++ % pairs.size()];
    const auto begin = std::chrono::steady_clock::now();
    const bool found =
        quillmere::bots::find_path(nav, arena(), start, goal, context, scratch, route);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(route.data());
    micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(find_path)->Unit(benchmark::kMicrosecond);

}  // namespace
