// Geometry the graph build and the path search share: arena boxes in metres for the body tests,
// a point in whole centimetres, and the atlas cell of the first paint face that holds a point.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "arena/arena.hpp"

namespace quillmere::bots {

struct MetreBox {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
};

// Every arena box, in metres.
std::vector<MetreBox> metre_boxes(const arena::Arena& arena);

// The arena boxes, in metres, that overlap the region lo..hi (strictly, as below).
void boxes_overlapping(const arena::Arena& arena, glm::vec3 lo, glm::vec3 hi,
                       std::vector<MetreBox>& out);

// True when some box overlaps the open box lo..hi: on every axis the box's minimum lies below hi
// and its maximum above lo, so touching faces do not count.
bool any_box_overlaps(std::span<const MetreBox> boxes, glm::vec3 lo, glm::vec3 hi);

// Each coordinate times 100, truncated toward zero and saturated; NaN gives 0.
glm::ivec3 point_cm(glm::vec3 point);

// The atlas cell of the first face in the arena's list with this axis and facing that holds the
// point (within 12 cm of its plane, inside its extent) and whose mask there is not empty.
std::optional<std::uint32_t> first_face_cell(const arena::Arena& arena, glm::ivec3 point,
                                             std::uint32_t axis, std::uint8_t facing);

}  // namespace quillmere::bots
