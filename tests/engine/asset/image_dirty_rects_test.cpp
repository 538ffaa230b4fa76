// Dirty-rectangle bookkeeping of CPU images: clamping to the image, merging
// of overlapping and touching changes, and the bounding-box fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/asset/image.hpp"

namespace {

using eng::ImageRect;

// Marks rectangles on CPU images and compares the dirty list that results. The table runs each
// case on a new 16 by 8 image, and the second test fills the list to its limit and then adds one
// more. Rectangles are given as x, y, width and height.
struct DirtyCase {
  std::string name;
  std::vector<ImageRect> marks;
  std::vector<ImageRect> expected;
};

TEST(ImageDirtyRects, MarksAreClampedAndMerged) {
  const std::vector<DirtyCase> cases = {
      {"one rect inside", {{2, 3, 4, 2}}, {{2, 3, 4, 2}}},
      {"clamped at the right and bottom edges", {{14, 6, 10, 10}}, {{14, 6, 2, 2}}},
      {"outside the image is dropped", {{16, 0, 4, 4}, {0, 8, 1, 1}}, {}},
      {"empty is dropped", {{3, 3, 0, 5}, {3, 3, 5, 0}}, {}},
      {"apart rects stay apart", {{0, 0, 2, 2}, {8, 4, 2, 2}}, {{0, 0, 2, 2}, {8, 4, 2, 2}}},
      {"overlapping rects merge", {{0, 0, 4, 4}, {2, 2, 4, 4}}, {{0, 0, 6, 6}}},
      {"touching cells merge", {{5, 5, 1, 1}, {6, 5, 1, 1}, {5, 6, 1, 1}}, {{5, 5, 2, 2}}},
      {"a repeated cell is kept once", {{1, 1, 1, 1}, {1, 1, 1, 1}}, {{1, 1, 1, 1}}},
      // The third rect joins the first two, which then form one box.
      {"a bridge merges earlier rects", {{0, 0, 1, 1}, {4, 0, 1, 1}, {1, 0, 3, 1}}, {{0, 0, 5, 1}}},
  };
  for (const DirtyCase& c : cases) {
    // The size decides the clamping: {14, 6, 10, 10} keeps 16 - 14 = 2 columns and 8 - 6 = 2 rows.
    eng::Image image = eng::Image::filled(16, 8, 0, 0, 0, 255);
    for (const ImageRect& r : c.marks) image.mark_dirty(r);
    EXPECT_EQ(image.dirty_rects, c.expected) << c.name;
  }
}

TEST(ImageDirtyRects, TooManyRectsBecomeTheirBoundingBox) {
  eng::Image image = eng::Image::filled(64, 64, 0, 0, 0, 255);
  // Steps of 4 and 3 leave gaps between the single cells, so none merge and the list is exactly
  // full.
  for (std::uint32_t i = 0; i < eng::MAX_DIRTY_RECTS; ++i) image.mark_dirty({i * 4, i * 3, 1, 1});
  EXPECT_EQ(image.dirty_rects.size(), eng::MAX_DIRTY_RECTS);
  image.mark_dirty({60, 2, 2, 2});
  const std::uint32_t last = (eng::MAX_DIRTY_RECTS - 1) * 3;
  // The box starts at the first cell, {0, 0}. It reaches x = 60 + 2 = 62 through the extra rect,
  // and one row past the last cell's y.
  EXPECT_EQ(image.dirty_rects, std::vector<ImageRect>({{0, 0, 62, last + 1}}));
}

}  // namespace
