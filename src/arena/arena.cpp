// Builds the level's box list in its fixed order and lays out faces, atlas places and mask.
#include "arena/arena.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <glm/common.hpp>
#include <utility>

#include "arena/arena_layout.hpp"
#include "arena/arena_queries.hpp"
#include "eng/core/check.hpp"

namespace quillmere::arena {

namespace {

// 12 fixed boxes plus two for each authored row, post point and column, so 166 means 77 authored
// entries. One more entry raises this by two, or the check in build_arena_boxes stops the program.
inline constexpr std::size_t BOX_COUNT = 166;

// Heights are authored in metres; the product must be rounded to single precision before the
// truncation, which turns 2.1 m into 209 cm.
std::int32_t metres_to_cm(float metres) {
  const float cm = metres * 100.0f;
  return static_cast<std::int32_t>(cm);
}

// A half turn about the vertical axis through the origin: x and z change sign, so the old maximum
// becomes the new minimum. A box from x 100 to 500 ends up from -500 to -100, and heights stay.
ArenaBox mirrored(const ArenaBox& box) {
  ArenaBox mirror = box;
  mirror.min = {-box.max.x, box.min.y, -box.max.z};
  mirror.max = {-box.min.x, box.max.y, -box.min.z};
  return mirror;
}

void add_with_mirror(std::vector<ArenaBox>& boxes, const ArenaBox& box) {
  boxes.push_back(box);
  boxes.push_back(mirrored(box));
}

// These boxes are their own mirror image as a set, so they are added directly and not through
// add_with_mirror.
void add_fixed_boxes(std::vector<ArenaBox>& boxes) {
  boxes.push_back(
      {{-3600, -100, -2400}, {3600, 0, 2400}, FLOOR_COLOUR, BoxKind::Floor, true, true});
  // Each boundary: the low wall that is drawn, then the invisible limit above it.
  constexpr std::array<std::pair<glm::ivec3, glm::ivec3>, 4> boundaries{{
      {{-3700, 0, -2500}, {3700, 0, -2400}},
      {{-3700, 0, 2400}, {3700, 0, 2500}},
      {{-3700, 0, -2400}, {-3600, 0, 2400}},
      {{3600, 0, -2400}, {3700, 0, 2400}},
  }};
  for (const auto& [min, max] : boundaries) {
    boxes.push_back(
        {{min.x, 0, min.z}, {max.x, 320, max.z}, DARK, BoxKind::BoundaryWall, false, true});
    boxes.push_back(
        {{min.x, 320, min.z}, {max.x, 3000, max.z}, DARK, BoxKind::Limit, false, false});
  }
  boxes.push_back({{-500, 0, -500}, {-100, 250, 500}, PALE, BoxKind::Block, true, true});
  boxes.push_back({{100, 0, -500}, {500, 250, 500}, PALE, BoxKind::Block, true, true});
  boxes.push_back({{-100, 209, -500}, {100, 250, 500}, GREY, BoxKind::Bridge, true, true});
}

void add_authored_rows(std::vector<ArenaBox>& boxes) {
  for (const ArenaRow& row : ARENA_ROWS) {
    // Cover and low cover take paint but stay out of the arena's mesh, a tall wall is the reverse,
    // and a limit neither takes paint nor is drawn.
    const bool paintable = row.kind != BoxKind::TallWall && row.kind != BoxKind::Limit;
    const bool drawn =
        row.kind != BoxKind::Cover && row.kind != BoxKind::LowCover && row.kind != BoxKind::Limit;
    add_with_mirror(boxes, {{row.min_x * 100, metres_to_cm(row.min_y), row.min_z * 100},
                            {row.max_x * 100, metres_to_cm(row.max_y), row.max_z * 100},
                            row.colour,
                            row.kind,
                            paintable,
                            drawn});
  }
}

void add_posts_and_columns(std::vector<ArenaBox>& boxes) {
  for (const glm::vec2& point : POST_POINTS) {
    const std::int32_t cx = metres_to_cm(point.x);
    const std::int32_t cz = metres_to_cm(point.y);
    // point.y is the z coordinate. The height is chosen once from the authored point, so a post
    // and its mirror on the other side of the arena are equally tall.
    const std::int32_t top = point.y > 15.0f ? 360 : 209;
    add_with_mirror(
        boxes, {{cx - 15, 0, cz - 15}, {cx + 15, top, cz + 15}, DARK, BoxKind::Post, false, true});
  }
  for (const ArenaColumn& column : ARENA_COLUMNS) {
    add_with_mirror(boxes, {{(column.centre_x - column.half_x) * 100, 0,
                             (column.centre_z - column.half_z) * 100},
                            {(column.centre_x + column.half_x) * 100, metres_to_cm(column.height),
                             (column.centre_z + column.half_z) * 100},
                            DARK,
                            BoxKind::Limit,
                            false,
                            false});
  }
}

PaintSurface make_surface(const ArenaBox& box, std::uint32_t axis, std::uint8_t side) {
  const std::uint32_t u = u_axis(axis);
  const std::uint32_t v = v_axis(axis);
  PaintSurface surface;
  surface.axis = axis;
  surface.plane = side == 1 ? box.max[axis] : box.min[axis];
  surface.u_origin = box.min[u];
  surface.v_origin = box.min[v];
  surface.width = box.max[u] - box.min[u];
  surface.height = box.max[v] - box.min[v];
  // Integer division drops the partial cell: the bridge's side faces are 41 cm high, which gives
  // one whole cell and 16 cm that takes no paint.
  surface.columns = surface.width / CELL_CM;
  surface.rows = surface.height / CELL_CM;
  surface.colour = box.colour;
  surface.side = side;
  surface.drawn = box.drawn ? 1 : 0;
  return surface;
}

// A box standing on the floor has no bottom face at all.
bool has_bottom_face(const ArenaBox& box) { return box.min.y > 0; }

// Faces come out box by box, then by axis, minimum side before maximum. faces_by_box counts on
// this order and on the same bottom-face test, so a face skipped here for another reason has to be
// left out of its count too.
void add_surfaces(Arena& arena) {
  arena.surfaces.clear();
  for (const ArenaBox& box : arena.boxes) {
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      for (std::uint8_t side = 0; side < 2; ++side) {
        const bool bottom = axis == 1 && side == 0;
        if (bottom && !has_bottom_face(box)) {
          continue;
        }
        PaintSurface surface = make_surface(box, axis, side);
        if (box.paintable && !bottom) {
          // The default place of -1, -1 only marks the face as one that needs room; pack_atlas
          // picks the marked faces and overwrites it.
          surface.atlas_place = AtlasPlace{};
        }
        arena.surfaces.push_back(surface);
      }
    }
  }
}

// Shelf packing, tallest faces first; every face keeps one free cell on each side.
void pack_atlas(std::vector<PaintSurface>& surfaces) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    if (surfaces[i].atlas_place) {
      order.push_back(i);
    }
  }
  // Stable, so faces of equal height keep their surface order and each build gives the same atlas.
  // With the tallest first, the first face of a shelf sets its height.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return surfaces[a].rows > surfaces[b].rows;
  });
  std::int32_t column = 1;
  std::int32_t row = 1;
  std::int32_t shelf_height = 0;
  for (const std::size_t index : order) {
    PaintSurface& surface = surfaces[index];
    // A face 200 cells wide still fits at column 823, where it ends at 1022 and column 1023 stays
    // free; from column 824 it opens a new shelf, one free row below the last.
    if (column + surface.columns + 1 > ATLAS_SIZE) {
      row += shelf_height + 1;
      column = 1;
      shelf_height = 0;
    }
    CHECK(row + surface.rows < ATLAS_SIZE, "arena does not fit in the paint atlas");
    surface.atlas_place = AtlasPlace{column, row};
    shelf_height = std::max(shelf_height, surface.rows);
    column += surface.columns + 1;
  }
}

bool overlaps(std::int32_t min_a, std::int32_t max_a, std::int32_t min_b, std::int32_t max_b) {
  return min_a < max_b && min_b < max_a;
}

// The first cell, clamped to 0..count, whose centre (origin + 25 c + 12) is at or past value.
std::int32_t first_cell_from(std::int32_t value, std::int32_t origin, std::int32_t count) {
  // Rounds up to a whole cell in both branches, since integer division alone cuts toward zero.
  // With origin 0 and value 100 the offset is 88 and the result 4: cell 4 has its centre at 112,
  // cell 3 at 87.
  const std::int32_t offset = value - origin - 12;
  const std::int32_t cell = offset <= 0 ? -((-offset) / CELL_CM) : (offset + CELL_CM - 1) / CELL_CM;
  return std::clamp(cell, 0, count);
}

// A cell takes paint unless the point 1 cm in front of its centre lies inside some box. Each box
// that reaches the face's front layer covers the cells whose centres it holds.
void mask_surface(Arena& arena, const PaintSurface& surface, std::vector<std::uint8_t>& covered) {
  const std::uint32_t a = surface.axis;
  const std::uint32_t u = u_axis(a);
  const std::uint32_t v = v_axis(a);
  // One centimetre outside the face's own box, so that box cannot cover its own face.
  const std::int32_t front = surface.side == 1 ? surface.plane + 1 : surface.plane - 1;
  covered.assign(static_cast<std::size_t>(surface.columns) * static_cast<std::size_t>(surface.rows),
                 0);
  for (const ArenaBox& box : arena.boxes) {
    if (!(box.min[a] <= front && front < box.max[a]) ||
        !overlaps(box.min[u], box.max[u], surface.u_origin, surface.u_origin + surface.width) ||
        !overlaps(box.min[v], box.max[v], surface.v_origin, surface.v_origin + surface.height)) {
      continue;
    }
    const std::int32_t c_begin = first_cell_from(box.min[u], surface.u_origin, surface.columns);
    const std::int32_t c_end = first_cell_from(box.max[u], surface.u_origin, surface.columns);
    // Begin and end use the same rounding, so boxes side by side neither miss nor share a cell. On
    // the floor's top, whose rows run along x from -3600, the block from x 100 to 500 covers rows
    // 148 to 163.
    const std::int32_t r_begin = first_cell_from(box.min[v], surface.v_origin, surface.rows);
    const std::int32_t r_end = first_cell_from(box.max[v], surface.v_origin, surface.rows);
    for (std::int32_t r = r_begin; r < r_end; ++r) {
      for (std::int32_t c = c_begin; c < c_end; ++c) {
        covered[static_cast<std::size_t>(r * surface.columns + c)] = 1;
      }
    }
  }
  // The top of any paintable box counts as floor, not just the ground; what remains is side faces,
  // as undersides get no atlas place.
  const std::uint8_t value = (a == 1 && surface.side == 1) ? MASK_FLOOR : MASK_WALL;
  for (std::int32_t r = 0; r < surface.rows; ++r) {
    for (std::int32_t c = 0; c < surface.columns; ++c) {
      if (covered[static_cast<std::size_t>(r * surface.columns + c)] == 0) {
        arena.mask[static_cast<std::size_t>(atlas_index(*surface.atlas_place, c, r))] = value;
      }
    }
  }
}

void fill_mask(Arena& arena) {
  // Starts with the whole atlas closed to paint; mask_surface writes only free cells, so covered
  // cells and the gaps between faces keep MASK_NONE.
  arena.mask.assign(ATLAS_CELLS, MASK_NONE);
  std::vector<std::uint8_t> covered;
  for (const PaintSurface& surface : arena.surfaces) {
    if (surface.atlas_place) {
      mask_surface(arena, surface, covered);
    }
  }
}

glm::vec3 mirrored_point(glm::vec3 p) { return {-p.x, p.y, -p.z}; }

void add_pads_and_spawns(Arena& arena) {
  arena.pads.clear();
  for (const LiftPad& pad : LIFT_PADS) {
    arena.pads.push_back(pad);
    // Negating x and z swaps which corner is smaller, so the minimum and maximum are taken again
    // per axis.
    const glm::vec3 a = mirrored_point(pad.area_min);
    const glm::vec3 b = mirrored_point(pad.area_max);
    arena.pads.push_back({glm::min(a, b), glm::max(a, b), mirrored_point(pad.target)});
  }
  arena.spawn_points.clear();
  for (const glm::vec3& point : RESPAWN_POINTS) {
    arena.spawn_points.push_back(point);
    arena.spawn_points.push_back(mirrored_point(point));
  }
}

// Only faces with a whole cell can answer a point, so only they are listed.
FaceGrid face_grid_of(const std::vector<PaintSurface>& surfaces) {
  std::vector<FaceFootprint> footprints;
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    const PaintSurface& s = surfaces[i];
    if (!s.atlas_place || s.columns <= 0 || s.rows <= 0) continue;
    // Per world axis, the range a point must lie in: near the plane, or within the extent.
    std::array<std::int64_t, 3> lo{};
    std::array<std::int64_t, 3> hi{};
    lo[s.axis] = std::int64_t{s.plane} - FACE_REACH_CM;
    hi[s.axis] = std::int64_t{s.plane} + FACE_REACH_CM;
    lo[u_axis(s.axis)] = s.u_origin;
    // Both ends are inclusive, hence the -1: a face 200 cm wide from origin 0 accepts 0 to 199.
    hi[u_axis(s.axis)] = std::int64_t{s.u_origin} + s.width - 1;
    lo[v_axis(s.axis)] = s.v_origin;
    hi[v_axis(s.axis)] = std::int64_t{s.v_origin} + s.height - 1;
    // Only the x and z ranges go in, so the height is no part of the footprint; the index ties it
    // back to the surface list.
    footprints.push_back(
        {static_cast<std::uint32_t>(i), s.axis, s.side, lo[0], hi[0], lo[2], hi[2]});
  }
  return FaceGrid(footprints);
}

}  // namespace

Arena build_arena_boxes() {
  std::vector<ArenaBox> boxes;
  boxes.reserve(BOX_COUNT);
  add_fixed_boxes(boxes);
  add_authored_rows(boxes);
  add_posts_and_columns(boxes);
  CHECK(boxes.size() == BOX_COUNT, "arena box list has the wrong length");
  return layout_paint_surfaces(std::move(boxes));
}

Arena layout_paint_surfaces(std::vector<ArenaBox> boxes) {
  Arena arena;
  arena.boxes = std::move(boxes);
  // The order matters: packing needs the marks from add_surfaces, the mask needs the places from
  // packing, and the face grid takes only placed faces.
  add_surfaces(arena);
  pack_atlas(arena.surfaces);
  fill_mask(arena);
  add_pads_and_spawns(arena);
  arena.box_grid = BoxGrid(boxes_in_metres(arena.boxes));
  arena.face_grid = face_grid_of(arena.surfaces);
  return arena;
}

// The spans point into the arena's own surface list, so they hold only while the arena lives and
// that list is not resized.
std::vector<std::span<const PaintSurface>> faces_by_box(const Arena& arena) {
  std::vector<std::span<const PaintSurface>> faces;
  faces.reserve(arena.boxes.size());
  std::size_t first = 0;
  for (const ArenaBox& box : arena.boxes) {
    const std::size_t count = has_bottom_face(box) ? 6 : 5;
    CHECK(first + count <= arena.surfaces.size(), "the arena's surfaces follow its boxes");
    faces.emplace_back(arena.surfaces.data() + first, count);
    first += count;
  }
  CHECK(first == arena.surfaces.size(), "the arena's surfaces follow its boxes");
  return faces;
}

// Compares the number of boxes only, not their coordinates.
bool has_box_grid(const Arena& arena) {
  return arena.box_grid.boxes().size() == arena.boxes.size();
}

}  // namespace quillmere::arena
