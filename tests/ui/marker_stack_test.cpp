// Stacking screen markers: a box that would overlap a fixed marker, one before it or a panel moves
// straight up or down by the least that clears them and stays on screen.
#include "ui/marker_stack.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quillmere::ui {
namespace {

// A marker box 190 x 58 with its top-left corner at (x, y).
ScreenRect box_at(float x, float y) { return {{x, y}, {x + 190.0f, y + 58.0f}}; }

TEST(StackMarkers, MovesEachOverlapByTheLeastThatClearsIt) {
  struct Case {
    const char* name;
    std::vector<ScreenRect> fixed;
    std::vector<ScreenRect> boxes;
    std::vector<ScreenRect> panels;
    std::vector<float> moves;
    float screen_height = 720.0f;
  };
  const Case cases[] = {
      {"apart ones stay",
       {},
       {box_at(100, 100), box_at(292, 110), box_at(100, 160)},
       {},
       {0, 0, 0}},
      {"a little below goes below", {}, {box_at(500, 300), box_at(520, 320)}, {}, {0, 40}},
      {"a little above goes above", {}, {box_at(500, 300), box_at(480, 280)}, {}, {0, -40}},
      {"the same spot goes up, the next down",
       {},
       {box_at(500, 300), box_at(500, 300), box_at(500, 300)},
       {},
       {0, -60, 60}},
      {"no room above the screen's top", {}, {box_at(500, 10), box_at(500, 0)}, {}, {0, 70}},
      {"no room below the screen's bottom", {}, {box_at(500, 660), box_at(500, 662)}, {}, {0, -62}},
      {"a move keeps clear of a panel",
       {},
       {box_at(500, 300), box_at(500, 290)},
       {{{450, 200}, {800, 240}}},
       {0, 70}},
      {"a box on a panel moves off it", {}, {box_at(500, 300)}, {{{450, 280}, {800, 320}}}, {22}},
      // Two fixed markers over each other stay so; a box moves round both as they stand.
      {"fixed ones keep their places",
       {box_at(500, 300), box_at(500, 300)},
       {box_at(500, 300)},
       {},
       {-60}},
      {"no spot clear of the panels: clear of the markers",
       {box_at(500, 0)},
       {box_at(500, 10)},
       {{{0, 0}, {1280, 178}}},
       {50},
       178.0f},
      {"no clear spot: stays",
       {},
       {box_at(500, 0), box_at(500, 60), box_at(500, 120), box_at(500, 60)},
       {},
       {0, 0, 0, 0},
       178.0f},
  };
  for (const Case& c : cases) {
    const std::vector<float> moves = stack_markers(c.fixed, c.boxes, c.panels, c.screen_height);
    ASSERT_EQ(moves.size(), c.moves.size()) << c.name;
    for (std::size_t i = 0; i < moves.size(); ++i)
      EXPECT_FLOAT_EQ(moves[i], c.moves[i]) << c.name << " " << i;
  }
}

}  // namespace
}  // namespace quillmere::ui
