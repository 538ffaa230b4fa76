// Paint splats against the built arena: reference cell counts, stamp ordering, masks and counts.
#include "paint/paint_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace quillmere::paint {
namespace {

using arena::Arena;

// Positions and the radius are whole centimetres, while paint_at below takes metres: a splat at z
// -1000 is read back at z -10.0. The seed defaults to 0 so that the tests with fixed cell counts
// always send the same splat.
PaintSplat splat_at(std::int32_t x, std::int32_t y, std::int32_t z, std::uint16_t radius,
                    std::uint8_t team, std::uint32_t stamp, std::uint16_t seed = 0) {
  return {x, y, z, radius, team, stamp, seed};
}

// The arena is built once for the suite and shared as const, while googletest constructs a new
// fixture, and with it a new grid, for every test. Paint therefore cannot leak from one test into
// the next.
class PaintGridTest : public ::testing::Test {
 protected:
  // This runs before the first fixture object exists, which the grid member needs: its initializer
  // dereferences arena_.
  static void SetUpTestSuite() { arena_ = std::make_unique<Arena>(arena::build_arena_boxes()); }
  static void TearDownTestSuite() { arena_.reset(); }
  static const Arena& arena() { return *arena_; }

  PaintGrid grid = paint_grid_new(arena());

  // Tallies the entries of the changed list by the mask of their cell. A cell that changed twice
  // is listed twice and counts twice here, so this equals a number of cells only while nothing has
  // been repainted.
  std::array<std::uint32_t, 3> changed_by_mask() const {
    std::array<std::uint32_t, 3> counts{};
    for (const std::uint32_t pos : grid.changed) {
      ++counts[arena().mask[pos]];
    }
    return counts;
  }

  // Argument evaluation order and the distributions' output may differ between compilers, so one
  // seed need not give the same splats everywhere. The callers compare two grids or recount cells
  // instead of expecting exact numbers. Stamps may repeat within one list.
  std::vector<PaintSplat> random_splats(std::uint32_t seed, int count) const {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::int32_t> x(-3700, 3700);
    std::uniform_int_distribution<std::int32_t> y(-50, 800);
    std::uniform_int_distribution<std::int32_t> z(-2500, 2500);
    std::uniform_int_distribution<int> radius(0, 400);
    std::uniform_int_distribution<std::uint32_t> stamp(1, 5000);
    std::vector<PaintSplat> splats;
    for (int i = 0; i < count; ++i) {
      splats.push_back(splat_at(x(rng), y(rng), z(rng), static_cast<std::uint16_t>(radius(rng)),
                                static_cast<std::uint8_t>(rng() & 1u), stamp(rng),
                                static_cast<std::uint16_t>(rng())));
    }
    return splats;
  }

 private:
  static std::unique_ptr<Arena> arena_;
};

std::unique_ptr<Arena> PaintGridTest::arena_;

TEST_F(PaintGridTest, StartsEmptyWithTheLevelsFloorTotal) {
  // This total follows from the built arena's layout. A change to the boxes or to the cell masks
  // changes it here, in the coverage fraction and in the clearing test.
  EXPECT_EQ(grid.floor_total, 56712u);
  EXPECT_EQ(grid.floor_counts[0], 0u);
  EXPECT_EQ(grid.floor_counts[1], 0u);
  EXPECT_EQ(grid.cells.size(), static_cast<std::size_t>(arena::ATLAS_CELLS));
  EXPECT_EQ(grid.stamps.size(), static_cast<std::size_t>(arena::ATLAS_CELLS));
  EXPECT_TRUE(grid.changed.empty());
  EXPECT_EQ(floor_coverage(grid, 0), 0.0f);
}

TEST_F(PaintGridTest, SplatUnderTheNorthBridgePaintsFiftyTwoFloorCellsOnce) {
  const PaintSplat splat = splat_at(0, 10, -1000, 100, 0, 16);
  // Cells are 25 cm wide, so 52 of them cover 3.25 square metres, close to the 3.14 of a disc with
  // a radius of one metre.
  EXPECT_EQ(paint_splat(grid, arena(), splat), 52u);
  EXPECT_EQ(grid.floor_counts[0], 52u);
  EXPECT_EQ(grid.floor_counts[1], 0u);
  EXPECT_EQ(changed_by_mask(), (std::array<std::uint32_t, 3>{0, 0, 52}));
  EXPECT_FLOAT_EQ(floor_coverage(grid, 0), 52.0f / 56712.0f);
  // The cells already hold this team and this stamp, so the repeat returns 0 and adds nothing to
  // the changed list.
  EXPECT_EQ(paint_splat(grid, arena(), splat), 0u);
  EXPECT_EQ(grid.changed.size(), 52u);
}

TEST_F(PaintGridTest, LaterSplatRepaintsAndAnEarlierOneThenChangesNothing) {
  const PaintSplat early = splat_at(0, 10, -1000, 100, 0, 16);
  const PaintSplat late = splat_at(0, 10, -1000, 100, 1, 32);
  ASSERT_EQ(paint_splat(grid, arena(), early), 52u);
  EXPECT_EQ(paint_splat(grid, arena(), late), 52u);
  EXPECT_EQ(grid.floor_counts[0], 0u);
  EXPECT_EQ(grid.floor_counts[1], 52u);
  // The list is a log of changes, not a set: 52 entries from the first splat and 52 more for the
  // same cells when the other team takes them.
  EXPECT_EQ(grid.changed.size(), 104u);
  // Stamp 16 is below the stored 32, so a splat that arrives late but was stamped earlier loses,
  // and the floor counts stay with team 1.
  EXPECT_EQ(paint_splat(grid, arena(), early), 0u);
  EXPECT_EQ(grid.floor_counts[1], 52u);
}

TEST_F(PaintGridTest, AnEqualStampStillPaints) {
  ASSERT_EQ(paint_splat(grid, arena(), splat_at(0, 10, -1000, 100, 0, 16)), 52u);
  // A splat is refused only by a higher stored stamp. On a tie the one applied last wins, which
  // makes equal stamps depend on arrival order.
  EXPECT_EQ(paint_splat(grid, arena(), splat_at(0, 10, -1000, 100, 1, 16)), 52u);
  EXPECT_EQ(grid.floor_counts[1], 52u);
}

TEST_F(PaintGridTest, PaintsAFaceFromUpToThirtyCentimetresBehindIt) {
  struct Case {
    std::int32_t x;
    std::optional<std::uint32_t> exact_cells;  // none: some cells
    bool paints;
  };
  // The west centre block's west face is the plane x = -500 cm.
  const Case cases[] = {{-480, 51u, true}, {-470, std::nullopt, true}, {-469, 0u, false}};
  for (const Case& c : cases) {
    // The cases share team and stamp, so on a common grid the cells painted by the first case
    // would not count again in the second.
    PaintGrid fresh = paint_grid_new(arena());
    // With the face at -500, x -480 lies 20 cm inside the block, -470 exactly 30 and -469 is 31.
    // The last paints nothing although its radius of 100 would easily reach the face.
    const std::uint32_t count = paint_splat(fresh, arena(), splat_at(c.x, 100, 400, 100, 0, 16));
    std::uint32_t on_wall = 0;
    for (const std::uint32_t pos : fresh.changed) {
      on_wall += arena().mask[pos] == arena::MASK_WALL ? 1 : 0;
    }
    // Whatever was painted must be wall, so no floor cell near the block's foot may slip into the
    // count. For the refused case this compares 0 with 0.
    EXPECT_EQ(on_wall, count) << "x " << c.x;
    EXPECT_EQ(count > 0, c.paints) << "x " << c.x;
    if (c.exact_cells) {
      EXPECT_EQ(count, *c.exact_cells) << "x " << c.x;
    }
  }
}

TEST_F(PaintGridTest, RadiusZeroPaintsOnlyTheCellWhoseCentreItHits) {
  // Floor cell (column 56, row 144) has its centre at x 12, z -988 cm.
  EXPECT_EQ(paint_splat(grid, arena(), splat_at(12, 1, -988, 0, 0, 16)), 0u);
  // One centimetre beside the centre is already a miss, as one centimetre above it was: with
  // radius 0 the distance must be exactly 0.
  EXPECT_EQ(paint_splat(grid, arena(), splat_at(13, 0, -988, 0, 0, 16)), 0u);
  EXPECT_EQ(paint_splat(grid, arena(), splat_at(12, 0, -988, 0, 0, 16)), 1u);
  // A cell stores the team plus one, leaving 0 for unpainted, so team 0 reads as 1. The index
  // depends on where the atlas places this floor face and moves if the surface layout changes.
  EXPECT_EQ(grid.cells[148537], 1u);
}

TEST_F(PaintGridTest, SplatOfAnotherTeamChangesNothing) {
  ASSERT_EQ(paint_splat(grid, arena(), splat_at(0, 10, -1000, 100, 0, 16)), 52u);
  const PaintGrid before = grid;
  // Stamp 1000 beats the stored 16 and radius 400 covers the old splat, so nothing but the team
  // number can be what stops these.
  for (const std::uint8_t team : {std::uint8_t{2}, std::uint8_t{3}, std::uint8_t{255}}) {
    EXPECT_EQ(paint_splat(grid, arena(), splat_at(0, 10, -1000, 400, team, 1000)), 0u);
  }
  EXPECT_EQ(grid.cells, before.cells);
  EXPECT_EQ(grid.stamps, before.stamps);
  EXPECT_EQ(grid.changed, before.changed);
  EXPECT_EQ(grid.floor_counts, before.floor_counts);
}

TEST_F(PaintGridTest, OverlappingSplatsGiveTheSamePaintInEitherOrder) {
  const PaintSplat a = splat_at(-1000, 10, 300, 250, 0, 500, 7);
  const PaintSplat b = splat_at(-900, 10, 400, 250, 1, 400, 9);
  // The centres are about 141 cm apart and both radii are 250, so the splats share cells. In one
  // grid b is refused there by stamp 500; in the other b paints first and a then takes those
  // cells. The changed lists are not compared, because the second grid lists the shared cells
  // twice.
  PaintGrid reversed = paint_grid_new(arena());
  EXPECT_GT(paint_splat(grid, arena(), a), 0u);
  EXPECT_GT(paint_splat(grid, arena(), b), 0u);
  paint_splat(reversed, arena(), b);
  paint_splat(reversed, arena(), a);
  EXPECT_EQ(grid.cells, reversed.cells);
  EXPECT_EQ(grid.stamps, reversed.stamps);
  EXPECT_EQ(grid.floor_counts, reversed.floor_counts);
  // Both teams must keep some floor, otherwise one splat could have covered the other and the
  // comparison would prove little.
  EXPECT_GT(grid.floor_counts[0], 0u);
  EXPECT_GT(grid.floor_counts[1], 0u);
}

TEST_F(PaintGridTest, ShuffledRandomSplatsEndWithTheSameCells) {
  std::vector<PaintSplat> splats = random_splats(1, 150);
  // Distinct stamps, so the highest one decides every cell.
  for (std::size_t i = 0; i < splats.size(); ++i) {
    // 10007 is prime, so the 150 indices give different remainders: 0, 1 and 2 become stamps 1,
    // 7920 and 5832. With the random stamps a tie could go to whichever splat came last, and the
    // shuffled grid could differ.
    splats[i].stamp = static_cast<std::uint32_t>((i * 7919u) % 10007u + 1u);
  }
  for (const PaintSplat& s : splats) {
    paint_splat(grid, arena(), s);
  }
  std::shuffle(splats.begin(), splats.end(), std::mt19937(2));
  PaintGrid shuffled = paint_grid_new(arena());
  for (const PaintSplat& s : splats) {
    paint_splat(shuffled, arena(), s);
  }
  EXPECT_EQ(grid.cells, shuffled.cells);
  EXPECT_EQ(grid.floor_counts, shuffled.floor_counts);
}

TEST_F(PaintGridTest, RandomSplatsKeepCountsMasksAndChangedListTrue) {
  std::uint32_t returned = 0;
  for (const PaintSplat& s : random_splats(3, 400)) {
    returned += paint_splat(grid, arena(), s);
  }
  // The running floor counts are checked against a count made from the cells alone, so a repaint
  // that forgot to take a cell from the losing team would show up.
  std::array<std::uint32_t, 2> recount{};
  std::vector<bool> listed(grid.cells.size(), false);
  for (const std::uint32_t pos : grid.changed) {
    listed[pos] = true;
  }
  for (std::size_t pos = 0; pos < grid.cells.size(); ++pos) {
    const std::uint8_t value = grid.cells[pos];
    ASSERT_LE(value, 2u);
    // Cells without a paintable mask must stay untouched in both arrays; a stamp alone would
    // already mean that a splat had written there.
    if (arena().mask[pos] == arena::MASK_NONE) {
      ASSERT_EQ(value, 0u) << "masked cell " << pos;
      ASSERT_EQ(grid.stamps[pos], 0u) << "masked cell " << pos;
    }
    if (value != 0) {
      ASSERT_TRUE(listed[pos]) << "painted cell missing from changed " << pos;
      if (arena().mask[pos] == arena::MASK_FLOOR) {
        ++recount[value - 1];
      }
    }
  }
  EXPECT_EQ(grid.floor_counts, recount);
  // Guards against passing on a nearly empty grid, where the checks above would hold trivially.
  EXPECT_GT(recount[0] + recount[1], 1000u);
  // Each change adds one to a return value and one entry to the list, so repaints count on both
  // sides.
  EXPECT_EQ(returned, grid.changed.size());
}

TEST_F(PaintGridTest, ClearingListsPaintedCellsAndResetsStampsAndCounts) {
  // Stamp 5000 is far above the 16 used at the end, so the last splat can paint only if clearing
  // also reset the stamps.
  paint_splat(grid, arena(), splat_at(0, 10, -1000, 100, 0, 5000));
  // Emptied first, so the 52 entries found afterwards can come only from the clearing itself,
  // which lists the cells that lost their paint.
  grid.changed.clear();
  paint_grid_clear(grid);
  EXPECT_EQ(grid.changed.size(), 52u);
  EXPECT_EQ(grid.floor_counts, (std::array<std::uint32_t, 2>{0, 0}));
  EXPECT_EQ(grid.floor_total, 56712u);
  EXPECT_TRUE(
      std::all_of(grid.cells.begin(), grid.cells.end(), [](std::uint8_t v) { return v == 0; }));
  // Early stamps of the new match paint again.
  EXPECT_EQ(paint_splat(grid, arena(), splat_at(0, 10, -1000, 100, 1, 16)), 52u);
}

TEST_F(PaintGridTest, PaintAtReadsTheCellUnderAPointOnTheFace) {
  paint_splat(grid, arena(), splat_at(0, 10, -1000, 100, 1, 16));
  struct Case {
    const char* name;
    glm::vec3 point;
    std::uint32_t axis;
    std::uint32_t side;
    std::uint8_t value;
  };
  // Axis 1 with side 1 is the upward face, and 2 is team 1's paint. The reach from the face's
  // plane is 12 cm inclusive, and an axis of 3 reads as unpainted.
  const Case cases[] = {
      {"on the floor", {0.0f, 0.0f, -10.0f}, 1, 1, 2},
      {"12 cm above the floor", {0.0f, 0.12f, -10.0f}, 1, 1, 2},
      {"13 cm above the floor", {0.0f, 0.13f, -10.0f}, 1, 1, 0},
      {"facing the other way", {0.0f, 0.0f, -10.0f}, 1, 0, 0},
      {"on unpainted floor", {10.0f, 0.0f, 10.0f}, 1, 1, 0},
      {"an axis past z", {0.0f, 0.0f, -10.0f}, 3, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paint_at(grid, arena(), c.point, c.axis, c.side), c.value) << c.name;
  }
}

TEST_F(PaintGridTest, PaintAtPastTheLastWholeCellReadsTheLastCell) {
  // The south ramp's east face spans y 209..250 cm: one whole cell and 16 cm more.
  ASSERT_GT(paint_splat(grid, arena(), splat_at(110, 221, 1000, 60, 0, 16)), 0u);
  EXPECT_EQ(paint_at(grid, arena(), {1.0f, 2.21f, 10.0f}, 0, 1), 1u);
  // 245 - 209 = 36 cm up the face, and 36 / 25 gives row 1, which does not exist; the row is held
  // at 0, the last one.
  EXPECT_EQ(paint_at(grid, arena(), {1.0f, 2.45f, 10.0f}, 0, 1), 1u);
  // 42 cm up lies outside the face's 41 cm, so holding the row at the last cell does not extend
  // the face.
  EXPECT_EQ(paint_at(grid, arena(), {1.0f, 2.51f, 10.0f}, 0, 1), 0u);
}

// Every face of the axis and side in surface order; the first painted one that holds the point
// answers.
std::uint8_t scan_paint_at(const PaintGrid& grid, const Arena& arena, glm::vec3 point,
                           std::uint32_t axis, std::uint32_t side) {
  if (axis > 2) return 0;
  // The cast cuts towards zero, so a point 12.9 cm above a plane at 0 counts as 12 and is still
  // within reach.
  const auto cm = [](float m) { return static_cast<std::int64_t>(m * 100.0f); };
  const std::int64_t p[3] = {cm(point.x), cm(point.y), cm(point.z)};
  for (const arena::PaintSurface& s : arena.surfaces) {
    // The atlas place is dereferenced below, and a face with no whole column or row would give a
    // cell index of -1, so such faces are skipped here.
    if (s.axis != axis || s.side != side || !s.atlas_place || s.columns <= 0 || s.rows <= 0) {
      continue;
    }
    const std::int64_t du = p[arena::u_axis(axis)] - s.u_origin;
    const std::int64_t dv = p[arena::v_axis(axis)] - s.v_origin;
    if (std::abs(p[axis] - s.plane) > 12 || du < 0 || du >= s.width || dv < 0 || dv >= s.height) {
      continue;
    }
    const auto c = static_cast<std::int32_t>(std::min<std::int64_t>(du / 25, s.columns - 1));
    const auto r = static_cast<std::int32_t>(std::min<std::int64_t>(dv / 25, s.rows - 1));
    const std::uint8_t value =
        grid.cells[static_cast<std::size_t>(arena::atlas_index(*s.atlas_place, c, r))];
    // An unpainted face does not end the search: another face within reach of the same point may
    // still hold paint.
    if (value != 0) return value;
  }
  return 0;
}

// Points on and around the faces, with the faces' own axis and side or any other, read as the
// scan of every face reads them; paint in every cell, masked ones too, so that faces sharing a
// spot disagree.
void expect_paint_at_equals_scan(const Arena& arena, std::uint32_t seed) {
  PaintGrid grid = paint_grid_new(arena);
  std::mt19937 rng(seed);
  for (std::uint8_t& cell : grid.cells) cell = static_cast<std::uint8_t>(rng() % 3);
  // The arena needs at least one surface, since size minus one would wrap around on an empty list.
  std::uniform_int_distribution<std::size_t> surface_of(0, arena.surfaces.size() - 1);
  std::uniform_int_distribution<int> near(-20, 20);
  std::uniform_int_distribution<int> axis_of(0, 3);
  std::uniform_int_distribution<int> side_of(0, 1);
  std::uniform_real_distribution<float> x(-37.5f, 37.5f), y(-1.5f, 8.0f), z(-25.5f, 25.5f);
  for (int i = 0; i < 50000; ++i) {
    const arena::PaintSurface& s = arena.surfaces[surface_of(rng)];
    glm::vec3 point{x(rng), y(rng), z(rng)};
    std::uint32_t axis = static_cast<std::uint32_t>(axis_of(rng));
    std::uint32_t side = static_cast<std::uint32_t>(side_of(rng));
    // Of every five points one is anywhere with a random axis and side, one is near a face but
    // still asks for a random axis and side, and three ask for that face's own. The 20 cm spread
    // crosses the 12 cm reach, and the 30 cm margins cross the face's edges.
    if (i % 5 != 0) {
      std::uniform_int_distribution<int> u(-30, s.width + 30), v(-30, s.height + 30);
      point[s.axis] = static_cast<float>(s.plane + near(rng)) / 100.0f;
      point[arena::u_axis(s.axis)] = static_cast<float>(s.u_origin + u(rng)) / 100.0f;
      point[arena::v_axis(s.axis)] = static_cast<float>(s.v_origin + v(rng)) / 100.0f;
      if (i % 5 != 1) {
        axis = s.axis;
        side = s.side;
      }
    }
    ASSERT_EQ(paint_at(grid, arena, point, axis, side),
              scan_paint_at(grid, arena, point, axis, side))
        << "point " << i;
  }
}

TEST_F(PaintGridTest, PaintAtEqualsTheScanOfEveryFaceForSeededPoints) {
  expect_paint_at_equals_scan(arena(), 5);
}

// Boxes whose faces overlap within the 12 cm reach, in one plane and in planes 5 cm apart.
TEST(PaintAt, FacesSharingASpotAnswerAsTheScanDoes) {
  const auto block = [](glm::ivec3 min, glm::ivec3 max) {
    return arena::ArenaBox{min, max, glm::vec3{0.5f}, arena::BoxKind::Block, true, true};
  };
  // Around the origin three blocks overlap, with tops at y 100, 105 and 100. A point at y 102 is
  // within reach of all three, so the answer depends on the order in which the faces are tried.
  const Arena stacked = arena::layout_paint_surfaces({
      block({-500, -100, -500}, {500, 0, 500}),
      block({-200, 0, -200}, {100, 100, 100}),
      block({-100, 0, -100}, {200, 105, 200}),
      block({-150, 0, -150}, {150, 100, 150}),
  });
  expect_paint_at_equals_scan(stacked, 6);
}

}  // namespace
}  // namespace quillmere::paint
