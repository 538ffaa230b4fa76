// The one fixed level: its boxes, every face with its place in the paint atlas, the atlas
// mask, the lift pads and the respawn candidates. Built once at start-up, read-only after.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "arena/box_grid.hpp"
#include "arena/face_grid.hpp"

namespace quillmere::arena {

// The paint atlas is ATLAS_SIZE x ATLAS_SIZE cells of CELL_CM centimetres.
inline constexpr std::int32_t ATLAS_SIZE = 1024;
inline constexpr std::int32_t ATLAS_CELLS = ATLAS_SIZE * ATLAS_SIZE;
inline constexpr std::int32_t CELL_CM = 25;

// Atlas mask values.
inline constexpr std::uint8_t MASK_NONE = 0;
inline constexpr std::uint8_t MASK_WALL = 1;
inline constexpr std::uint8_t MASK_FLOOR = 2;

enum class BoxKind : std::uint8_t {
  Floor = 0,
  BoundaryWall = 1,
  Block = 2,
  Step = 3,
  Bridge = 4,
  Post = 5,
  Cover = 6,
  LowCover = 7,
  TallWall = 8,
  Limit = 9,
};

// Integer centimetres; a point is inside when min <= p < max on all three axes.
struct ArenaBox {
  glm::ivec3 min{0};
  glm::ivec3 max{0};
  glm::vec3 colour{0.0f};
  BoxKind kind = BoxKind::Floor;
  bool paintable = false;
  // The box's faces belong to the arena's own mesh.
  bool drawn = false;
};

struct AtlasPlace {
  std::int32_t column = -1;
  std::int32_t row = -1;
};

// One face of one box. For normal axis a the in-plane axes are u = (a + 1) mod 3 and
// v = (a + 2) mod 3; all lengths are centimetres.
struct PaintSurface {
  std::uint32_t axis = 0;
  // Absent for a face that takes no paint.
  std::optional<AtlasPlace> atlas_place;
  std::int32_t plane = 0;
  std::int32_t u_origin = 0;
  std::int32_t v_origin = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Whole cells only: a trailing partial cell has no atlas cell.
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  glm::vec3 colour{0.0f};
  // 0: the face at the box's minimum (looks toward -axis); 1: the face at the maximum.
  std::uint8_t side = 0;
  std::uint8_t drawn = 0;
};

// A floor pad that throws a champion onto a higher level; metres.
struct LiftPad {
  glm::vec3 area_min{0.0f};
  glm::vec3 area_max{0.0f};
  glm::vec3 target{0.0f};
};

// A point this near a face's plane (cm, either side) lies on the face.
inline constexpr std::int32_t FACE_REACH_CM = 12;

struct Arena {
  std::vector<ArenaBox> boxes;
  std::vector<PaintSurface> surfaces;
  // The boxes in metres with their grid, built from `boxes` by layout_paint_surfaces.
  BoxGrid box_grid;
  // The placed faces with a whole cell, by where a point must lie to be on them (within
  // FACE_REACH_CM of the plane); built by layout_paint_surfaces.
  FaceGrid face_grid;
  // Index row * ATLAS_SIZE + column; MASK_NONE, MASK_WALL or MASK_FLOOR.
  std::vector<std::uint8_t> mask;
  std::vector<LiftPad> pads;
  // Metres; index 2k is an authored point, 2k + 1 its mirror.
  std::vector<glm::vec3> spawn_points;
};

constexpr std::uint32_t u_axis(std::uint32_t axis) { return (axis + 1) % 3; }
constexpr std::uint32_t v_axis(std::uint32_t axis) { return (axis + 2) % 3; }

// Atlas index of cell (c, r) of a placed face.
constexpr std::int32_t atlas_index(const AtlasPlace& place, std::int32_t c, std::int32_t r) {
  return (place.row + r) * ATLAS_SIZE + place.column + c;
}

// Builds every box of the level in its fixed order and lays out the faces.
Arena build_arena_boxes();

// Adds faces, atlas places, mask, pads, spawn points, the box grid and the face grid to a box
// list. Stops the program when the faces do not fit in the atlas.
Arena layout_paint_surfaces(std::vector<ArenaBox> boxes);

// Each box's faces among the surfaces, in box order: a laid-out arena lists them box after box,
// five for a box standing on the floor (no bottom face), six for one above it. An arena whose
// surfaces do not add up to its boxes' stops the program.
std::vector<std::span<const PaintSurface>> faces_by_box(const Arena& arena);

// True when the box grid was built from the arena's box list: always for a laid-out arena, not
// for one whose boxes were set by hand.
bool has_box_grid(const Arena& arena);

}  // namespace quillmere::arena
