// Names the place of a world point from the floor rectangles.
#include "arena/places.hpp"

namespace quillmere::arena {

namespace {

inline constexpr std::size_t MID_INDEX = 1;
inline constexpr float UNDERPASS_CEILING_M = 2.0f;

bool contains(const Place& place, float x, float z) {
  return place.min_x <= x && x <= place.max_x && place.min_z <= z && z <= place.max_z;
}

}  // namespace

std::size_t place_index_at(glm::vec3 point) {
  const bool above_underpass = point.y >= UNDERPASS_CEILING_M;
  for (std::size_t i = 0; i < PLACES.size(); ++i) {
    if (above_underpass && PLACES[i].key == "underpass") {
      continue;
    }
    if (contains(PLACES[i], point.x, point.z)) {
      return i;
    }
  }
  return MID_INDEX;
}

}  // namespace quillmere::arena
