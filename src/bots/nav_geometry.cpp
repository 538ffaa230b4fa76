// Body tests against the arena's boxes and paint faces under graph points.
#include "bots/nav_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "arena/arena_queries.hpp"
#include "eng/core/check.hpp"

namespace quillmere::bots {

namespace {

// Converting NaN or an out-of-range float to an integer is undefined in C++, so those values are
// settled before the cast. In range, -1.239 m becomes -123.9 and then -123.
std::int32_t to_cm(float metres) {
  const float cm = metres * 100.0f;
  if (std::isnan(cm)) return 0;
  // 2^31 is exact in float; everything from it up saturates.
  if (cm >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (cm <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(cm);
}

std::optional<std::uint32_t> face_cell(const arena::Arena& arena, const arena::PaintSurface& face,
                                       glm::ivec3 point) {
  if (!face.atlas_place) return std::nullopt;
  const std::uint32_t a = face.axis;
  const std::uint32_t u = arena::u_axis(a);
  const std::uint32_t v = arena::v_axis(a);
  // The difference is taken in 64 bits because a saturated coordinate minus the plane could
  // overflow 32. A point exactly at the reach still counts, on either side of the plane.
  if (std::llabs(static_cast<std::int64_t>(point[a]) - face.plane) > arena::FACE_REACH_CM)
    return std::nullopt;
  const std::int64_t du = static_cast<std::int64_t>(point[u]) - face.u_origin;
  const std::int64_t dv = static_cast<std::int64_t>(point[v]) - face.v_origin;
  // The extent is half-open: a point at offset 0 is on the face, one at offset width or height is
  // not.
  if (du < 0 || du >= face.width || dv < 0 || dv >= face.height) return std::nullopt;
  // The clamp gives a leftover strip past the last whole cell to that cell: on a face 2.5 cells
  // wide with 2 columns, an offset of 2.2 cells yields index 2, clamped to 1.
  const std::int64_t column =
      face.atlas_place->column + std::min<std::int64_t>(face.columns - 1, du / arena::CELL_CM);
  const std::int64_t row =
      face.atlas_place->row + std::min<std::int64_t>(face.rows - 1, dv / arena::CELL_CM);
  const std::int64_t cell = column + row * arena::ATLAS_SIZE;
  // Column and row are tested separately because a column past the atlas edge would still form a
  // valid index, one in the next row.
  CHECK(column >= 0 && column < arena::ATLAS_SIZE && row >= 0 && row < arena::ATLAS_SIZE &&
            static_cast<std::uint64_t>(cell) < arena.mask.size(),
        "paint face cell outside the atlas");
  if (arena.mask[static_cast<std::size_t>(cell)] == arena::MASK_NONE) return std::nullopt;
  return static_cast<std::uint32_t>(cell);
}

bool overlaps(const arena::BoxM& box, glm::vec3 lo, glm::vec3 hi) {
  return box.min.x < hi.x && box.max.x > lo.x && box.min.y < hi.y && box.max.y > lo.y &&
         box.min.z < hi.z && box.max.z > lo.z;
}

}  // namespace

bool any_box_overlaps(std::span<const arena::BoxM> boxes, glm::vec3 lo, glm::vec3 hi) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const arena::BoxM& box) { return overlaps(box, lo, hi); });
}

glm::ivec3 point_cm(glm::vec3 point) { return {to_cm(point.x), to_cm(point.y), to_cm(point.z)}; }

std::optional<std::uint32_t> first_face_cell(const arena::Arena& arena, glm::ivec3 point,
                                             std::uint32_t axis, std::uint8_t facing) {
  // Only faces with a whole cell are listed in the face grid; the others have no cell of their own
  // in the atlas, only empty padding.
  for (const std::uint32_t face : arena.face_grid.faces_at(axis, facing, point.x, point.z)) {
    // A face that contains the point but is masked out there does not end the search; a later one
    // may still supply the cell.
    if (const std::optional<std::uint32_t> cell = face_cell(arena, arena.surfaces[face], point))
      return cell;
  }
  return std::nullopt;
}

}  // namespace quillmere::bots
