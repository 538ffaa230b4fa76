// The arena's paintable faces in a uniform grid over the floor plane (x, z, centimetres), one
// grid per axis and side, built once with the arena: a point finds the few faces it may lie on
// instead of walking every face.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillmere::arena {

// Where on the floor plane a point must lie to be on a face: x and z ranges in centimetres,
// bounds included.
struct FaceFootprint {
  std::uint32_t face = 0;
  std::uint32_t axis = 0;
  std::uint32_t side = 0;
  std::int64_t min_x = 0;
  std::int64_t max_x = 0;
  std::int64_t min_z = 0;
  std::int64_t max_z = 0;
};

class FaceGrid {
 public:
  FaceGrid() = default;
  explicit FaceGrid(const std::vector<FaceFootprint>& footprints);

  // The faces of an axis and side whose footprint may hold (x, z), in ascending face order.
  std::span<const std::uint32_t> faces_at(std::uint32_t axis, std::uint32_t side, std::int64_t x,
                                          std::int64_t z) const;

 private:
  std::int64_t origin_x_ = 0;
  std::int64_t origin_z_ = 0;
  std::int64_t columns_ = 0;
  std::int64_t rows_ = 0;
  // Per axis and side (axis * 2 + side): cell c lists faces_[g][start_[g][c]] up to
  // faces_[g][start_[g][c + 1]], c = row * columns + column.
  std::array<std::vector<std::uint32_t>, 6> start_;
  std::array<std::vector<std::uint32_t>, 6> faces_;
};

}  // namespace quillmere::arena
