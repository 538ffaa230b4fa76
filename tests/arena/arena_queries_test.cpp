// Ray, segment, line-of-sight and aim-assist queries: boundaries, ties and angle wrapping.
#include "arena/arena_queries.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <memory>
#include <optional>
#include <random>

namespace quillmere::arena {
namespace {

constexpr float TWO_PI = 6.28318530717959f;

// Takes corners in metres and stores whole centimetres. The ivec3 conversion drops any fraction
// toward zero, so corners here should be multiples of 1 cm: 0.5 becomes 50, but 0.005 would become
// 0.
ArenaBox box_m(glm::vec3 min, glm::vec3 max) {
  return {glm::ivec3(min * 100.0f), glm::ivec3(max * 100.0f), {}, BoxKind::Block, false, true};
}

TEST(RayBoxSlab, FollowsTheSlabRulesAtBoundsAndTies) {
  const glm::vec3 unit_min{-1.0f, -1.0f, -1.0f};
  const glm::vec3 unit_max{1.0f, 1.0f, 1.0f};
  struct Case {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    glm::vec3 min;
    glm::vec3 max;
    std::optional<RayHit> expected;
  };
  // A ray is inside the box between its latest entry and its earliest exit over the three axes. In
  // the diagonal miss, x is entered at t = 2 but z is already left at t = 1, so there is no hit.
  // With the later entry on z, x spans t = -10 to 10 and z starts at 4, so z supplies both t and
  // the normal. An origin inside the box gives t = 0 and a zero normal, as no face was crossed.
  const Case cases[] = {
      {"down onto the centre deck",
       {0, 5, 0},
       {0, -1, 0},
       {-1, 2.09f, -5},
       {1, 2.5f, 5},
       RayHit{2.5f, {0, 1, 0}}},
      {"starting inside", {0, 0, 0}, {1, 0, 0}, unit_min, unit_max, RayHit{0.0f, {0, 0, 0}}},
      {"parallel above the box", {-50, 3, 0}, {1, 0, 0}, {-1, 0, -1}, {1, 2.5f, 1}, std::nullopt},
      {"parallel on the top bound",
       {-5, 2.5f, 0},
       {1, 0, 0},
       {-1, 0, -1},
       {1, 2.5f, 1},
       RayHit{4.0f, {-1, 0, 0}}},
      {"parallel on the bottom bound",
       {-5, 0, 0},
       {1, 0, 0},
       {-1, 0, -1},
       {1, 2.5f, 1},
       RayHit{4.0f, {-1, 0, 0}}},
      {"component below 1e-6 counts as parallel",
       {-5, 1.5f, 0},
       {1, 5e-7f, 0},
       unit_min,
       unit_max,
       std::nullopt},
      {"box behind the origin", {5, 0, 0}, {1, 0, 0}, unit_min, unit_max, std::nullopt},
      {"entering through the maximum face",
       {5, 0, 0},
       {-1, 0, 0},
       unit_min,
       unit_max,
       RayHit{4.0f, {1, 0, 0}}},
      {"t in units of the direction's length",
       {-5, 0, 0},
       {2, 0, 0},
       unit_min,
       unit_max,
       RayHit{2.0f, {-1, 0, 0}}},
      {"equal entry on x and y keeps x",
       {-2, -2, 0},
       {1, 1, 0},
       unit_min,
       unit_max,
       RayHit{1.0f, {-1, 0, 0}}},
      {"later entry on z wins",
       {0, 0, -5},
       {0.1f, 0, 1},
       unit_min,
       unit_max,
       RayHit{4.0f, {0, 0, -1}}},
      {"passing beside the box", {-5, 0, 3}, {1, 0, 0}, unit_min, unit_max, std::nullopt},
      {"diagonal miss past a corner", {-3, 0, 0}, {1, 0, 1}, unit_min, unit_max, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<RayHit> hit = ray_box_slab(c.origin, c.direction, c.min, c.max);
    // ASSERT leaves the whole test at the first mismatch, so the lines below can read both
    // optionals; the remaining cases then do not run.
    ASSERT_EQ(hit.has_value(), c.expected.has_value()) << c.name;
    if (hit) {
      EXPECT_FLOAT_EQ(hit->t, c.expected->t) << c.name;
      // The normal is compared exactly, as its components are only ever 0, 1 or -1.
      EXPECT_EQ(hit->normal, c.expected->normal) << c.name;
    }
  }
}

TEST(SegmentHitsBox, HitsUpToTheEndAndTreatsPointsWithBoundsIncluded) {
  const glm::vec3 min{-1.0f, -1.0f, -1.0f};
  const glm::vec3 max{1.0f, 1.0f, 1.0f};
  struct Case {
    const char* name;
    glm::vec3 start;
    glm::vec3 end;
    std::optional<float> fraction;
  };
  // The fraction runs from 0 at the start to 1 at the end. Entering half way covers 2 m of 4 m,
  // giving 0.5, and grazing the edge covers 2 m of 6 m. A segment of zero length has no direction,
  // so it counts as a point: 0 if the box holds it, bounds included, otherwise no hit.
  const Case cases[] = {
      {"point inside", {0, 0, 0}, {0, 0, 0}, 0.0f},
      {"point on the maximum corner", {1, 1, 1}, {1, 1, 1}, 0.0f},
      {"point outside", {1.5f, 0, 0}, {1.5f, 0, 0}, std::nullopt},
      {"ending exactly on the face", {-3, 0, 0}, {-1, 0, 0}, 1.0f},
      {"stopping 1 mm short", {-3, 0, 0}, {-1.001f, 0, 0}, std::nullopt},
      {"entering half way", {-3, 0, 0}, {1, 0, 0}, 0.5f},
      {"starting inside", {0, 0, 0}, {5, 0, 0}, 0.0f},
      {"pointing away", {-3, 0, 0}, {-5, 0, 0}, std::nullopt},
      {"passing beside", {-3, 0, 1.01f}, {3, 0, 1.01f}, std::nullopt},
      {"grazing the edge", {-3, 1, 1}, {3, 1, 1}, 2.0f / 6.0f},
  };
  for (const Case& c : cases) {
    const std::optional<float> fraction = segment_hits_box(c.start, c.end, min, max);
    ASSERT_EQ(fraction.has_value(), c.fraction.has_value()) << c.name;
    if (fraction) {
      EXPECT_FLOAT_EQ(*fraction, *c.fraction) << c.name;
    }
  }
}

// The bounds check in front of the slab test must never turn a hit away: over seeded segments
// near and through a box, a hit up to the segment's end is found exactly when the slab test
// along the segment finds one.
TEST(SegmentHitsBox, AgreesWithTheSlabTestAlongTheSegment) {
  // The fixed seed repeats the same segments on each run with the same standard library, so the
  // index printed on a failure is enough to find the segment again.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
  // Braces fix the order of the three draws as x, y, z; the arguments of a call in parentheses
  // could be evaluated in another order and change the sequence.
  const auto point = [&] { return glm::vec3{coordinate(rng), coordinate(rng), coordinate(rng)}; };
  for (int i = 0; i < 20000; ++i) {
    const glm::vec3 a = point();
    const glm::vec3 b = point();
    const glm::vec3 start = point();
    // Every eighth segment is axis-aligned, so faces and edges are met exactly.
    glm::vec3 end = point();
    // Keeping y and z from the start leaves exact zeros in the direction, which sends these
    // segments through the slab test's parallel case on two axes.
    if (i % 8 == 0) end = {end.x, start.y, start.z};
    // Two random corners come in no particular order, so each axis is sorted on its own to get a
    // box whose min does not exceed its max.
    const glm::vec3 min = glm::min(a, b);
    const glm::vec3 max = glm::max(a, b);
    const float length = glm::length(end - start);
    const std::optional<RayHit> slab = ray_box_slab(start, (end - start) / length, min, max);
    // The direction has unit length, so t is in metres and t / length is the fraction of the
    // segment: a hit at 2 m on a 4 m segment gives 0.5. A ray has no end, so hits past 1 must be
    // dropped before comparing.
    const bool expected = slab && slab->t / length <= 1.0f;
    EXPECT_EQ(segment_hits_box(start, end, min, max).has_value(), expected) << i;
  }
}

class ArenaQueries : public ::testing::Test {
 protected:
  // Builds the level once for the whole suite. The tests share it, so they reach it only through
  // the const accessor and cannot change it for one another.
  static void SetUpTestSuite() { arena_ = std::make_unique<Arena>(build_arena_boxes()); }
  static void TearDownTestSuite() { arena_.reset(); }
  static const Arena& arena() { return *arena_; }

 private:
  static std::unique_ptr<Arena> arena_;
};

std::unique_ptr<Arena> ArenaQueries::arena_;

// The deck's top is at 2.5 m, so a ray straight down from 5 m meets it at t = 2.5. The distance
// limit is inclusive: 2.5 still finds the deck and 2.4 does not.
TEST_F(ArenaQueries, NearestHitFindsTheDeckWithinTheDistanceOnly) {
  const std::optional<RayHit> hit = nearest_box_hit(arena(), {0, 5, 0}, {0, -1, 0}, 100.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_FLOAT_EQ(hit->t, 2.5f);
  EXPECT_EQ(hit->normal, glm::vec3(0, 1, 0));
  EXPECT_FALSE(nearest_box_hit(arena(), {0, 5, 0}, {0, -1, 0}, 2.4f).has_value());
  EXPECT_TRUE(nearest_box_hit(arena(), {0, 5, 0}, {0, -1, 0}, 2.5f).has_value());
}

TEST(NearestBoxHit, PrefersTheEarlierBoxOnEqualDistances) {
  // Both boxes are entered at t = 1: one through its x face, the other through its y face.
  const ArenaBox x_entry = box_m({1, -10, -1}, {2, 10, 1});
  const ArenaBox y_entry = box_m({-10, 1, -1}, {10, 2, 1});
  // The queries read only the boxes, so a default Arena with its list filled by hand is enough; no
  // faces or mask are laid out.
  Arena arena;
  arena.boxes = {x_entry, y_entry};
  EXPECT_EQ(nearest_box_hit(arena, {0, 0, 0}, {1, 1, 0}, 10.0f)->normal, glm::vec3(-1, 0, 0));
  // With the order swapped the other normal must come back: a later box replaces the current hit
  // only when it is strictly nearer.
  arena.boxes = {y_entry, x_entry};
  EXPECT_EQ(nearest_box_hit(arena, {0, 0, 0}, {1, 1, 0}, 10.0f)->normal, glm::vec3(0, -1, 0));
  // The nearer box wins whatever its place in the list.
  arena.boxes = {box_m({5, -1, -1}, {6, 1, 1}), box_m({3, -1, -1}, {4, 1, 1})};
  EXPECT_FLOAT_EQ(nearest_box_hit(arena, {0, 0, 0}, {1, 0, 0}, 10.0f)->t, 3.0f);
}

TEST_F(ArenaQueries, LineOfSightIsBlockedOnlyWhereABoxStandsBetween) {
  const glm::vec3 target_min{9.5f, 0.5f, -0.5f};
  const glm::vec3 target_max{10.5f, 1.5f, 0.5f};
  EXPECT_FALSE(line_of_sight_to_box({-10, 1, 0}, arena(), target_min, target_max));
  // Over the blocks' tops and beside them the sight is clear.
  EXPECT_TRUE(line_of_sight_to_box({-10, 10, 0}, arena(), target_min + glm::vec3(0, 9, 0),
                                   target_max + glm::vec3(0, 9, 0)));
  // The line to the raised target's centre climbs 9 m over 20 m. At the west block's near face, 5
  // m along, it is at 3.25 m and so clears the block's 2.5 m top.
  EXPECT_TRUE(line_of_sight_to_box({-10, 1, 0}, arena(), target_min + glm::vec3(0, 9, 0),
                                   target_max + glm::vec3(0, 9, 0)));
  EXPECT_TRUE(line_of_sight_to_box({-10, 1, 8}, arena(), target_min + glm::vec3(0, 0, 8),
                                   target_max + glm::vec3(0, 0, 8)));
  // A target centred on the eye: the sight only fails when the eye is inside a box.
  EXPECT_TRUE(line_of_sight_to_box({0, 10, 0}, arena(), {-1, 9, -1}, {1, 11, 1}));
  // Eye and target centre coincide half a metre below the floor's top, so the sight line is a
  // single point inside the slab.
  EXPECT_FALSE(line_of_sight_to_box({0, -0.5f, 0}, arena(), {-1, -1.5f, -1}, {1, 0.5f, 1}));
}

// Sight lines that end on, graze or start in a box, and one whose bounds overlap the box while
// the line passes over it.
TEST(LineOfSightToPoint, BoxesAtTheSegmentsEdges) {
  struct Case {
    const char* name;
    glm::vec3 eye;
    glm::vec3 target;
    bool clear;
  };
  Arena arena;
  arena.boxes = {box_m({2, 0, -1}, {3, 2, 1})};
  // The box's bounds are part of the box, so touching a face blocks the sight. The line over the
  // corner follows x + y = 6: it is at a height of 4 to 3 m while x goes from 2 to 3, above the 2
  // m top, although its bounding box contains the whole obstacle.
  const Case cases[] = {
      {"ends on the near face", {0, 1, 0}, {2, 1, 0}, false},
      {"ends a centimetre short", {0, 1, 0}, {1.99f, 1, 0}, true},
      {"runs along the top face", {0, 2, 0}, {5, 2, 0}, false},
      {"runs two centimetres over the top", {0, 2.02f, 0}, {5, 2.02f, 0}, true},
      {"starts inside", {2.5f, 1, 0}, {10, 1, 0}, false},
      {"ends inside, coming down", {2.5f, 6, 0.5f}, {2.5f, 1, 0.5f}, false},
      {"passes over the corner", {0, 6, 0}, {6, 0, 0}, true},
      {"passes beside", {0, 1, 1.5f}, {5, 1, 1.5f}, true},
  };
  for (const Case& c : cases) {
    // Passing the point as both corners makes a target box of no size, so the sight line ends
    // exactly there.
    EXPECT_EQ(line_of_sight_to_box(c.eye, arena, c.target, c.target), c.clear) << c.name;
  }
}

// The result is the first angle minus the second, brought back by whole turns. From 0 and 6 the
// difference is -6, and adding one turn gives about 0.283, the shorter way round.
TEST(YawCorrection, StaysWithinPlusMinusPi) {
  EXPECT_FLOAT_EQ(yaw_correction(0.0f, 3.0f), -3.0f);
  EXPECT_NEAR(yaw_correction(0.0f, 6.0f), TWO_PI - 6.0f, 1e-6f);
  EXPECT_NEAR(yaw_correction(0.0f, -6.0f), 6.0f - TWO_PI, 1e-6f);
  // The second angle is two full turns, so adding a single turn would not be enough. The tolerance
  // is wider because floats near 12.6 are coarser.
  EXPECT_NEAR(yaw_correction(0.1f, 2.0f * TWO_PI), 0.1f, 1e-5f);
  EXPECT_NEAR(yaw_correction(3.0f, -3.0f), 6.0f - TWO_PI, 1e-6f);
}

// A champion standing `distance` metres from an eye at 1 m, seen at a yaw offset.
struct AimCase {
  const char* name;
  float distance;
  // A yaw of 0 looks along -z, the direction in which the test places the champion.
  float view_yaw;
  float view_pitch;
  // Height of the aim point above the eye, not of the champion's feet.
  float target_rise;
  std::optional<AimCorrection> expected;
};

TEST(AimAssistCandidate, AcceptsTargetsInsideTheRangeAndCone) {
  const Arena open;
  // The accepted angle shrinks with distance: 0.155 passes at 5 m, while 0.048 already fails at 30
  // m. Yaw and pitch errors are combined, so 0.12 in each makes about 0.17 and is refused, though
  // either alone would fit. The range is exclusive, so 35 m itself fails. With the target at the
  // eye there is no direction to turn to.
  const AimCase cases[] = {
      {"dead ahead", 5.0f, 0.0f, 0.0f, 0.0f, AimCorrection{0.0f, 0.0f}},
      {"inside the capped cone at 5 m", 5.0f, 0.155f, 0.0f, 0.0f, AimCorrection{-0.155f, 0.0f}},
      {"outside the capped cone at 5 m", 5.0f, 0.165f, 0.0f, 0.0f, std::nullopt},
      {"inside the cone at 30 m", 30.0f, -0.045f, 0.0f, 0.0f, AimCorrection{0.045f, 0.0f}},
      {"outside the cone at 30 m", 30.0f, -0.048f, 0.0f, 0.0f, std::nullopt},
      {"just inside the range", 34.9f, 0.0f, 0.0f, 0.0f, AimCorrection{0.0f, 0.0f}},
      {"at the range", 35.0f, 0.0f, 0.0f, 0.0f, std::nullopt},
      {"beyond the range", 100.0f, 0.0f, 0.0f, 0.0f, std::nullopt},
      {"view yaw wrapped past 2 pi", 5.0f, TWO_PI - 0.05f, 0.0f, 0.0f, AimCorrection{0.05f, 0.0f}},
      {"view yaw wrapped below -2 pi", 5.0f, 0.05f - TWO_PI, 0.0f, 0.0f,
       AimCorrection{-0.05f, 0.0f}},
      {"pitch toward a higher target", 5.0f, 0.0f, 0.0f, 0.5f,
       AimCorrection{0.0f, std::asin(0.5f / std::hypot(5.0f, 0.5f))}},
      {"pitch error counts in the cone", 5.0f, 0.12f, -0.12f, 0.0f, std::nullopt},
      {"target at the eye", 0.0f, 0.0f, 0.0f, 0.0f, std::nullopt},
  };
  for (const AimCase& c : cases) {
    // The eye stands 1 m up; the champion's aim point is 1 m above its feet.
    const glm::vec3 eye{3.0f, 1.0f, 2.0f};
    // The function takes the feet position. For a rise of 0.5 the feet are at 0.5 m and the aim
    // point at 1.5 m, half a metre above the eye.
    const glm::vec3 target = eye + glm::vec3(0.0f, c.target_rise - 1.0f, -c.distance);
    const std::optional<AimCorrection> got =
        aim_assist_candidate(eye, c.view_yaw, c.view_pitch, open, target);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (got) {
      EXPECT_NEAR(got->yaw, c.expected->yaw, 1e-5f) << c.name;
      EXPECT_NEAR(got->pitch, c.expected->pitch, 1e-5f) << c.name;
    }
  }
}

TEST(AimAssistCandidate, RefusesATargetBehindAWall) {
  const glm::vec3 eye{0.0f, 1.0f, 0.0f};
  const glm::vec3 target{0.0f, 0.0f, -10.0f};
  Arena arena;
  arena.boxes = {box_m({-2, 0, -6}, {2, 3, -5})};
  EXPECT_FALSE(aim_assist_candidate(eye, 0.0f, 0.0f, arena, target).has_value());
  // The sight runs level at 1 m to the aim point and passes over this 0.5 m wall. A line to the
  // feet would be at 0.5 m where the wall begins and would be blocked, so this case pins down
  // which point is used.
  arena.boxes = {box_m({-2, 0, -6}, {2, 0.5f, -5})};
  EXPECT_TRUE(aim_assist_candidate(eye, 0.0f, 0.0f, arena, target).has_value());
  // A box beyond the target does not block it.
  arena.boxes = {box_m({-2, 0, -12}, {2, 3, -11})};
  EXPECT_TRUE(aim_assist_candidate(eye, 0.0f, 0.0f, arena, target).has_value());
}

}  // namespace
}  // namespace quillmere::arena
