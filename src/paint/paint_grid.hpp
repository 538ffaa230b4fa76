// Which team's ink covers each 25 cm cell of the arena's paint atlas, with the splat rule that
// is the only way paint enters it.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "arena/arena.hpp"
#include "shared/paint_splat.hpp"

namespace quillmere::paint {

struct PaintGrid {
  // Per atlas cell: 0 unpainted, otherwise team + 1.
  std::vector<std::uint8_t> cells;
  // Per atlas cell: the stamp of its last painter, 0 when unpainted this match.
  std::vector<std::uint32_t> stamps;
  // Atlas indices changed since the coverage upload last took the list; may repeat.
  std::vector<std::uint32_t> changed;
  // Floor cells (mask value 2) holding team 0's and team 1's paint.
  std::array<std::uint32_t, 2> floor_counts{};
  std::uint32_t floor_total = 0;
};

PaintGrid paint_grid_new(const arena::Arena& arena);

// Clears every cell for a new match, listing the painted ones as changed; the floor total stays.
void paint_grid_clear(PaintGrid& grid);

// Paints the splat's noisy disc on every face near its centre; returns how many cells changed
// value. A splat whose team is neither 0 nor 1 changes nothing.
std::uint32_t paint_splat(PaintGrid& grid, const arena::Arena& arena, const PaintSplat& splat);

// The cell value under a world point (metres) on a face of the given axis (0 x, 1 y, 2 z) and
// side (0 minimum, 1 maximum); where faces share a plane the first painted one answers.
std::uint8_t paint_at(const PaintGrid& grid, const arena::Arena& arena, glm::vec3 point,
                      std::uint32_t axis, std::uint32_t side);

// A team's share of the floor, 0..1.
float floor_coverage(const PaintGrid& grid, std::uint8_t team);

}  // namespace quillmere::paint
