// The grid of box indices and its two walks. The walks never turn a coordinate into a cell by
// rounding: they compare against the stored grid lines with the slab test's own arithmetic, so a
// box the scan would find is never left out, however close to a line it lies.
#include "arena/box_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "arena/arena_queries.hpp"

namespace quillmere::arena {
namespace {

inline constexpr double CELL_M = 2.0;
inline constexpr double MAX_CELLS_PER_AXIS = 256.0;
// A box over more cells than this is tested by every query instead of listed per cell.
inline constexpr std::size_t MAX_LISTED_CELLS = 64;
// World axes of the grid's two axes.
inline constexpr std::array<int, 2> WORLD_AXIS{0, 2};

struct CellRange {
  std::ptrdiff_t first = 0;
  std::ptrdiff_t last = -1;
};

// The smallest j in [0, count] with pred(j), for pred false then true (count when none), walked
// to from a guess: exact whatever the guess, quick when it is close.
template <class Pred>
std::ptrdiff_t first_where(std::ptrdiff_t count, std::ptrdiff_t guess, Pred pred) {
  std::ptrdiff_t j = std::clamp<std::ptrdiff_t>(guess, 0, count);
  while (j > 0 && pred(j - 1)) --j;
  while (j < count && !pred(j)) ++j;
  return j;
}

// The cells j of an axis with lines[j] <= hi and lines[j + 1] >= lo.
CellRange cells_touching(const BoxGrid& grid, std::size_t axis, float lo, float hi) {
  const auto count = static_cast<std::ptrdiff_t>(grid.cell_count(axis));
  const std::vector<float>& lines = grid.lines(axis);
  const auto at = [&](std::ptrdiff_t j) { return lines[static_cast<std::size_t>(j)]; };
  return {first_where(count, grid.cell_guess(axis, lo),
                      [&](std::ptrdiff_t j) { return at(j + 1) >= lo; }),
          first_where(count, grid.cell_guess(axis, hi), [&](std::ptrdiff_t j) {
            return at(j) > hi;
          }) - 1};
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool well_formed(const BoxM& box) {
  return finite(box.min) && finite(box.max) && box.min.x <= box.max.x && box.min.y <= box.max.y &&
         box.min.z <= box.max.z;
}

double cell_size(float lo, float hi) {
  const double extent = static_cast<double>(hi) - static_cast<double>(lo);
  return extent / CELL_M > MAX_CELLS_PER_AXIS ? extent / MAX_CELLS_PER_AXIS : CELL_M;
}

std::vector<float> grid_lines(float lo, float hi, double size) {
  const double origin = std::floor(static_cast<double>(lo) / size) * size;
  const auto count = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::ceil((static_cast<double>(hi) - origin) / size)));
  std::vector<float> lines(count + 1);
  for (std::size_t j = 0; j <= count; ++j) {
    lines[j] = static_cast<float>(origin + static_cast<double>(j) * size);
  }
  // Rounding to single precision must not leave a box outside the lines.
  lines.front() = std::min(lines.front(), lo);
  lines.back() = std::max(lines.back(), hi);
  return lines;
}

bool strictly_overlaps(const BoxM& box, glm::vec3 min, glm::vec3 max) {
  return min.x < box.max.x && max.x > box.min.x && min.y < box.max.y && max.y > box.min.y &&
         min.z < box.max.z && max.z > box.min.z;
}

}  // namespace

BoxGrid::BoxGrid(std::vector<BoxM> boxes) : boxes_(std::move(boxes)) {
  all_.resize(boxes_.size());
  std::iota(all_.begin(), all_.end(), 0u);
  std::array<float, 2> lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  std::array<float, 2> hi{std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::lowest()};
  bool any_listed = false;
  for (const BoxM& box : boxes_) {
    if (!well_formed(box)) continue;
    any_listed = true;
    for (std::size_t g = 0; g < 2; ++g) {
      lo[g] = std::min(lo[g], box.min[WORLD_AXIS[g]]);
      hi[g] = std::max(hi[g], box.max[WORLD_AXIS[g]]);
    }
  }
  if (any_listed) {
    for (std::size_t g = 0; g < 2; ++g) {
      const double size = cell_size(lo[g], hi[g]);
      lines_[g] = grid_lines(lo[g], hi[g], size);
      cells_per_metre_[g] = static_cast<float>(1.0 / size);
    }
  }
  const std::size_t columns = cell_count(0);
  const std::size_t cells = columns * cell_count(1);
  // Each listed box covers the cells from the last line at or below its minimum to the first
  // line at or above its maximum.
  std::vector<std::array<CellRange, 2>> ranges(boxes_.size());
  std::vector<std::uint32_t> counts(cells, 0);
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const BoxM& box = boxes_[i];
    std::size_t covered = 0;
    if (well_formed(box)) {
      for (std::size_t g = 0; g < 2; ++g) {
        const int a = WORLD_AXIS[g];
        ranges[i][g] = cells_touching(*this, g, box.min[a], box.max[a]);
      }
      covered = static_cast<std::size_t>(ranges[i][0].last - ranges[i][0].first + 1) *
                static_cast<std::size_t>(ranges[i][1].last - ranges[i][1].first + 1);
    }
    if (covered == 0 || covered > MAX_LISTED_CELLS) {
      wide_.push_back(static_cast<std::uint32_t>(i));
      ranges[i] = {};
      continue;
    }
    for (std::ptrdiff_t r = ranges[i][1].first; r <= ranges[i][1].last; ++r) {
      for (std::ptrdiff_t c = ranges[i][0].first; c <= ranges[i][0].last; ++c) {
        ++counts[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)];
      }
    }
  }
  cell_start_.assign(cells + 1, 0);
  for (std::size_t c = 0; c < cells; ++c) cell_start_[c + 1] = cell_start_[c] + counts[c];
  cell_boxes_.resize(cell_start_.back());
  std::vector<std::uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    for (std::ptrdiff_t r = ranges[i][1].first; r <= ranges[i][1].last; ++r) {
      for (std::ptrdiff_t c = ranges[i][0].first; c <= ranges[i][0].last; ++c) {
        const std::size_t cell =
            static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c);
        cell_boxes_[fill[cell]++] = static_cast<std::uint32_t>(i);
      }
    }
  }
}

std::ptrdiff_t BoxGrid::cell_guess(std::size_t axis, float coordinate) const {
  if (cell_count(axis) == 0) return 0;
  const float cell = (coordinate - lines_[axis].front()) * cells_per_metre_[axis];
  const auto count = static_cast<float>(cell_count(axis));
  // Also keeps infinities and not-a-number out of the conversion.
  if (!(cell > 0.0f)) return 0;
  if (!(cell < count)) return static_cast<std::ptrdiff_t>(cell_count(axis));
  return static_cast<std::ptrdiff_t>(cell);
}

CellBlock cells_meeting(const BoxGrid& grid, glm::vec3 min, glm::vec3 max) {
  std::array<CellRange, 2> range;
  for (std::size_t g = 0; g < 2; ++g) {
    const int a = WORLD_AXIS[g];
    range[g] = cells_touching(grid, g, std::min(min[a], max[a]), std::max(min[a], max[a]));
  }
  return {range[0].first, range[0].last, range[1].first, range[1].last};
}

std::optional<std::size_t> first_box_overlapping(const BoxGrid& grid, glm::vec3 min,
                                                 glm::vec3 max) {
  // A not-a-number bound overlaps nothing, as every comparison with it fails.
  if (std::isnan(min.x) || std::isnan(max.x) || std::isnan(min.z) || std::isnan(max.z)) {
    return std::nullopt;
  }
  const std::vector<BoxM>& boxes = grid.boxes();
  std::size_t best = boxes.size();
  const auto take_first = [&](std::span<const std::uint32_t> list) {
    for (const std::uint32_t i : list) {
      if (i >= best) return;
      if (strictly_overlaps(boxes[i], min, max)) {
        best = i;
        return;
      }
    }
  };
  take_first(grid.wide());
  // A box overlapping the volume shares a point with it, so it is listed in a cell meeting it.
  const CellBlock block = cells_meeting(grid, min, max);
  for (std::ptrdiff_t r = block.first_row; r <= block.last_row; ++r) {
    for (std::ptrdiff_t c = block.first_column; c <= block.last_column; ++c) {
      take_first(grid.cell(static_cast<std::size_t>(c), static_cast<std::size_t>(r)));
    }
  }
  if (best == boxes.size()) return std::nullopt;
  return best;
}

RayWalk::RayWalk(const BoxGrid& grid, glm::vec3 origin, glm::vec3 direction, float max_t)
    : grid_(&grid) {
  if (grid.boxes().empty()) return;
  // The slab test of a non-finite ray can hit anything at t 0: such a ray tests every box.
  if (!finite(origin) || !finite(direction)) {
    stage_ = Stage::Everything;
    return;
  }
  // Hits never lie before t 0.
  if (!(max_t >= 0.0f)) return;
  stage_ = Stage::Wide;
  to_t_ = max_t;
  for (std::size_t g = 0; g < 2; ++g) {
    const int a = WORLD_AXIS[g];
    axes_[g].origin = origin[a];
    axes_[g].direction = direction[a];
    axes_[g].parallel = std::abs(direction[a]) < PARALLEL_EPSILON || grid.cell_count(g) == 0;
    if (axes_[g].parallel) continue;
    axes_[g].inverse = 1.0f / direction[a];
    // Every listed box lies between the first and the last line.
    const float t0 = line_t(g, 0);
    const float t1 = line_t(g, grid.cell_count(g));
    from_t_ = std::max(from_t_, std::min(t0, t1));
    to_t_ = std::min(to_t_, std::max(t0, t1));
  }
  if (grid.cell_count(0) == 0 || grid.cell_count(1) == 0 || from_t_ > to_t_) {
    outer_span_ = {};
    return;
  }
  // Along the axis the ray crosses faster, so each outer cell spans little of the ray.
  const bool x_first =
      axes_[1].parallel || (!axes_[0].parallel && std::abs(direction.x) >= std::abs(direction.z));
  outer_ = x_first ? 0 : 1;
  inner_ = 1 - outer_;
  outer_span_ = cells_within(outer_, from_t_, to_t_);
  const bool backwards = !axes_[outer_].parallel && axes_[outer_].inverse < 0.0f;
  outer_step_ = backwards ? -1 : 1;
  outer_at_ = backwards ? outer_span_.last : outer_span_.first;
  if (outer_span_.first <= outer_span_.last) enter_column();
}

float RayWalk::line_t(std::size_t axis, std::size_t line) const {
  // The slab test's own expression, so the order of lines and box faces along t is kept.
  return (grid_->lines(axis)[line] - axes_[axis].origin) * axes_[axis].inverse;
}

RayWalk::Span RayWalk::cells_within(std::size_t axis, float from_t, float to_t) const {
  const Axis& ax = axes_[axis];
  if (ax.parallel) {
    // The slab test needs the origin within the box on this axis.
    const CellRange r = cells_touching(*grid_, axis, ax.origin, ax.origin);
    return {r.first, r.last};
  }
  const auto count = static_cast<std::ptrdiff_t>(grid_->cell_count(axis));
  const auto t = [&](std::ptrdiff_t line) { return line_t(axis, static_cast<std::size_t>(line)); };
  // Only the guesses use the points at from_t and to_t; the cells come from the lines' own t.
  const std::ptrdiff_t at_from = grid_->cell_guess(axis, ax.origin + from_t * ax.direction);
  const std::ptrdiff_t at_to = grid_->cell_guess(axis, ax.origin + to_t * ax.direction);
  // Cell j spans t between its two lines; keep the cells whose span meets from_t..to_t.
  if (ax.inverse > 0.0f) {
    return {first_where(count, at_from, [&](std::ptrdiff_t j) { return t(j + 1) >= from_t; }),
            first_where(count, at_to, [&](std::ptrdiff_t j) { return t(j) > to_t; }) - 1};
  }
  return {first_where(count, at_to, [&](std::ptrdiff_t j) { return t(j + 1) <= to_t; }),
          first_where(count, at_from, [&](std::ptrdiff_t j) { return t(j) < from_t; }) - 1};
}

void RayWalk::enter_column() {
  float from_t = from_t_;
  float to_t = to_t_;
  if (!axes_[outer_].parallel) {
    const float a = line_t(outer_, static_cast<std::size_t>(outer_at_));
    const float b = line_t(outer_, static_cast<std::size_t>(outer_at_ + 1));
    from_t = std::max(from_t, std::min(a, b));
    to_t = std::min(to_t, std::max(a, b));
  }
  column_from_t_ = from_t;
  inner_span_ = cells_within(inner_, from_t, to_t);
  inner_at_ = inner_span_.first;
}

std::optional<RayWalk::Batch> RayWalk::next() {
  for (;;) {
    switch (stage_) {
      case Stage::Wide:
        stage_ = Stage::Cells;
        if (!grid_->wide().empty()) return Batch{grid_->wide(), 0.0f};
        break;
      case Stage::Everything:
        stage_ = Stage::Done;
        return Batch{grid_->all(), 0.0f};
      case Stage::Cells: {
        if (outer_at_ < outer_span_.first || outer_at_ > outer_span_.last) {
          stage_ = Stage::Done;
          break;
        }
        if (inner_at_ > inner_span_.last) {
          outer_at_ += outer_step_;
          if (outer_at_ >= outer_span_.first && outer_at_ <= outer_span_.last) enter_column();
          break;
        }
        const auto o = static_cast<std::size_t>(outer_at_);
        const auto i = static_cast<std::size_t>(inner_at_++);
        const std::span<const std::uint32_t> boxes =
            outer_ == 0 ? grid_->cell(o, i) : grid_->cell(i, o);
        if (!boxes.empty()) return Batch{boxes, column_from_t_};
        break;
      }
      case Stage::Done:
        return std::nullopt;
    }
  }
}

}  // namespace quillmere::arena
