// The minimap picture from small hand-made face lists, and the paint refresh over it.
#include "minimap/minimap_image.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shared/team_colours.hpp"

namespace quillmere::minimap {
namespace {

constexpr glm::u8vec3 EMPTY_SHADE{46, 48, 54};

// An upward face over x0..x1, z0..z1 (cm) at `plane` cm; `place` puts it in the atlas.
arena::PaintSurface top(std::int32_t plane, std::int32_t x0, std::int32_t z0, std::int32_t x1,
                        std::int32_t z1, std::optional<arena::AtlasPlace> place = std::nullopt) {
  arena::PaintSurface face;
  face.axis = 1;
  face.side = 1;
  face.plane = plane;
  face.u_origin = z0;
  face.v_origin = x0;
  face.width = z1 - z0;
  face.height = x1 - x0;
  face.columns = face.width / arena::CELL_CM;
  face.rows = face.height / arena::CELL_CM;
  face.atlas_place = place;
  return face;
}

// The whole picture rectangle at one height.
arena::PaintSurface whole_floor(std::int32_t plane,
                                std::optional<arena::AtlasPlace> place = std::nullopt) {
  return top(plane, -3600, -2400, 3600, 2400, place);
}

MinimapImage texels_of(std::vector<arena::PaintSurface> faces) {
  arena::Arena arena;
  arena.surfaces = std::move(faces);
  return build_minimap_texels(arena);
}

std::size_t texel(std::int32_t row, std::int32_t column) {
  return static_cast<std::size_t>(row * MAP_COLUMNS + column);
}

TEST(MinimapImageTest, EqualHeightsKeepTheFirstFaceAndHigherFacesWin) {
  const arena::AtlasPlace first{0, 0};
  const arena::AtlasPlace second{0, 500};
  // Texel (0, 0) has its centre 25 cm into each face along both axes: cell (1, 1).
  const MinimapImage equal = texels_of({whole_floor(100, first), whole_floor(100, second)});
  EXPECT_EQ(equal.atlas_cells[texel(0, 0)], arena::atlas_index(first, 1, 1));

  const MinimapImage higher = texels_of({whole_floor(100, first), whole_floor(101, second)});
  EXPECT_EQ(higher.atlas_cells[texel(0, 0)], arena::atlas_index(second, 1, 1));

  // A face below its box (side 0) or facing sideways never shows.
  arena::PaintSurface under = whole_floor(900, second);
  under.side = 0;
  arena::PaintSurface side = whole_floor(900, second);
  side.axis = 0;
  const MinimapImage ignored = texels_of({whole_floor(100, first), under, side});
  EXPECT_EQ(ignored.atlas_cells[texel(0, 0)], arena::atlas_index(first, 1, 1));
  EXPECT_EQ(ignored.base_colours[texel(0, 0)], height_shade(1.0f));
}

TEST(MinimapImageTest, CellsFollowTheFaceAndStopAtItsLastWholeCell) {
  const arena::AtlasPlace place{10, 20};
  // Column 3 has its centre 175 cm into the face along x, row 1 75 cm along z.
  const MinimapImage map = texels_of({whole_floor(0, place)});
  EXPECT_EQ(map.atlas_cells[texel(1, 3)], arena::atlas_index(place, 3, 7));

  // 110 cm along z hold four whole cells; row 0's centre, 105 cm in, lies in the partial one.
  const MinimapImage partial = texels_of({top(0, -3600, -2480, -3500, -2370, place)});
  EXPECT_EQ(partial.atlas_cells[texel(0, 0)], arena::atlas_index(place, 3, 1));
  EXPECT_EQ(partial.atlas_cells[texel(1, 0)], -1);  // 155 cm in: past the face
}

TEST(MinimapImageTest, HeightShades) {
  struct Case {
    float height;
    glm::u8vec3 colour;
  };
  for (const Case& c : {Case{0.0f, EMPTY_SHADE}, Case{-2.0f, EMPTY_SHADE}, Case{2.5f, {86, 88, 94}},
                        Case{8.0f, {174, 176, 182}}, Case{9.0f, {174, 176, 182}}}) {
    EXPECT_EQ(height_shade(c.height), c.colour) << c.height;
  }
}

TEST(MinimapImageTest, EdgesMarkOnlyTheHigherSideOfADropAboveThreshold) {
  struct Case {
    std::int32_t step_cm;
    bool edge;
  };
  for (const Case& c : {Case{25, false}, Case{35, true}}) {
    // West half 1 m + step, east half 1 m; column 71 is the last western one.
    const MinimapImage map =
        texels_of({top(100 + c.step_cm, -3600, -2400, 0, 2400), top(100, 0, -2400, 3600, 2400)});
    const glm::u8vec3 high = height_shade(static_cast<float>(100 + c.step_cm) / 100.0f);
    EXPECT_EQ(map.base_colours[texel(40, 71)], c.edge ? EDGE_COLOUR : high) << c.step_cm;
    EXPECT_EQ(map.base_colours[texel(40, 72)], height_shade(1.0f)) << c.step_cm;
    EXPECT_EQ(map.base_colours[texel(40, 70)], high) << c.step_cm;
  }
}

TEST(MinimapImageTest, EmptyTexelsAreNeverEdgesButOutlineTheFacesBesideThem) {
  // A floor over all but the westmost column; the grid's own border is no edge.
  const MinimapImage map = texels_of({top(0, -3550, -2400, 3600, 2400)});
  EXPECT_EQ(map.atlas_cells[texel(10, 0)], -1);
  EXPECT_EQ(map.base_colours[texel(10, 0)], EMPTY_SHADE);
  EXPECT_EQ(map.base_colours[texel(10, 1)], EDGE_COLOUR);
  EXPECT_EQ(map.base_colours[texel(10, 2)], EMPTY_SHADE);
  EXPECT_EQ(map.base_colours[texel(0, 50)], EMPTY_SHADE);
  EXPECT_EQ(map.base_colours[texel(MAP_ROWS - 1, MAP_COLUMNS - 1)], EMPTY_SHADE);
  ASSERT_EQ(map.base_colours.size(), std::size_t{MAP_TEXELS});
  ASSERT_EQ(map.atlas_cells.size(), std::size_t{MAP_TEXELS});
}

TEST(MinimapImageTest, RefreshComesAtMostEveryQuarterSecondWhateverTheOvershoot) {
  struct Step {
    float delta;
    bool due;
    float timer_after;
  };
  float timer = 0.0f;
  for (const Step& s :
       {Step{1.0f / 60.0f, true, 0.25f}, Step{0.1f, false, 0.15f}, Step{1.0f, true, 0.25f},
        Step{0.2f, false, 0.05f}, Step{0.05f, true, 0.25f}}) {
    EXPECT_EQ(refresh_due(timer, s.delta), s.due) << s.delta;
    EXPECT_FLOAT_EQ(timer, s.timer_after) << s.delta;
  }
}

class MinimapPaintTest : public ::testing::Test {
 protected:
  static constexpr arena::AtlasPlace LOW{0, 0};

  void SetUp() override {
    // A paintable floor at 0 m with an unpainted ledge at 2 m over its western half.
    map = texels_of({whole_floor(0, LOW), top(200, -3600, -2400, 0, 2400)});
    grid.cells.assign(arena::ATLAS_CELLS, 0);
    pixels.assign(std::size_t{MAP_TEXELS} * 4, 255);
  }

  glm::u8vec3 colour_at(std::size_t i) const {
    return {pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]};
  }
  std::size_t cell_of(std::size_t i) const { return static_cast<std::size_t>(map.atlas_cells[i]); }

  MinimapImage map;
  paint::PaintGrid grid;
  std::vector<std::uint8_t> pixels;
};

TEST_F(MinimapPaintTest, PaintShowsInTeamColourAndUnpaintingRestoresTheBase) {
  const std::size_t east = texel(40, 100);
  EXPECT_TRUE(paint_texels(map, grid, pixels));
  EXPECT_EQ(colour_at(east), map.base_colours[east]);
  EXPECT_EQ(pixels[4 * east + 3], 255);
  EXPECT_FALSE(paint_texels(map, grid, pixels));  // nothing changed since

  for (std::uint8_t team : {0, 1}) {
    grid.cells[cell_of(east)] = static_cast<std::uint8_t>(team + 1);
    EXPECT_TRUE(paint_texels(map, grid, pixels));
    EXPECT_EQ(colour_at(east), render::TEAM_SRGB[team]);
  }
  grid.cells[cell_of(east)] = 0;
  EXPECT_TRUE(paint_texels(map, grid, pixels));
  EXPECT_EQ(colour_at(east), map.base_colours[east]);
}

TEST_F(MinimapPaintTest, ATopWithoutPaintHidesPaintBelowIt) {
  const std::size_t west = texel(40, 20);
  ASSERT_EQ(map.atlas_cells[west], -1);
  grid.cells.assign(arena::ATLAS_CELLS, 1);
  paint_texels(map, grid, pixels);
  EXPECT_EQ(colour_at(west), height_shade(2.0f));
}

TEST_F(MinimapPaintTest, ShortListsAndImagesWriteOnlyWhatTheyHold) {
  map.atlas_cells.resize(10);
  pixels.assign(4 * 20, 255);
  paint_texels(map, grid, pixels);
  EXPECT_EQ(colour_at(9), map.base_colours[9]);
  EXPECT_EQ(colour_at(10), (glm::u8vec3{255, 255, 255}));
}

}  // namespace
}  // namespace quillmere::minimap
