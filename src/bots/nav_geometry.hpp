// Geometry the graph build and the path search share: the body test over the arena's boxes near
// a place (arena::boxes_overlapping), a point in whole centimetres, and the atlas cell of the
// first paint face that holds a point.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>

#include "arena/arena.hpp"

namespace quillmere::bots {

// True when some box overlaps the open box lo..hi: on every axis the box's minimum lies below hi
// and its maximum above lo, so touching faces do not count.
bool any_box_overlaps(std::span<const arena::BoxM> boxes, glm::vec3 lo, glm::vec3 hi);

// Each coordinate times 100, truncated toward zero and saturated; NaN gives 0.
glm::ivec3 point_cm(glm::vec3 point);

// The atlas cell of the first face in the arena's list with this axis and facing that holds the
// point (within 12 cm of its plane, inside its extent) and whose mask there is not empty.
std::optional<std::uint32_t> first_face_cell(const arena::Arena& arena, glm::ivec3 point,
                                             std::uint32_t axis, std::uint8_t facing);

}  // namespace quillmere::bots
