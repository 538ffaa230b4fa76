// The focus rules over plain button lists: the spatial move and Tab.
#include "ui/menu_button.hpp"

#include <gtest/gtest.h>

namespace quillmere::ui {
namespace {

// A column of three over a row of three, 100 px apart, like a small menu screen:
//            1 (300, 100)
//            2 (300, 200)
//   5 (200, 300)  6 (300, 310)  7 (400, 300)
const std::vector<FocusEntry> SCREEN = {
    {1, {300, 100}}, {2, {300, 200}}, {5, {200, 300}}, {6, {300, 310}}, {7, {400, 300}},
};

TEST(MoveMenuFocus, NearestAheadWeighingSidewaysThreeTimesThenWrapping) {
  struct Case {
    const char* name;
    std::uint8_t from;
    glm::ivec2 direction;
    std::vector<FocusEntry> entries;
    std::optional<std::uint8_t> to;
  };
  const Case cases[] = {
      {"down the column", 1, {0, 1}, SCREEN, 2},
      // 5: forward 100, lateral 100 (400); 6: forward 110, lateral 0 (110).
      {"down prefers the button straight ahead", 2, {0, 1}, SCREEN, 6},
      {"up from the row", 6, {0, -1}, SCREEN, 2},
      {"right along the row", 5, {1, 0}, SCREEN, 6},
      {"left along the row", 7, {-1, 0}, SCREEN, 6},
      // Nothing right of 7: back to the farthest within 40 px of its row, 5 at 200 px.
      {"right from the end wraps to the row's start", 7, {1, 0}, SCREEN, 5},
      {"down from the bottom wraps to the top of the column", 6, {0, 1}, SCREEN, 1},
      // 5 lies 100 px left and 200 px down: ahead, at a score of 100 + 3 x 200.
      {"far sideways still counts when ahead", 1, {-1, 0}, SCREEN, 5},
      {"nothing ahead and nothing on the line",
       1,
       {0, -1},
       {{1, {300, 100}}, {2, {500, 300}}},
       std::nullopt},
      // 2 would win if it counted as ahead; as it is, the wrap takes the farthest behind.
      {"one pixel ahead is not ahead", 1, {1, 0}, {{1, {0, 0}}, {2, {1, 0}}, {3, {-50, 0}}}, 3},
      {"unknown focus does not move", 9, {0, 1}, SCREEN, std::nullopt},
      {"empty list", 1, {0, 1}, {}, std::nullopt},
      // Equal scores ahead: the first in list order; equal distances behind: the last.
      {"tie ahead takes the first", 1, {0, 1}, {{1, {0, 0}}, {3, {10, 50}}, {2, {-10, 50}}}, 3},
      {"tie behind takes the last", 1, {1, 0}, {{1, {100, 0}}, {3, {0, 10}}, {2, {0, -10}}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(move_menu_focus(c.from, c.direction, c.entries), c.to);
  }
}

TEST(MoveMenuFocus, SharedOrdersMoveFromTheFirstAndNeverOntoTheirOwnOrder) {
  const std::vector<FocusEntry> entries = {{4, {0, 0}}, {4, {0, 100}}, {5, {0, 200}}};
  EXPECT_EQ(move_menu_focus(4, {0, 1}, entries), 5);
  EXPECT_EQ(move_menu_focus(5, {0, -1}, entries), 4);
}

TEST(TabMenuFocus, NextOrderUpWrappingToTheSmallest) {
  const std::vector<FocusEntry> entries = {{12, {}}, {0, {}}, {3, {}}, {7, {}}};
  EXPECT_EQ(tab_menu_focus(0, entries), 3);
  EXPECT_EQ(tab_menu_focus(7, entries), 12);
  EXPECT_EQ(tab_menu_focus(12, entries), 0);
  EXPECT_EQ(tab_menu_focus(5, entries), std::nullopt);
  EXPECT_EQ(tab_menu_focus(0, {}), std::nullopt);
}

}  // namespace
}  // namespace quillmere::ui
