// The dressing's trim on the real level and on the boxes at the edges of its rules: buttresses,
// corner and edge posts with their lips, walkway railings with the centre gap, tread plates,
// team bands, floor markings and the shed lamps.
#include "map/dressing_trims.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::map {
namespace {

const arena::Arena& level() {
  static const arena::Arena arena = arena::build_arena_boxes();
  return arena;
}

// Every appended box has five quads.
std::size_t boxes_in(const render::ArenaMeshBuilder& b) { return b.quad_count() / 5; }

arena::ArenaBox box(glm::ivec3 min, glm::ivec3 max, arena::BoxKind kind) {
  return arena::ArenaBox{min, max, glm::vec3(0.5f), kind, true, true};
}

// The level's box of that kind with that minimum corner (centimetres).
const arena::ArenaBox& level_box(arena::BoxKind kind, glm::ivec3 min) {
  for (const arena::ArenaBox& b : level().boxes) {
    if (b.kind == kind && b.min == min) return b;
  }
  ADD_FAILURE() << "no such box";
  return level().boxes.front();
}

DressingBuilders trim_of(const arena::ArenaBox& b) {
  DressingBuilders builders;
  add_box_trim(builders, b);
  return builders;
}

TEST(BoxTrim, PerimeterWallsGetButtressesEverySixMetresOnTheirInnerFace) {
  struct Case {
    std::string name;
    arena::ArenaBox wall;
    std::size_t buttresses;
    glm::vec3 first_min;  // of the first buttress
  };
  const Case cases[] = {
      // 74 m along x at the north edge: from -35 every 6 m, the face toward the middle at z = -24.
      {"north wall",
       level_box(arena::BoxKind::BoundaryWall, {-3700, 0, -2500}),
       12,
       {-35.18f, 0.0f, -24.14f}},
      {"south wall",
       level_box(arena::BoxKind::BoundaryWall, {-3700, 0, 2400}),
       12,
       {-35.18f, 0.0f, 23.86f}},
      {"west wall",
       level_box(arena::BoxKind::BoundaryWall, {-3700, 0, -2400}),
       8,
       {-36.14f, 0.0f, -22.18f}},
      {"east wall",
       level_box(arena::BoxKind::BoundaryWall, {3600, 0, -2400}),
       8,
       {35.86f, 0.0f, -22.18f}},
      {"3 m wall", box({0, 0, 0}, {300, 320, 100}, arena::BoxKind::BoundaryWall), 0, {}},
      {"3.01 m wall",
       box({0, 0, 0}, {301, 320, 100}, arena::BoxKind::BoundaryWall),
       1,
       {1.82f, 0.0f, -0.14f}},
      // As long as it is deep: it runs along z, its face at x1 (centre x not above 0).
      {"square",
       box({-400, 0, 0}, {0, 320, 400}, arena::BoxKind::BoundaryWall),
       1,
       {-0.14f, 0.0f, 1.82f}},
  };
  for (const Case& c : cases) {
    const DressingBuilders b = trim_of(c.wall);
    EXPECT_EQ(b.standing.size(), c.buttresses) << c.name;
    EXPECT_EQ(b.metal.quad_count() + b.dark.quad_count() + b.hazard.quad_count(), 0u) << c.name;
    if (c.buttresses == 0) continue;
    EXPECT_NEAR(glm::distance(b.standing[0].min, c.first_min), 0.0f, 1e-4f) << c.name;
    EXPECT_FLOAT_EQ(b.standing[0].max.y, 3.35f) << c.name;
  }
}

TEST(BoxTrim, BlocksAndTallWallsOfAMetreOrMoreGetCornerPostsEdgePostsAndLips) {
  struct Case {
    std::string name;
    arena::ArenaBox block;
    std::size_t corner_posts, edge_posts, lips;
    float post_top;
  };
  const Case cases[] = {
      // 8 x 14 m: posts 2 m apart while 0.5 m short of the end: 3 on each x side, 6 on each z.
      {"west base", level_box(arena::BoxKind::Block, {-3500, 0, -700}), 4, 18, 4, 1.4f},
      {"1.00 m block", box({0, 0, 0}, {400, 100, 200}, arena::BoxKind::Block), 4, 2, 4, 0.9f},
      {"0.99 m block", box({0, 0, 0}, {400, 99, 200}, arena::BoxKind::Block), 0, 0, 0, 0},
      {"0.5 m platform", level_box(arena::BoxKind::Block, {-1500, 0, -300}), 0, 0, 0, 0},
      {"raised tall wall", level_box(arena::BoxKind::TallWall, {-500, 250, -500}), 4, 2, 4, 6.9f},
      {"2.5 m edges", box({0, 0, 0}, {250, 100, 250}, arena::BoxKind::TallWall), 4, 0, 4, 0.9f},
  };
  for (const Case& c : cases) {
    const DressingBuilders b = trim_of(c.block);
    EXPECT_EQ(b.standing.size(), c.corner_posts) << c.name;
    EXPECT_EQ(b.metal.quad_count(), 0u) << c.name;
    EXPECT_EQ(boxes_in(b.dark), c.edge_posts) << c.name;
    EXPECT_EQ(boxes_in(b.hazard), c.lips) << c.name;
    if (c.corner_posts == 0) continue;
    // 28 cm square around the block's minimum corner, from its foot to 10 cm under its top.
    const glm::vec3 corner = glm::vec3(c.block.min) / 100.0f;
    EXPECT_NEAR(glm::distance(b.standing[0].min, corner - glm::vec3(0.14f, 0.0f, 0.14f)), 0.0f,
                1e-5f)
        << c.name;
    EXPECT_FLOAT_EQ(b.standing[0].max.y, c.post_top) << c.name;
  }
  // Every block and tall wall of the level at least 1 m high has its four corner posts; the
  // 0.5 m platform and its mirror are the only ones without.
  std::size_t trimmed = 0, bare = 0;
  for (const arena::ArenaBox& b : level().boxes) {
    if (b.kind != arena::BoxKind::Block && b.kind != arena::BoxKind::TallWall) continue;
    const std::size_t posts = trim_of(b).standing.size();
    EXPECT_TRUE(posts == 0 || posts == 4);
    (posts == 4 ? trimmed : bare) += 1;
  }
  EXPECT_EQ(trimmed, 44u);
  EXPECT_EQ(bare, 2u);
}

TEST(BoxTrim, StepsGetATreadPlateAndOtherKindsNothing) {
  const DressingBuilders step = trim_of(box({0, 0, 0}, {100, 50, 200}, arena::BoxKind::Step));
  ASSERT_EQ(boxes_in(step.metal), 1u);
  EXPECT_NEAR(glm::distance(step.metal.positions[3], glm::vec3(1.02f, 0.45f, 2.02f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(step.metal.positions[7], glm::vec3(-0.02f, 0.45f, -0.02f)), 0.0f,
              1e-5f);
  EXPECT_FLOAT_EQ(step.metal.positions[8].y, 0.512f);
  for (const arena::BoxKind kind :
       {arena::BoxKind::Floor, arena::BoxKind::Post, arena::BoxKind::Cover,
        arena::BoxKind::LowCover, arena::BoxKind::Limit, arena::BoxKind(42)}) {
    const DressingBuilders b = trim_of(box({0, 0, 0}, {400, 300, 400}, kind));
    EXPECT_EQ(b.metal.quad_count() + b.dark.quad_count() + b.hazard.quad_count(), 0u) << int(kind);
    EXPECT_TRUE(b.standing.empty()) << int(kind);
  }
}

// The railing boxes (post, middle rail, top rail) of one side of a walkway along x.
std::vector<std::pair<float, float>> railing_spans_at(const render::ArenaMeshBuilder& metal,
                                                      float side) {
  std::vector<std::pair<float, float>> spans;
  for (std::size_t k = 0; k + 20 <= metal.positions.size(); k += 20) {
    const glm::vec3 lo = metal.positions[k + 7];   // -x face's last corner: the minimum
    const glm::vec3 hi = metal.positions[k + 10];  // +y face's third corner: the maximum
    if (std::abs((lo.z + hi.z) / 2 - side) < 1e-3f) spans.push_back({lo.x, hi.x});
  }
  return spans;
}

TEST(BoxTrim, WalkwaysAlongXLeaveTheCentreOpenOnSidesNearTheMiddle) {
  // 20 m along x at z 17..19: ten 2 m segments a side, each a post and two rails; the z = 17
  // side is open through x = 0 (the segments from -2 and from 0), the z = 19 side is not.
  const DressingBuilders b = trim_of(level_box(arena::BoxKind::Bridge, {-1000, 360, 1700}));
  const auto near_side = railing_spans_at(b.metal, 17.0f);
  const auto far_side = railing_spans_at(b.metal, 19.0f);
  EXPECT_EQ(near_side.size(), 3u * 8);
  EXPECT_EQ(far_side.size(), 3u * 10);
  for (const auto& [lo, hi] : near_side) {
    EXPECT_TRUE(hi <= -1.5f || lo >= 1.5f) << lo << " .. " << hi;
  }
  bool far_crosses_zero = false;
  for (const auto& [lo, hi] : far_side) far_crosses_zero |= lo < 0.0f && hi > 0.0f;
  EXPECT_TRUE(far_crosses_zero);
  // Cross beams every 1.5 m from the start while 1 cm short of the end, and two girders.
  EXPECT_EQ(boxes_in(b.dark), 14u + 2u);
  EXPECT_FLOAT_EQ(b.dark.positions[7].y, 3.6f - 0.26f);
}

TEST(BoxTrim, WalkwaysAlongZAreNeverGappedAndStubsGetOnlyGirders) {
  struct Case {
    std::string name;
    arena::ArenaBox walkway;
    std::size_t rail_boxes, dark_boxes;
  };
  const Case cases[] = {
      // The centre bridge, 10 m along z across x = 0: five segments a side, seven beams.
      {"centre bridge", level_box(arena::BoxKind::Bridge, {-100, 209, -500}), 30, 7 + 2},
      {"1 cm stub", box({0, 200, 0}, {1, 250, 1}, arena::BoxKind::Bridge), 0, 2},
      {"2 m along z", box({-100, 200, -100}, {100, 250, 100}, arena::BoxKind::Bridge), 6, 2 + 2},
  };
  for (const Case& c : cases) {
    const DressingBuilders b = trim_of(c.walkway);
    EXPECT_EQ(boxes_in(b.metal), c.rail_boxes) << c.name;
    EXPECT_EQ(boxes_in(b.dark), c.dark_boxes) << c.name;
  }
}

TEST(TeamBands, TallWallsGetTheirSidesBandsAndASecondOnePastThreeAndAHalfMetres) {
  struct Case {
    std::string name;
    arena::ArenaBox wall;
    std::size_t west, east;
  };
  const Case cases[] = {
      {"3.5 m, west", box({-400, 0, 0}, {-50, 700, 100}, arena::BoxKind::TallWall), 1, 0},
      {"3.51 m, west", box({-400, 0, 0}, {-49, 700, 100}, arena::BoxKind::TallWall), 2, 0},
      {"straddling x = 0 evenly", box({-300, 0, 0}, {300, 700, 100}, arena::BoxKind::TallWall), 2,
       0},
      {"a cm east of even", box({-300, 0, 0}, {301, 700, 100}, arena::BoxKind::TallWall), 0, 2},
      {"a block", box({-400, 0, 0}, {400, 700, 100}, arena::BoxKind::Block), 0, 0},
  };
  for (const Case& c : cases) {
    DressingBuilders b;
    add_team_bands(b, c.wall);
    EXPECT_EQ(boxes_in(b.west_band), c.west) << c.name;
    EXPECT_EQ(boxes_in(b.east_band), c.east) << c.name;
  }
  DressingBuilders raised;
  add_team_bands(raised, level_box(arena::BoxKind::TallWall, {-500, 250, -500}));
  ASSERT_EQ(boxes_in(raised.west_band), 1u);  // 3 m long: the band under the top only
  EXPECT_FLOAT_EQ(raised.west_band.positions[0].y, 6.5f);
  EXPECT_FLOAT_EQ(raised.west_band.positions[1].y, 6.82f);
  EXPECT_FLOAT_EQ(raised.west_band.positions[0].x, -3.8f);
  // The level is mirrored, so both teams get as many bands.
  std::size_t west = 0, east = 0;
  for (const DressingBuilders& each : build_dressing_trims(level()).boxes) {
    west += boxes_in(each.west_band);
    east += boxes_in(each.east_band);
  }
  EXPECT_GT(west, 0u);
  EXPECT_EQ(west, east);
}

// Each box's trim stays about its box (railings rise a metre over a deck, girders hang under it,
// posts and bands stand proud of the sides), so it can be seen through with it; the markings and
// lamps belong to no box.
TEST(ArenaTrims, EachBoxHoldsOnlyItsOwnTrim) {
  const ArenaTrims trims = build_dressing_trims(level());
  ASSERT_EQ(trims.boxes.size(), level().boxes.size());
  EXPECT_GT(boxes_in(trims.fixed.marking), 0u);
  EXPECT_GT(boxes_in(trims.fixed.lamp), 0u);
  EXPECT_EQ(boxes_in(trims.fixed.metal) + boxes_in(trims.fixed.dark) +
                boxes_in(trims.fixed.west_band) + boxes_in(trims.fixed.east_band),
            0u);
  EXPECT_TRUE(trims.fixed.standing.empty());
  for (std::size_t i = 0; i < trims.boxes.size(); ++i) {
    const DressingBuilders& b = trims.boxes[i];
    const glm::vec3 lo = glm::vec3(level().boxes[i].min) / 100.0f - glm::vec3(0.3f);
    const glm::vec3 hi = glm::vec3(level().boxes[i].max) / 100.0f + glm::vec3(0.3f, 1.1f, 0.3f);
    for (const render::ArenaMeshBuilder* builder :
         {&b.metal, &b.dark, &b.hazard, &b.west_band, &b.east_band}) {
      for (const glm::vec3& p : builder->positions) {
        EXPECT_TRUE(glm::all(glm::lessThanEqual(lo, p)) && glm::all(glm::lessThanEqual(p, hi)))
            << "box " << i;
      }
    }
    EXPECT_EQ(boxes_in(b.marking) + boxes_in(b.lamp), 0u) << i;
  }
}

TEST(FloorMarkings, DashesSquareAndStripedBaseLines) {
  DressingBuilders b;
  add_floor_markings(b);
  EXPECT_EQ(boxes_in(b.marking), 2u * 15 + 4);
  EXPECT_EQ(boxes_in(b.hazard), 2u);
  for (const glm::vec3& p : b.marking.positions) EXPECT_TRUE(p.y == 0.002f || p.y == 0.006f);
  for (const glm::vec4& c : b.marking.colors) EXPECT_EQ(c, glm::vec4(MARKING_COLOUR, 1.0f));
  // The last dash of the z = 9 line ends at x = 22.4.
  EXPECT_NEAR(b.marking.positions[29 * 20].x, 22.4f, 1e-4f);
  // The base lines' stripes repeat 47 times along them and cover half the texture across.
  float max_u = 0.0f, max_v = 0.0f;
  for (const glm::vec2& uv : b.hazard.uvs) {
    max_u = std::max(max_u, uv.x);
    max_v = std::max(max_v, uv.y);
  }
  EXPECT_EQ(max_u, 47.0f);
  EXPECT_EQ(max_v, 0.5f);
}

TEST(ShedLights, BothShedsLampsWallStripsAndLightBars) {
  DressingBuilders b;
  add_shed_lights(b);
  EXPECT_EQ(boxes_in(b.lamp), 2u * (2 + 3 + 4));
  // The east shed's first lamp is the west one's mirror: from (28.6 - 1.1, 2.48, 18 - 0.12).
  EXPECT_NEAR(glm::distance(b.lamp.positions[9 * 20 + 7], glm::vec3(27.5f, 2.48f, 17.88f)), 0.0f,
              1e-4f);
}

}  // namespace
}  // namespace quillmere::map
