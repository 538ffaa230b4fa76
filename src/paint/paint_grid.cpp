// The paint grid's splat rule, its point lookup and its per-match clearing.
#include "paint/paint_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "eng/core/check.hpp"

namespace quillmere::paint {

namespace {

using arena::Arena;
using arena::PaintSurface;

// A splat whose centre lies up to this far behind a face, inside its box, still paints it.
inline constexpr std::int64_t BEHIND_FACE_CM = 30;
inline constexpr std::int64_t CELL = arena::CELL_CM;

// Lattice hash of the edge noise (wrapping 32-bit, xxHash32 primes): the noise depends only on
// the seed and the face-local cell, so every peer paints the same cells.
std::uint32_t lattice_hash(std::uint32_t seed, std::uint32_t i, std::uint32_t j) {
  std::uint32_t a = seed * 0x9E3779B1u + i * 0x85EBCA77u + j * 0xC2B2AE3Du;
  a ^= a >> 15;
  a *= 0x27D4EB2Fu;
  a ^= a >> 13;
  return a & 0xFFu;
}

// Bilinear value noise 0..255 on a lattice of 4 x 4 cells.
std::uint32_t edge_noise(std::uint32_t seed, std::uint32_t c, std::uint32_t r) {
  const std::uint32_t ix = c / 4;
  const std::uint32_t fx = c % 4;
  const std::uint32_t iy = r / 4;
  const std::uint32_t fy = r % 4;
  const std::uint32_t top =
      lattice_hash(seed, ix, iy) * (4 - fx) + lattice_hash(seed, ix + 1, iy) * fx;
  const std::uint32_t bottom =
      lattice_hash(seed, ix, iy + 1) * (4 - fx) + lattice_hash(seed, ix + 1, iy + 1) * fx;
  return (top * (4 - fy) + bottom * fy) / 16;
}

std::int64_t isqrt(std::int64_t value) {
  if (value <= 0) {
    return 0;
  }
  auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(value)));
  while (root * root > value) {
    --root;
  }
  while ((root + 1) * (root + 1) <= value) {
    ++root;
  }
  return root;
}

struct CellRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

// Candidate cells along one in-plane axis for a splat centre offset from the face origin; only
// a bound on the search, the disc test decides.
CellRange candidate_range(std::int64_t offset, std::int64_t reach, std::int32_t count) {
  const std::int64_t lo = offset - reach - 1;
  const std::int64_t hi = offset + reach + 1;
  return {lo < -24 ? 0 : std::min<std::int64_t>(lo / CELL, count),
          hi < -49 ? 0 : std::min<std::int64_t>(hi / CELL + 1, count)};
}

struct SplatOnFace {
  const PaintSurface& surface;
  std::int64_t pu = 0;
  std::int64_t pv = 0;
  std::int64_t rr = 0;
};

std::uint32_t paint_face(PaintGrid& grid, const Arena& arena, const PaintSplat& splat,
                         const SplatOnFace& face, CellRange columns, CellRange rows) {
  const PaintSurface& surface = face.surface;
  const std::uint8_t value = static_cast<std::uint8_t>(splat.team + 1);
  std::uint32_t count = 0;
  for (std::int64_t r = rows.begin; r < rows.end; ++r) {
    const std::int64_t dv = surface.v_origin + CELL * r + 12 - face.pv;
    for (std::int64_t c = columns.begin; c < columns.end; ++c) {
      const auto pos = static_cast<std::size_t>(arena::atlas_index(
          *surface.atlas_place, static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)));
      const std::uint8_t mask = arena.mask[pos];
      if (mask == arena::MASK_NONE || splat.stamp < grid.stamps[pos]) {
        continue;
      }
      const std::int64_t du = surface.u_origin + CELL * c + 12 - face.pu;
      const std::uint32_t noise =
          edge_noise(splat.seed, static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r));
      const std::int64_t factor = noise * 44 / 256 + 78;
      if (100 * (du * du + dv * dv) > factor * face.rr) {
        continue;
      }
      // An equal stamp paints, and a repaint by the same team still takes the stamp.
      grid.stamps[pos] = splat.stamp;
      const std::uint8_t old = grid.cells[pos];
      if (old == value) {
        continue;
      }
      grid.cells[pos] = value;
      grid.changed.push_back(static_cast<std::uint32_t>(pos));
      if (mask == arena::MASK_FLOOR) {
        if (old != 0) {
          --grid.floor_counts[old - 1];
        }
        ++grid.floor_counts[splat.team];
      }
      ++count;
    }
  }
  return count;
}

// Metres to centimetres in single precision, truncated, saturating; not-a-number gives 0.
std::int32_t metres_to_cm(float metres) {
  const float cm = metres * 100.0f;
  if (std::isnan(cm)) {
    return 0;
  }
  if (cm >= 2147483648.0f) {
    return INT32_MAX;
  }
  if (cm < -2147483648.0f) {
    return INT32_MIN;
  }
  return static_cast<std::int32_t>(cm);
}

}  // namespace

PaintGrid paint_grid_new(const Arena& arena) {
  CHECK(arena.mask.size() == static_cast<std::size_t>(arena::ATLAS_CELLS),
        "arena mask is not the atlas size");
  PaintGrid grid;
  grid.cells.assign(arena::ATLAS_CELLS, 0);
  grid.stamps.assign(arena::ATLAS_CELLS, 0);
  grid.floor_total = static_cast<std::uint32_t>(
      std::count(arena.mask.begin(), arena.mask.end(), arena::MASK_FLOOR));
  return grid;
}

void paint_grid_clear(PaintGrid& grid) {
  for (std::size_t pos = 0; pos < grid.cells.size(); ++pos) {
    if (grid.cells[pos] != 0) {
      grid.changed.push_back(static_cast<std::uint32_t>(pos));
      grid.cells[pos] = 0;
    }
  }
  std::fill(grid.stamps.begin(), grid.stamps.end(), 0u);
  grid.floor_counts = {0, 0};
}

std::uint32_t paint_splat(PaintGrid& grid, const Arena& arena, const PaintSplat& splat) {
  // Only a damaged or foreign message carries another team; it must not reach the counts.
  if (splat.team > 1) {
    return 0;
  }
  const std::int64_t position[3] = {splat.x, splat.y, splat.z};
  const std::int64_t radius = splat.radius;
  std::uint32_t count = 0;
  for (const PaintSurface& surface : arena.surfaces) {
    if (!surface.atlas_place) {
      continue;
    }
    const std::int64_t d = position[surface.axis] - surface.plane;
    const std::int64_t s = surface.side == 1 ? d : -d;
    if (s < -BEHIND_FACE_CM || s > radius) {
      continue;
    }
    const std::int64_t rr = radius * radius - s * s;
    const std::int64_t reach = isqrt(rr) * 115 / 100;
    const SplatOnFace face{surface, position[arena::u_axis(surface.axis)],
                           position[arena::v_axis(surface.axis)], rr};
    const CellRange columns = candidate_range(face.pu - surface.u_origin, reach, surface.columns);
    const CellRange rows = candidate_range(face.pv - surface.v_origin, reach, surface.rows);
    if (columns.begin >= columns.end || rows.begin >= rows.end) {
      continue;
    }
    count += paint_face(grid, arena, splat, face, columns, rows);
  }
  return count;
}

std::uint8_t paint_at(const PaintGrid& grid, const Arena& arena, glm::vec3 point,
                      std::uint32_t axis, std::uint32_t side) {
  if (axis > 2) {
    return 0;
  }
  const std::int64_t p[3] = {metres_to_cm(point.x), metres_to_cm(point.y), metres_to_cm(point.z)};
  const std::int64_t pu = p[arena::u_axis(axis)];
  const std::int64_t pv = p[arena::v_axis(axis)];
  // The faces the point may lie on, in surface order: the first painted one answers.
  for (const std::uint32_t face : arena.face_grid.faces_at(axis, side, p[0], p[2])) {
    const PaintSurface& surface = arena.surfaces[face];
    const std::int64_t du = pu - surface.u_origin;
    const std::int64_t dv = pv - surface.v_origin;
    if (std::abs(p[axis] - surface.plane) > arena::FACE_REACH_CM || du < 0 || du >= surface.width ||
        dv < 0 || dv >= surface.height) {
      continue;
    }
    // Past the last whole cell of a face the last cell answers.
    const auto c =
        static_cast<std::int32_t>(std::min<std::int64_t>(du / CELL, surface.columns - 1));
    const auto r = static_cast<std::int32_t>(std::min<std::int64_t>(dv / CELL, surface.rows - 1));
    const std::uint8_t value =
        grid.cells[static_cast<std::size_t>(arena::atlas_index(*surface.atlas_place, c, r))];
    if (value != 0) {
      return value;
    }
  }
  return 0;
}

float floor_coverage(const PaintGrid& grid, std::uint8_t team) {
  CHECK(team < 2, "floor coverage of a team other than 0 or 1");
  const std::uint32_t total = grid.floor_total == 0 ? 1 : grid.floor_total;
  return static_cast<float>(grid.floor_counts[team]) / static_cast<float>(total);
}

}  // namespace quillmere::paint
