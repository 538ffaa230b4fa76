// The built level against its reference figures: counts, atlas places, mask and mirrors.
#include "arena/arena.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quillmere::arena {
namespace {

class BuiltArena : public ::testing::Test {
 protected:
  // Building the level is shared by the suite; tests get a const reference, so none can disturb
  // the figures another one checks.
  static void SetUpTestSuite() { arena_ = std::make_unique<Arena>(build_arena_boxes()); }
  static void TearDownTestSuite() { arena_.reset(); }
  static const Arena& arena() { return *arena_; }

  // The atlas index of the face cell under a point (cm) on the first placed face of that axis
  // and side whose plane and rectangle hold it.
  static std::optional<std::int32_t> cell_under(std::uint32_t axis, std::uint8_t side,
                                                glm::ivec3 point) {
    for (const PaintSurface& s : arena().surfaces) {
      const std::int32_t du = point[u_axis(axis)] - s.u_origin;
      const std::int32_t dv = point[v_axis(axis)] - s.v_origin;
      // du and dv must be checked before dividing: integer division rounds toward zero, so -10 /
      // 25 would land in cell 0 of a face that does not hold the point. The upper limit uses whole
      // cells rather than the face's width, so a strip too narrow for a cell belongs to none.
      if (s.axis == axis && s.side == side && s.atlas_place && s.plane == point[axis] && du >= 0 &&
          du < s.columns * CELL_CM && dv >= 0 && dv < s.rows * CELL_CM) {
        return atlas_index(*s.atlas_place, du / CELL_CM, dv / CELL_CM);
      }
    }
    return std::nullopt;
  }

  static std::uint8_t mask_under(std::uint32_t axis, std::uint8_t side, glm::ivec3 point) {
    // This has to be EXPECT, as ASSERT cannot be used in a function that returns a value. The
    // recorded failure matters because the fallback is MASK_NONE, which would otherwise satisfy a
    // case expecting a covered cell.
    const std::optional<std::int32_t> cell = cell_under(axis, side, point);
    EXPECT_TRUE(cell.has_value()) << "no placed face at " << point.x << " " << point.y << " "
                                  << point.z;
    return cell ? arena().mask[static_cast<std::size_t>(*cell)] : MASK_NONE;
  }

 private:
  static std::unique_ptr<Arena> arena_;
};

std::unique_ptr<Arena> BuiltArena::arena_;

TEST_F(BuiltArena, HasTheLevelsBoxFaceAndCellCounts) {
  // 166 boxes are 12 fixed ones, 136 from the authored rows with their mirrors, and 18 posts and
  // columns. A change to the level moves several of these figures together.
  EXPECT_EQ(arena().boxes.size(), 166u);
  EXPECT_EQ(arena().surfaces.size(), 861u);
  EXPECT_EQ(std::count_if(arena().surfaces.begin(), arena().surfaces.end(),
                          [](const PaintSurface& s) { return s.atlas_place.has_value(); }),
            580);
  ASSERT_EQ(arena().mask.size(), static_cast<std::size_t>(ATLAS_CELLS));
  EXPECT_EQ(std::count(arena().mask.begin(), arena().mask.end(), MASK_FLOOR), 56712);
  EXPECT_EQ(std::count(arena().mask.begin(), arena().mask.end(), MASK_WALL), 27160);
  EXPECT_EQ(arena().pads.size(), 4u);
  EXPECT_EQ(arena().spawn_points.size(), 48u);
}

TEST_F(BuiltArena, PacksFacesIntoAtlasRowsOneTo338WithFreeFrames) {
  // The two extremes start at the opposite ends, so the first placed face replaces both.
  std::int32_t first_row = ATLAS_SIZE;
  std::int32_t last_row = 0;
  // Counts how many faces claim each atlas cell; any value above 1 at the end means two faces
  // would share paint.
  std::vector<int> owners(ATLAS_CELLS, 0);
  for (const PaintSurface& s : arena().surfaces) {
    if (!s.atlas_place) {
      continue;
    }
    first_row = std::min(first_row, s.atlas_place->row);
    last_row = std::max(last_row, s.atlas_place->row + s.rows - 1);
    // A face with its one-cell frame never overlaps another face.
    for (std::int32_t r = 0; r < s.rows; ++r) {
      for (std::int32_t c = 0; c < s.columns; ++c) {
        ++owners[static_cast<std::size_t>(atlas_index(*s.atlas_place, c, r))];
      }
    }
    EXPECT_GE(s.atlas_place->column, 1);
    // Together with the check above this keeps the first and last atlas columns free: a face may
    // use columns 1 to ATLAS_SIZE - 2.
    EXPECT_LE(s.atlas_place->column + s.columns, ATLAS_SIZE - 1);
  }
  EXPECT_EQ(first_row, 1);
  EXPECT_EQ(last_row, 338);
  EXPECT_EQ(*std::max_element(owners.begin(), owners.end()), 1);
}

TEST_F(BuiltArena, FloorSlabTopFaceComesFirstAtOneOne) {
  const PaintSurface* top = nullptr;
  for (const PaintSurface& s : arena().surfaces) {
    // Side 1 is the face at the box's maximum, here the top. Plane and width together single out
    // the slab among the upward faces.
    if (s.axis == 1 && s.side == 1 && s.plane == 0 && s.width == 4800) {
      top = &s;
      break;
    }
  }
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(top->atlas_place.has_value());
  EXPECT_EQ(top->atlas_place->column, 1);
  EXPECT_EQ(top->atlas_place->row, 1);
  // On a horizontal face columns run along z and rows along x. Cells are 25 cm wide, so 4800 cm
  // gives 192 columns and 7200 cm gives 288 rows.
  EXPECT_EQ(top->columns, 192);
  EXPECT_EQ(top->rows, 288);
  // World (x, z) = (0, -10) m: column 56, row 144.
  EXPECT_EQ(cell_under(1, 1, {0, 0, -1000}), 148537);
  // The index is row * 1024 + column with the face's place (1, 1) added: (1 + 144) * 1024 + (1 +
  // 56) = 148537.
  EXPECT_EQ(arena().mask[148537], MASK_FLOOR);
  // The corner column stands on the slab's first cell.
  EXPECT_EQ(cell_under(1, 1, {-3600, 0, -2400}), 1025);
  EXPECT_EQ(arena().mask[1025], MASK_NONE);
}

TEST_F(BuiltArena, MasksCellsCoveredByAnotherBox) {
  struct Case {
    const char* name;
    std::uint32_t axis;
    std::uint8_t side;
    glm::ivec3 point_cm;
    std::uint8_t mask;
  };
  // A cell is masked out only where another box lies against the face. The centre deck hangs 209
  // cm above the underpass, so the floor there keeps its mask. The points at heights 100 and 220
  // on the same block face fall below and above the top step.
  const Case cases[] = {
      {"floor under the west centre block", 1, 1, {-300, 0, 0}, MASK_NONE},
      {"floor under the west base platform", 1, 1, {-3000, 0, 0}, MASK_NONE},
      {"floor in the underpass", 1, 1, {0, 0, 0}, MASK_FLOOR},
      {"top of the west centre block", 1, 1, {-300, 250, 0}, MASK_FLOOR},
      {"west block face behind the top step", 0, 0, {-500, 100, 0}, MASK_NONE},
      {"west block face above the top step", 0, 0, {-500, 220, 0}, MASK_WALL},
      {"west block face beside the steps", 0, 0, {-500, 100, 300}, MASK_WALL},
      {"west block face toward the underpass", 0, 1, {-100, 100, 0}, MASK_WALL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mask_under(c.axis, c.side, c.point_cm), c.mask) << c.name;
  }
}

TEST_F(BuiltArena, MirrorsRowsAndTruncatesHeightsInSinglePrecision) {
  // Twelve fixed boxes come first, then each authored row and its mirror.
  const ArenaBox& row0_mirror = arena().boxes[13];
  EXPECT_EQ(row0_mirror.min, glm::ivec3(2700, 0, -700));
  EXPECT_EQ(row0_mirror.max, glm::ivec3(3500, 150, 700));
  const ArenaBox& bridge = arena().boxes[12 + 2 * 28];
  EXPECT_EQ(bridge.kind, BoxKind::Bridge);
  EXPECT_EQ(bridge.min, glm::ivec3(-100, 209, 500));
  EXPECT_EQ(bridge.max, glm::ivec3(100, 250, 1500));
  // Drawn and paintable are independent: this box takes paint without being drawn, and the tall
  // wall below is the reverse.
  const ArenaBox& low_cover = arena().boxes[12 + 2 * 34];
  EXPECT_EQ(low_cover.max.y, 120);
  EXPECT_FALSE(low_cover.drawn);
  EXPECT_TRUE(low_cover.paintable);
  const ArenaBox& tall_wall = arena().boxes[12 + 2 * 55];
  EXPECT_FALSE(tall_wall.paintable);
  EXPECT_TRUE(tall_wall.drawn);
}

TEST_F(BuiltArena, BuildsPostsAndColumnsFromTruncatedCentres) {
  // Posts follow the 12 fixed boxes and 68 authored rows, each stored with its mirror, so they
  // start at 148. Inserting a row shifts every index used here.
  const std::size_t posts = 12 + 136;
  const ArenaBox& far_post = arena().boxes[posts];
  EXPECT_EQ(far_post.min, glm::ivec3(-515, 0, 1785));
  EXPECT_EQ(far_post.max, glm::ivec3(-485, 360, 1815));
  const ArenaBox& near_post = arena().boxes[posts + 4];
  // The post is 30 cm wide around its centre: -115 plus and minus 15 in x, 1000 plus and minus 15
  // in z. Its top at 209 is level with the bridge's underside.
  EXPECT_EQ(near_post.min, glm::ivec3(-130, 0, 985));
  EXPECT_EQ(near_post.max, glm::ivec3(-100, 209, 1015));
  const ArenaBox& near_post_mirror = arena().boxes[posts + 5];
  EXPECT_EQ(near_post_mirror.min, glm::ivec3(100, 0, -1015));
  EXPECT_EQ(near_post_mirror.max, glm::ivec3(130, 209, -985));
  EXPECT_EQ(near_post.kind, BoxKind::Post);
  EXPECT_FALSE(near_post.paintable);
  const ArenaBox& last_column_mirror = arena().boxes.back();
  EXPECT_EQ(last_column_mirror.min, glm::ivec3(2900, 0, -1800));
  EXPECT_EQ(last_column_mirror.max, glm::ivec3(3300, 800, -1400));
  EXPECT_EQ(arena().boxes[posts + 8].max.y, 170);
  EXPECT_EQ(last_column_mirror.kind, BoxKind::Limit);
  EXPECT_FALSE(last_column_mirror.drawn);
}

TEST_F(BuiltArena, KeepsTheCentreDecksBottomFaceWithoutAPlace) {
  const auto bottom =
      std::find_if(arena().surfaces.begin(), arena().surfaces.end(), [](const PaintSurface& s) {
        // For a horizontal face u is z and v is x, so these origins mean a box starting at z =
        // -500 and x = -100. The bridges have their underside at the same height, and the origins
        // tell them apart.
        return s.axis == 1 && s.side == 0 && s.plane == 209 && s.u_origin == -500 &&
               s.v_origin == -100;
      });
  // Stops here if nothing was found, since the next line would otherwise read through the end
  // iterator.
  ASSERT_NE(bottom, arena().surfaces.end());
  EXPECT_FALSE(bottom->atlas_place.has_value());
}

TEST_F(BuiltArena, ListsPadsAndSpawnPointsWithTheirMirrors) {
  EXPECT_EQ(arena().pads[1].area_min, glm::vec3(8.0f, 0.0f, 14.0f));
  EXPECT_EQ(arena().pads[1].area_max, glm::vec3(10.0f, 0.0f, 16.0f));
  EXPECT_EQ(arena().pads[1].target, glm::vec3(9.0f, 4.0f, 18.0f));
  // Entries come in pairs, each followed by its mirror, so pads 1 and 3 are the mirrors of pads 0
  // and 2.
  EXPECT_EQ(arena().pads[3].area_min, glm::vec3(-10.0f, 0.0f, 14.0f));
  EXPECT_EQ(arena().pads[3].target, glm::vec3(-9.0f, 4.0f, 18.0f));
  EXPECT_EQ(arena().spawn_points[0], glm::vec3(-33.5f, 1.5f, 0.5f));
  EXPECT_EQ(arena().spawn_points[1], glm::vec3(33.5f, 1.5f, -0.5f));
  EXPECT_EQ(arena().spawn_points[47], glm::vec3(23.5f, 3.0f, 19.5f));
}

TEST(LayoutPaintSurfaces, GivesAFloatingBoxABottomFaceWithoutAPlace) {
  const Arena arena = layout_paint_surfaces({
      {{0, 0, 0}, {100, 100, 100}, {}, BoxKind::Block, true, true},
      {{0, 200, 0}, {110, 300, 100}, {}, BoxKind::Block, true, true},
      {{500, 0, 0}, {600, 100, 100}, {}, BoxKind::Post, false, true},
  });
  // A box standing on the ground has no bottom face, hence 5; the one starting at 200 has all 6.
  // Only 10 faces get a place: five of the first box and five of the floating one, whose bottom is
  // left out. The post gets none.
  ASSERT_EQ(arena.surfaces.size(), 5u + 6u + 5u);
  const auto placed =
      std::count_if(arena.surfaces.begin(), arena.surfaces.end(),
                    [](const PaintSurface& s) { return s.atlas_place.has_value(); });
  EXPECT_EQ(placed, 10);
  // The floating box's faces: x min, x max, y min (bottom), y max, z min, z max.
  const PaintSurface& x_face = arena.surfaces[5];
  EXPECT_EQ(x_face.axis, 0u);
  EXPECT_EQ(x_face.plane, 0);
  EXPECT_EQ(x_face.u_origin, 200);  // y
  EXPECT_EQ(x_face.v_origin, 0);    // z
  const PaintSurface& z_face = arena.surfaces[9];
  EXPECT_EQ(z_face.axis, 2u);
  EXPECT_EQ(z_face.width, 110);  // x
  EXPECT_EQ(z_face.columns, 4);  // the trailing 10 cm has no cell
  EXPECT_FALSE(arena.surfaces[7].atlas_place.has_value());
}

// Every face lies on its own box: its plane on the box's side, its rectangle the box's.
TEST_F(BuiltArena, ListsEachBoxsFacesInBoxOrder) {
  // The spans point into the arena's own surface list, so the arena must outlive them and its
  // surfaces must not be changed while they are in use.
  const std::vector<std::span<const PaintSurface>> faces = faces_by_box(arena());
  ASSERT_EQ(faces.size(), arena().boxes.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const ArenaBox& box = arena().boxes[i];
    EXPECT_EQ(faces[i].size(), box.min.y > 0 ? 6u : 5u) << i;
    total += faces[i].size();
    for (const PaintSurface& f : faces[i]) {
      EXPECT_EQ(f.plane, f.side == 1 ? box.max[f.axis] : box.min[f.axis]) << i;
      EXPECT_EQ(f.u_origin, box.min[u_axis(f.axis)]) << i;
      EXPECT_EQ(f.v_origin + f.height, box.max[v_axis(f.axis)]) << i;
    }
  }
  // With each box's faces checked above, the equal total shows that no surface is left outside the
  // spans.
  EXPECT_EQ(total, arena().surfaces.size());
}

TEST(FacesByBoxDeathTest, StopsWhenTheSurfacesAreNotTheBoxes) {
  Arena arena =
      layout_paint_surfaces({{{0, 0, 0}, {100, 100, 100}, {}, BoxKind::Block, true, true}});
  // The box needs five faces and now has four, so the list can no longer be divided among the
  // boxes.
  arena.surfaces.pop_back();
  EXPECT_DEATH(faces_by_box(arena), "surfaces follow its boxes");
}

TEST(LayoutPaintSurfacesDeathTest, StopsWhenTheFacesDoNotFitTheAtlas) {
  // A slab 130 x 250 m fills most of the atlas's height; a second one cannot fit.
  const ArenaBox slab{{0, 100, 0}, {13000, 200, 25000}, {}, BoxKind::Block, true, true};
  EXPECT_EQ(layout_paint_surfaces({slab}).surfaces.size(), 6u);
  // Each top face takes 1000 of the 1024 columns and 520 rows. Two cannot lie side by side, and
  // stacked they would need 1040 rows. EXPECT_DEATH runs the call in a child process and matches
  // the text against its error output.
  EXPECT_DEATH(layout_paint_surfaces({slab, slab}), "arena does not fit in the paint atlas");
}

}  // namespace
}  // namespace quillmere::arena
