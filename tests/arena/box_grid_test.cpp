// The box grid answers as a scan of the whole box list would: seeded rays and bodies over the
// level and over random box sets whose faces lie on grid lines, rays that graze faces and run
// along lines, parallel and degenerate rays.
#include "arena/box_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "arena/arena_queries.hpp"

namespace quillmere::arena {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// Coordinates that meet the grid's 2 m lines and the boxes' faces exactly as often as not.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : rng_(seed) {}

  float coordinate(float lo, float hi) {
    const float value = std::uniform_real_distribution<float>(lo, hi)(rng_);
    switch (pick(5)) {
      case 0:
        return std::round(value);
      case 1:
        return std::round(value * 2.0f) / 2.0f;
      case 2:
        return std::nextafter(std::round(value), pick(2) == 0 ? -INF : INF);
      default:
        return value;
    }
  }
  float component() {
    switch (pick(6)) {
      case 0:
        return 0.0f;
      case 1:
        return pick(2) == 0 ? 1e-6f : -9e-7f;
      default:
        return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng_);
    }
  }
  glm::vec3 point(glm::vec3 lo, glm::vec3 hi) {
    return {coordinate(lo.x, hi.x), coordinate(lo.y, hi.y), coordinate(lo.z, hi.z)};
  }
  glm::vec3 direction() { return {component(), component(), component()}; }
  float reach() {
    switch (pick(4)) {
      case 0:
        return INF;
      case 1:
        return 1.0f;
      default:
        return std::uniform_real_distribution<float>(0.0f, 60.0f)(rng_);
    }
  }
  std::uint32_t pick(std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_);
  }

 private:
  std::mt19937 rng_;
};

std::vector<BoxM> random_boxes(Draw& draw, int count) {
  std::vector<BoxM> boxes;
  for (int i = 0; i < count; ++i) {
    const glm::vec3 a = draw.point({-20.0f, -2.0f, -14.0f}, {20.0f, 6.0f, 14.0f});
    glm::vec3 b = a + glm::vec3(draw.coordinate(0.0f, 6.0f), draw.coordinate(0.0f, 3.0f),
                                draw.coordinate(0.0f, 6.0f));
    // Flat and zero-width boxes too.
    if (draw.pick(8) == 0) b.x = a.x;
    boxes.push_back({a, b});
  }
  // One box over most of the grid, as the floor slab is.
  boxes.push_back({{-21.0f, -3.0f, -15.0f}, {21.0f, -2.0f, 15.0f}});
  return boxes;
}

glm::vec3 on_a_face(Draw& draw, const BoxM& box) {
  glm::vec3 p = draw.point(box.min, box.max);
  const std::uint32_t axis = draw.pick(3);
  p[axis] = draw.pick(2) == 0 ? box.min[axis] : box.max[axis];
  return p;
}

struct Nearest {
  std::size_t box = 0;
  RayHit hit;
};

// The plain scan: the nearest hit within reach, the earlier box on equal distances.
std::optional<Nearest> scan_nearest(const std::vector<BoxM>& boxes, glm::vec3 origin,
                                    glm::vec3 direction, float reach) {
  std::optional<Nearest> nearest;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto hit = ray_box_slab(origin, direction, boxes[i].min, boxes[i].max);
    if (hit && hit->t <= reach && (!nearest || hit->t < nearest->hit.t)) nearest = Nearest{i, *hit};
  }
  return nearest;
}

std::optional<std::size_t> scan_first_overlap(const std::vector<BoxM>& boxes, glm::vec3 min,
                                              glm::vec3 max) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const BoxM& b = boxes[i];
    if (min.x < b.max.x && max.x > b.min.x && min.y < b.max.y && max.y > b.min.y &&
        min.z < b.max.z && max.z > b.min.z) {
      return i;
    }
  }
  return std::nullopt;
}

// The walk's promise: every box hit within reach comes in a batch starting at or before its hit,
// and batches never start earlier than the one before.
void expect_walk_hands_out_every_hit(const BoxGrid& grid, glm::vec3 origin, glm::vec3 direction,
                                     float reach) {
  std::map<std::uint32_t, float> first_batch;
  RayWalk walk(grid, origin, direction, reach);
  float last_from = 0.0f;
  while (const auto batch = walk.next()) {
    ASSERT_GE(batch->from_t, last_from);
    last_from = batch->from_t;
    for (const std::uint32_t i : batch->boxes) first_batch.try_emplace(i, batch->from_t);
  }
  for (std::size_t i = 0; i < grid.boxes().size(); ++i) {
    const auto hit = ray_box_slab(origin, direction, grid.boxes()[i].min, grid.boxes()[i].max);
    if (!hit || !(hit->t <= reach)) continue;
    const auto found = first_batch.find(static_cast<std::uint32_t>(i));
    ASSERT_NE(found, first_batch.end()) << "box " << i << " hit at t " << hit->t;
    EXPECT_LE(found->second, hit->t) << "box " << i;
  }
}

TEST(BoxGrid, WalksHandOutEveryBoxASeededRayHits) {
  Draw draw(20240611u);
  for (int set = 0; set < 40; ++set) {
    const BoxGrid grid(random_boxes(draw, 30));
    for (int ray = 0; ray < 250; ++ray) {
      glm::vec3 origin = draw.point({-26.0f, -4.0f, -18.0f}, {26.0f, 9.0f, 18.0f});
      // Rays that start on a face, where a box is hit at t 0 just as the ray leaves it.
      if (ray % 3 == 0) origin = on_a_face(draw, grid.boxes()[draw.pick(30)]);
      expect_walk_hands_out_every_hit(grid, origin, draw.direction(), draw.reach());
      if (HasFatalFailure()) return;
    }
  }
}

std::vector<std::uint32_t> scan_overlaps(const std::vector<BoxM>& boxes, glm::vec3 min,
                                         glm::vec3 max) {
  std::vector<std::uint32_t> found;
  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    const BoxM& b = boxes[i];
    if (min.x < b.max.x && max.x > b.min.x && min.y < b.max.y && max.y > b.min.y &&
        min.z < b.max.z && max.z > b.min.z) {
      found.push_back(i);
    }
  }
  return found;
}

// Bodies and regions over several cells, where one box is met in more than one cell.
TEST(BoxGrid, OverlapQueriesEqualTheScanForSeededBodies) {
  Draw draw(77u);
  std::vector<std::uint32_t> found;
  for (int set = 0; set < 40; ++set) {
    const BoxGrid grid(random_boxes(draw, 30));
    for (int body = 0; body < 250; ++body) {
      const float reach = body % 2 == 0 ? 3.0f : 7.0f;
      const glm::vec3 min = draw.point({-24.0f, -3.0f, -16.0f}, {24.0f, 8.0f, 16.0f});
      const glm::vec3 max =
          min + glm::vec3(draw.coordinate(0.0f, reach), draw.coordinate(0.0f, 2.0f),
                          draw.coordinate(0.0f, reach));
      ASSERT_EQ(first_box_overlapping(grid, min, max), scan_first_overlap(grid.boxes(), min, max))
          << "set " << set << " body " << body;
      boxes_overlapping(grid, min, max, found);
      ASSERT_EQ(found, scan_overlaps(grid.boxes(), min, max)) << "set " << set << " body " << body;
    }
  }
}

// The level's own queries against the scan of its boxes, from points all over it, aimed
// anywhere and straight down as movement and paint do.
TEST(BoxGrid, ArenaQueriesEqualTheScanOverTheLevel) {
  const Arena arena = build_arena_boxes();
  ASSERT_TRUE(has_box_grid(arena));
  const std::vector<BoxM> boxes = boxes_in_metres(arena.boxes);
  Draw draw(4242u);
  for (int ray = 0; ray < 20000; ++ray) {
    const glm::vec3 origin = draw.point({-38.0f, -1.5f, -26.0f}, {38.0f, 9.0f, 26.0f});
    const glm::vec3 direction = draw.pick(4) == 0 ? glm::vec3(0.0f, -1.0f, 0.0f) : draw.direction();
    const float reach = draw.reach();
    const std::optional<Nearest> expected = scan_nearest(boxes, origin, direction, reach);
    const std::optional<RayHit> hit = nearest_box_hit(arena, origin, direction, reach);
    ASSERT_EQ(hit.has_value(), expected.has_value()) << "ray " << ray;
    if (hit) {
      ASSERT_EQ(hit->t, expected->hit.t) << "ray " << ray;
      ASSERT_EQ(hit->normal, expected->hit.normal) << "ray " << ray;
    }
    const glm::vec3 target = draw.point({-38.0f, 0.0f, -26.0f}, {38.0f, 5.0f, 26.0f});
    const glm::vec3 target_max = target + glm::vec3(1.0f);
    const glm::vec3 centre = (target + target_max) * 0.5f;
    const float distance = glm::length(centre - origin);
    const bool usable = std::isfinite(1.0f / distance) && 1.0f / distance > 0.0f;
    const glm::vec3 towards = usable ? (centre - origin) / distance : glm::vec3(0, 1, 0);
    ASSERT_EQ(line_of_sight_to_box(origin, arena, target, target_max),
              !scan_nearest(boxes, origin, towards, distance).has_value())
        << "ray " << ray;
    const glm::vec3 feet = draw.point({-38.0f, -1.5f, -26.0f}, {38.0f, 9.0f, 26.0f});
    const glm::vec3 body{0.4f, 1.8f, 0.4f};
    ASSERT_EQ(first_box_overlapping(arena, feet - glm::vec3(body.x, 0.0f, body.z),
                                    feet + glm::vec3(body.x, body.y, body.z)),
              scan_first_overlap(boxes, feet - glm::vec3(body.x, 0.0f, body.z),
                                 feet + glm::vec3(body.x, body.y, body.z)))
        << "body " << ray;
  }
}

TEST(BoxGrid, NonFiniteRaysAndBodiesAnswerAsTheScan) {
  const Arena arena = build_arena_boxes();
  const std::vector<BoxM> boxes = boxes_in_metres(arena.boxes);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const glm::vec3 origins[] = {{nan, 1.0f, 0.0f}, {0.0f, INF, 0.0f}, {3.0f, 1.0f, 2.0f}};
  const glm::vec3 directions[] = {{1.0f, 0.0f, 0.0f}, {nan, -1.0f, 0.0f}, {0.0f, -INF, 0.0f}};
  for (const glm::vec3 origin : origins) {
    for (const glm::vec3 direction : directions) {
      for (const float reach : {INF, 5.0f, nan, -1.0f}) {
        const auto expected = scan_nearest(boxes, origin, direction, reach);
        const auto hit = nearest_box_hit(arena, origin, direction, reach);
        ASSERT_EQ(hit.has_value(), expected.has_value());
        if (hit) {
          EXPECT_EQ(hit->normal, expected->hit.normal);
        }
      }
    }
    EXPECT_EQ(first_box_overlapping(arena, origin, origin + glm::vec3(1.0f)),
              scan_first_overlap(boxes, origin, origin + glm::vec3(1.0f)));
  }
}

// Two boxes entered at t 2: the later one in the list reaches back into a cell the walk meets
// first, the earlier one does not; the earlier one still wins, as in the scan.
TEST(BoxGrid, OfTwoBoxesEnteredTogetherTheEarlierInTheListWins) {
  const Arena arena = layout_paint_surfaces({
      {{0, 0, 100}, {100, 100, 300}, {}, BoxKind::Block, false, true},
      {{-300, 0, 200}, {100, 100, 300}, {}, BoxKind::Block, false, true},
  });
  const auto hit = nearest_box_hit(arena, {-2.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 1.0f}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->t, 2.0f);
  EXPECT_EQ(hit->normal, glm::vec3(-1.0f, 0.0f, 0.0f));
}

// Boxes set by hand after the layout have no grid of their own, and the queries still see them.
TEST(BoxGrid, AnArenaWithBoxesSetByHandStillAnswers) {
  Arena arena;
  arena.boxes = {{{-100, 0, -600}, {100, 300, -500}, {}, BoxKind::Block, false, true}};
  EXPECT_FALSE(has_box_grid(arena));
  const auto hit = nearest_box_hit(arena, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->t, 5.0f);
  EXPECT_EQ(first_box_overlapping(arena, {-0.4f, 0.0f, -5.5f}, {0.4f, 1.8f, -4.7f}), 0u);
}

}  // namespace
}  // namespace quillmere::arena
