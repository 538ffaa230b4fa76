// The minimap picture: its one start-up build over the arena's faces, and the quarter-second
// paint refresh that rewrites every texel (the renderer then uploads the 55 KB image).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "arena/arena.hpp"
#include "minimap/minimap_image.hpp"
#include "paint/paint_grid.hpp"

namespace {

namespace minimap = quillmere::minimap;

void build_minimap(benchmark::State& state) {
  const quillmere::arena::Arena arena = quillmere::arena::build_arena_boxes();
  for (auto _ : state) {
    minimap::MinimapImage map = minimap::build_minimap_texels(arena);
    benchmark::DoNotOptimize(map.base_colours.data());
  }
}
BENCHMARK(build_minimap)->Unit(benchmark::kMillisecond);

// Two grids with every other cell painted by opposite teams, swapped each pass, so every pass
// changes texels.
void refresh_minimap(benchmark::State& state) {
  const quillmere::arena::Arena arena = quillmere::arena::build_arena_boxes();
  const minimap::MinimapImage map = minimap::build_minimap_texels(arena);
  std::array<quillmere::paint::PaintGrid, 2> grids{quillmere::paint::paint_grid_new(arena),
                                                   quillmere::paint::paint_grid_new(arena)};
  for (std::uint8_t team = 0; team < 2; ++team) {
    for (std::size_t i = 0; i < grids[team].cells.size(); i += 2) grids[team].cells[i] = team + 1;
  }
  std::vector<std::uint8_t> pixels(std::size_t{minimap::MAP_TEXELS} * 4, 255);
  std::size_t pass = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(minimap::paint_texels(map, grids[pass++ & 1], pixels));
  }
}
BENCHMARK(refresh_minimap)->Unit(benchmark::kMicrosecond);

}  // namespace
