// Place lookup: table order decides, the underpass only counts below 2 m, "mid" is the fallback.
#include "arena/places.hpp"

#include <gtest/gtest.h>

namespace quillmere::arena {
namespace {

// The points sit on and just past the edges where the answer changes: at the origin, y 1.99 is
// still underpass while y 2.0 already gives mid. A point that two rectangles hold, such as x -25,
// gets the earlier entry, so reordering PLACES can break these cases.
TEST(PlaceIndexAt, NamesPointsByTheFirstRectangleThatHoldsThem) {
  struct Case {
    glm::vec3 point;
    const char* key;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, "underpass"},
      {{0.0f, 1.99f, 0.0f}, "underpass"},
      {{0.0f, 2.0f, 0.0f}, "mid"},
      {{0.0f, 2.5f, 0.0f}, "mid"},
      {{1.0f, 0.0f, 5.0f}, "underpass"},    // bounds included
      {{-25.0f, 0.0f, 0.0f}, "west_lane"},  // listed before west_base
      {{-30.0f, 1.5f, 0.0f}, "west_base"},
      {{-36.5f, 0.0f, 0.0f}, "mid"},  // in no rectangle
      {{0.0f, 0.0f, -20.0f}, "north_bridge"},
      {{25.0f, 0.0f, 20.0f}, "east_hall"},
      {{30.0f, 0.0f, 20.0f}, "east_hall"},
      {{32.0f, 0.0f, 20.0f}, "se_yard"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PLACES[place_index_at(c.point)].key, c.key)
        << "at " << c.point.x << ", " << c.point.y << ", " << c.point.z;
  }
}

TEST(Places, AreWellFormedRectanglesWithUniqueKeys) {
  for (std::size_t i = 0; i < PLACES.size(); ++i) {
    // Strict comparison also rejects a rectangle of zero width or depth.
    EXPECT_LT(PLACES[i].min_x, PLACES[i].max_x) << PLACES[i].key;
    EXPECT_LT(PLACES[i].min_z, PLACES[i].max_z) << PLACES[i].key;
    EXPECT_FALSE(PLACES[i].display_name.empty()) << PLACES[i].key;
    // Comparing with earlier entries only meets each pair once.
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(PLACES[i].key, PLACES[j].key);
    }
  }
  // Pins the fallback to index 1, so inserting an entry before it fails here.
  EXPECT_EQ(PLACES[1].key, "mid");
}

}  // namespace
}  // namespace quillmere::arena
