// The arena's boxes in metres with a uniform grid of their indices over the floor plane (x, z),
// built once with the arena, so a ray, a segment or a body tests only the boxes near it. Every
// answer equals a scan of the whole list in order: the grid only skips boxes that cannot count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

namespace quillmere::arena {

// An arena box as the queries see it: its centimetres divided by 100 in single precision.
struct BoxM {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
};

class BoxGrid {
 public:
  BoxGrid() = default;
  explicit BoxGrid(std::vector<BoxM> boxes);

  const std::vector<BoxM>& boxes() const { return boxes_; }

  // Axis 0 is x, axis 1 is z. Cell j of an axis spans lines(axis)[j] to lines(axis)[j + 1];
  // every listed box lies within the lines.
  const std::vector<float>& lines(std::size_t axis) const { return lines_[axis]; }
  std::size_t cell_count(std::size_t axis) const {
    return lines_[axis].empty() ? 0 : lines_[axis].size() - 1;
  }
  // The boxes of one cell, in list order.
  std::span<const std::uint32_t> cell(std::size_t column, std::size_t row) const {
    const std::size_t c = row * cell_count(0) + column;
    return std::span<const std::uint32_t>(cell_boxes_)
        .subspan(cell_start_[c], cell_start_[c + 1] - cell_start_[c]);
  }
  // A cell near a coordinate of an axis, 0 to cell_count: where searches for the exact cell
  // start, as the lines are evenly spaced.
  std::ptrdiff_t cell_guess(std::size_t axis, float coordinate) const;
  // Boxes too large to list per cell (the floor slab, the boundary): every query tests them.
  std::span<const std::uint32_t> wide() const { return wide_; }
  // Every box in list order, for rays no grid walk can follow.
  std::span<const std::uint32_t> all() const { return all_; }

 private:
  std::vector<BoxM> boxes_;
  std::array<std::vector<float>, 2> lines_;
  std::array<float, 2> cells_per_metre_{};
  // Cell (column, row) lists cell_boxes_[cell_start_[c]] .. cell_boxes_[cell_start_[c + 1]],
  // c = row * columns + column.
  std::vector<std::uint32_t> cell_start_;
  std::vector<std::uint32_t> cell_boxes_;
  std::vector<std::uint32_t> wide_;
  std::vector<std::uint32_t> all_;
};

// A block of grid cells, columns along x and rows along z, bounds included.
struct CellBlock {
  std::ptrdiff_t first_column = 0;
  std::ptrdiff_t last_column = -1;
  std::ptrdiff_t first_row = 0;
  std::ptrdiff_t last_row = -1;

  std::size_t size() const {
    if (last_column < first_column || last_row < first_row) return 0;
    return static_cast<std::size_t>(last_column - first_column + 1) *
           static_cast<std::size_t>(last_row - first_row + 1);
  }
};

// The cells that meet the area from min to max on the floor plane (x and z, bounds included):
// a listed box that meets the area, touching included, is listed in one of them. Needs bounds
// that are not not-a-number.
CellBlock cells_meeting(const BoxGrid& grid, glm::vec3 min, glm::vec3 max);

// The first box in list order that the volume min..max overlaps strictly on all three axes
// (touching faces do not overlap).
std::optional<std::size_t> first_box_overlapping(const BoxGrid& grid, glm::vec3 min, glm::vec3 max);

// The boxes a ray origin + t direction with 0 <= t <= max_t may enter, cell by cell in the order
// the ray meets the cells. Any box whose slab test (ray_box_slab) hits at some t in that range
// is handed out at least once, in a batch whose from_t is at most that t; from_t never falls
// from one batch to the next, so a caller that has found a hit at t can stop at the first batch
// whose from_t exceeds t. A box may come in several batches.
class RayWalk {
 public:
  struct Batch {
    std::span<const std::uint32_t> boxes;
    float from_t = 0.0f;
  };

  RayWalk(const BoxGrid& grid, glm::vec3 origin, glm::vec3 direction, float max_t);

  std::optional<Batch> next();

 private:
  struct Axis {
    // The ray runs parallel to the axis (as the slab test decides it).
    bool parallel = true;
    float origin = 0.0f;
    float direction = 0.0f;
    float inverse = 0.0f;
  };
  struct Span {
    std::ptrdiff_t first = 0;
    std::ptrdiff_t last = -1;
  };

  float line_t(std::size_t axis, std::size_t line) const;
  Span cells_within(std::size_t axis, float from_t, float to_t) const;
  void enter_column();

  const BoxGrid* grid_;
  std::array<Axis, 2> axes_{};
  float from_t_ = 0.0f;
  float to_t_ = -1.0f;
  // The walk goes along the outer axis and takes the inner cells of each outer cell.
  std::size_t outer_ = 0;
  std::size_t inner_ = 1;
  Span outer_span_;
  std::ptrdiff_t outer_at_ = 0;
  std::ptrdiff_t outer_step_ = 1;
  Span inner_span_;
  std::ptrdiff_t inner_at_ = 0;
  float column_from_t_ = 0.0f;
  enum class Stage { Wide, Everything, Cells, Done } stage_ = Stage::Done;
};

}  // namespace quillmere::arena
