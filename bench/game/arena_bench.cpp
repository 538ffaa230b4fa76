// Start-up cost of building the arena and the cost of paint splats on the built grid.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "arena/arena.hpp"
#include "paint/paint_grid.hpp"

namespace {

using quillmere::arena::Arena;
using quillmere::paint::PaintGrid;
using quillmere::paint::PaintSplat;

void build_arena(benchmark::State& state) {
  for (auto _ : state) {
    Arena arena = quillmere::arena::build_arena_boxes();
    benchmark::DoNotOptimize(arena.mask.data());
  }
}
BENCHMARK(build_arena)->Unit(benchmark::kMillisecond);

// A 1 m splat on open floor; teams alternate with rising stamps so every splat repaints.
void paint_one_metre_splat(benchmark::State& state) {
  const Arena arena = quillmere::arena::build_arena_boxes();
  PaintGrid grid = quillmere::paint::paint_grid_new(arena);
  std::uint32_t stamp = 16;
  std::uint32_t changed = 0;
  for (auto _ : state) {
    const PaintSplat splat{-1000, 10, 300, 100, static_cast<std::uint8_t>(stamp & 1u), stamp, 3};
    changed += quillmere::paint::paint_splat(grid, arena, splat);
    ++stamp;
    if (grid.changed.size() > 1u << 20) {
      grid.changed.clear();
    }
  }
  state.counters["cells"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(paint_one_metre_splat)->Unit(benchmark::kMicrosecond);

// A burst of 200 splats of 0.3 to 3 m across the arena, as after a busy frame of fire.
void paint_splat_burst(benchmark::State& state) {
  const Arena arena = quillmere::arena::build_arena_boxes();
  PaintGrid grid = quillmere::paint::paint_grid_new(arena);
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> x(-3600, 3600);
  std::uniform_int_distribution<std::int32_t> y(0, 400);
  std::uniform_int_distribution<std::int32_t> z(-2400, 2400);
  std::uniform_int_distribution<int> radius(30, 300);
  std::vector<PaintSplat> burst;
  for (int i = 0; i < 200; ++i) {
    burst.push_back({x(rng), y(rng), z(rng), static_cast<std::uint16_t>(radius(rng)), 0, 0,
                     static_cast<std::uint16_t>(rng())});
  }
  std::uint32_t stamp = 16;
  for (auto _ : state) {
    for (PaintSplat& splat : burst) {
      splat.team = static_cast<std::uint8_t>(stamp & 1u);
      splat.stamp = stamp;
      benchmark::DoNotOptimize(quillmere::paint::paint_splat(grid, arena, splat));
    }
    ++stamp;
    grid.changed.clear();
  }
}
BENCHMARK(paint_splat_burst)->Unit(benchmark::kMicrosecond);

}  // namespace
