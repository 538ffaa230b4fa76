// Lists each face in every cell its footprint touches, in whole centimetres, so the lookup is
// exact: a point lies in one cell, and every face it can lie on is listed there.
#include "arena/face_grid.hpp"

#include <algorithm>
#include <limits>

namespace quillmere::arena {
namespace {

inline constexpr std::int64_t CELL_CM = 200;

// Floor division, so negative coordinates fall in the cell below.
std::int64_t cell_of(std::int64_t value, std::int64_t origin) {
  const std::int64_t offset = value - origin;
  return offset >= 0 ? offset / CELL_CM : -((-offset + CELL_CM - 1) / CELL_CM);
}

}  // namespace

FaceGrid::FaceGrid(const std::vector<FaceFootprint>& footprints) {
  if (footprints.empty()) return;
  std::int64_t max_x = std::numeric_limits<std::int64_t>::min();
  std::int64_t max_z = std::numeric_limits<std::int64_t>::min();
  origin_x_ = std::numeric_limits<std::int64_t>::max();
  origin_z_ = std::numeric_limits<std::int64_t>::max();
  for (const FaceFootprint& f : footprints) {
    origin_x_ = std::min(origin_x_, f.min_x);
    origin_z_ = std::min(origin_z_, f.min_z);
    max_x = std::max(max_x, f.max_x);
    max_z = std::max(max_z, f.max_z);
  }
  columns_ = cell_of(max_x, origin_x_) + 1;
  rows_ = cell_of(max_z, origin_z_) + 1;
  const auto cells = static_cast<std::size_t>(columns_ * rows_);
  std::array<std::vector<std::uint32_t>, 6> counts;
  for (std::vector<std::uint32_t>& c : counts) c.assign(cells, 0);
  const auto each_cell = [&](const FaceFootprint& f, auto&& fn) {
    for (std::int64_t r = cell_of(f.min_z, origin_z_); r <= cell_of(f.max_z, origin_z_); ++r) {
      for (std::int64_t c = cell_of(f.min_x, origin_x_); c <= cell_of(f.max_x, origin_x_); ++c) {
        fn(static_cast<std::size_t>(r * columns_ + c));
      }
    }
  };
  for (const FaceFootprint& f : footprints) {
    each_cell(f, [&](std::size_t cell) { ++counts[f.axis * 2 + f.side][cell]; });
  }
  for (std::size_t g = 0; g < 6; ++g) {
    start_[g].assign(cells + 1, 0);
    for (std::size_t c = 0; c < cells; ++c) start_[g][c + 1] = start_[g][c] + counts[g][c];
    faces_[g].resize(start_[g].back());
  }
  // Footprints come in face order, so every cell lists its faces in that order.
  std::array<std::vector<std::uint32_t>, 6> fill;
  for (std::size_t g = 0; g < 6; ++g) fill[g].assign(start_[g].begin(), start_[g].end() - 1);
  for (const FaceFootprint& f : footprints) {
    const std::size_t g = f.axis * 2 + f.side;
    each_cell(f, [&](std::size_t cell) { faces_[g][fill[g][cell]++] = f.face; });
  }
}

std::span<const std::uint32_t> FaceGrid::faces_at(std::uint32_t axis, std::uint32_t side,
                                                  std::int64_t x, std::int64_t z) const {
  if (axis > 2 || side > 1 || columns_ == 0) return {};
  const std::int64_t column = cell_of(x, origin_x_);
  const std::int64_t row = cell_of(z, origin_z_);
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return {};
  const std::size_t g = axis * 2 + side;
  const auto cell = static_cast<std::size_t>(row * columns_ + column);
  return std::span<const std::uint32_t>(faces_[g]).subspan(start_[g][cell],
                                                           start_[g][cell + 1] - start_[g][cell]);
}

}  // namespace quillmere::arena
