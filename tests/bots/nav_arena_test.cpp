// The graph of the real arena: its symmetry, routes from both bases to every place a match
// sends champions, nodes clear of boxes, and the pad and climb edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "arena/arena_queries.hpp"
#include "bots/nav_graph.hpp"
#include "bots/path_search.hpp"
#include "modes/mode_state.hpp"
#include "sim/match_start.hpp"
#include "support/real_nav.hpp"

namespace quillmere::bots {
namespace {

using testing::real_arena;
using testing::real_nav;

// Positions are cell centres and box tops in whole centimetres, so they key exactly.
using Key = std::tuple<int, int, int>;
// Rounding to the nearest centimetre lets a node and its mirror image compare as integers despite
// float error, and a negated zero still keys as 0. A centre at x = 0.5 keys as 50 and its mirror
// as -50.
Key key_of(glm::vec3 p) {
  return {static_cast<int>(std::lround(p.x * 100.0f)), static_cast<int>(std::lround(p.y * 100.0f)),
          static_cast<int>(std::lround(p.z * 100.0f))};
}

TEST(RealArenaGraph, IsPointSymmetric) {
  const NavGraph& nav = real_nav();
  std::map<Key, std::uint32_t> by_position;
  for (std::uint32_t n = 0; n < nav.nodes.size(); ++n)
    by_position[key_of(nav.nodes[n].position)] = n;
  // Two nodes with one key would overwrite each other in the map and mirror could then answer with
  // the wrong node, so the test stops here.
  ASSERT_EQ(by_position.size(), nav.nodes.size());
  const auto mirror = [&](std::uint32_t n) -> std::optional<std::uint32_t> {
    const glm::vec3 p = nav.nodes[n].position;
    const auto it = by_position.find(key_of({-p.x, p.y, -p.z}));
    if (it == by_position.end()) return std::nullopt;
    return it->second;
  };
  for (std::uint32_t n = 0; n < nav.nodes.size(); ++n) {
    const std::optional<std::uint32_t> m = mirror(n);
    ASSERT_TRUE(m) << "no mirror of node " << n;
    const NavNode& a = nav.nodes[n];
    const NavNode& b = nav.nodes[*m];
    EXPECT_EQ(a.on_pad, b.on_pad) << n;
    // Direction k turned half a circle is k + 4.
    const auto turned = static_cast<std::uint8_t>((a.cover << 4) | (a.cover >> 4));
    // Swapping the two halves of the byte moves bits 7, 0 and 1 to 3, 4 and 5: 0b10000011 becomes
    // 0b00111000. The cast drops what the left shift pushes past eight bits.
    EXPECT_EQ(turned, b.cover) << n;
    ASSERT_EQ(a.edge_count, b.edge_count) << n;
    for (const NavEdge& edge : out_edges(nav, n)) {
      const std::optional<std::uint32_t> target = mirror(edge.target);
      ASSERT_TRUE(target);
      const auto& mirrored = out_edges(nav, *m);
      if (edge.kind == NavEdgeKind::Pad) {
        // Pad targets lie on cell corners and the landing is the cell the target floors to, so
        // the mirrored landing is a neighbouring cell at the same height.
        const auto pad = std::find_if(mirrored.begin(), mirrored.end(),
                                      [](const NavEdge& e) { return e.kind == NavEdgeKind::Pad; });
        ASSERT_NE(pad, mirrored.end()) << n;
        const glm::vec3 expected = nav.nodes[*target].position;
        const glm::vec3 landing = nav.nodes[pad->target].position;
        EXPECT_EQ(landing.y, expected.y);
        // A target at x = 20 floors to the cell centred on 20.5, whose mirror is -20.5, while a
        // target at x = -20 floors to the cell centred on -19.5: one metre apart.
        EXPECT_LE(std::abs(landing.x - expected.x), 1.0f);
        EXPECT_LE(std::abs(landing.z - expected.z), 1.0f);
        continue;
      }
      const auto back = std::find_if(mirrored.begin(), mirrored.end(),
                                     [&](const NavEdge& e) { return e.target == *target; });
      ASSERT_NE(back, mirrored.end()) << n << " -> " << edge.target;
      EXPECT_EQ(back->kind, edge.kind);
      EXPECT_FLOAT_EQ(back->cost, edge.cost);
    }
  }
}

TEST(RealArenaGraph, EveryPlaceAMatchUsesHasANodeAndRoutesFromBothBases) {
  const arena::Arena& arena = real_arena();
  const NavGraph& nav = real_nav();
  std::vector<glm::vec3> points(arena.spawn_points.begin(), arena.spawn_points.end());
  for (std::uint8_t team = 0; team < 2; ++team) {
    for (std::uint8_t index = 0; index < 4; ++index)
      points.push_back(sim::spawn_line_point(team, index));
  }
  for (const modes::Zone& zone : modes::new_mode_state(modes::GameMode::Outposts, 4, &arena).zones)
    points.push_back(zone.position);
  for (const modes::ZonePoint& stop : modes::HOTSPOT_STOPS)
    points.push_back(
        {stop.x, modes::floor_probe(&arena, {stop.x, 3.3f, stop.z}, 10.0f, 0.0f), stop.z});

  paint::PaintGrid grid = paint::paint_grid_new(arena);
  // The final true is climb_unpainted, so climb edges are open whatever paint their walls carry
  // and the result depends on the graph alone.
  const PathCostContext context{{}, {}, {}, {}, grid, 0.0f, 0.0f, 0, true};
  const std::uint32_t west = *nearest_node(nav, sim::spawn_line_point(0, 0));
  const std::uint32_t east = *nearest_node(nav, sim::spawn_line_point(1, 0));
  for (const glm::vec3& point : points) {
    const std::optional<std::uint32_t> node = nearest_node(nav, point);
    ASSERT_TRUE(node) << point.x << ", " << point.y << ", " << point.z;
    // A point on a cell corner is already about 0.71 m from the nearest centres, so the limit
    // leaves room for that and for some difference in height.
    EXPECT_LT(glm::length(nav.nodes[*node].position - point), 1.5f) << point.x << ", " << point.z;
    // Edges are one-way and the build keeps only what the west base reaches, so a route from the
    // east base has to be proved separately.
    for (const std::uint32_t base : {west, east})
      EXPECT_TRUE(find_path(nav, arena, base, *node, context)) << point.x << ", " << point.z;
  }
}

TEST(RealArenaGraph, NoNodeStandsInsideABox) {
  const arena::Arena& arena = real_arena();
  for (const NavNode& node : real_nav().nodes) {
    // The lowest sample is just above the node, clear of the surface it stands on; the highest
    // stays under the 1.82 m of headroom that the build asks for.
    for (const float above : {0.05f, 0.9f, 1.75f}) {
      const glm::vec3 p = node.position + glm::vec3(0.0f, above, 0.0f);
      for (const arena::ArenaBox& box : arena.boxes) {
        const glm::vec3 lo = arena::box_min_m(box);
        const glm::vec3 hi = arena::box_max_m(box);
        // Strict comparisons let a point lie on a box's face without counting as inside it.
        EXPECT_FALSE(lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z &&
                     p.z < hi.z)
            << p.x << ", " << p.y << ", " << p.z;
      }
    }
  }
}

TEST(RealArenaGraph, PadsLeadToTheirTargetsAndClimbsGoUpPaintableWalls) {
  const arena::Arena& arena = real_arena();
  const NavGraph& nav = real_nav();
  std::vector<int> pad_edges(arena.pads.size(), 0);
  std::size_t climbs = 0;
  for (std::uint32_t n = 0; n < nav.nodes.size(); ++n) {
    const NavNode& from = nav.nodes[n];
    for (const NavEdge& edge : out_edges(nav, n)) {
      const NavNode& to = nav.nodes[edge.target];
      const glm::vec3 step = to.position - from.position;
      if (edge.kind == NavEdgeKind::Pad) {
        ASSERT_TRUE(from.on_pad);
        for (std::size_t p = 0; p < arena.pads.size(); ++p) {
          const arena::LiftPad& pad = arena.pads[p];
          // A target of (-20, 4.05, 4) matches a node at (-19.5, 4.0, 4.5): x floors to -20 and z
          // to 4 on both sides, and the heights differ by 0.05. An edge that lands elsewhere adds
          // to no counter and leaves its pad short of four.
          if (std::floor(to.position.x) == std::floor(pad.target.x) &&
              std::floor(to.position.z) == std::floor(pad.target.z) &&
              std::abs(to.position.y - pad.target.y) < 0.1f)
            ++pad_edges[p];
        }
      }
      if (edge.kind == NavEdgeKind::Climb) {
        ++climbs;
        // The lower and upper nodes share a row or a column, because a diagonal neighbour never
        // climbs.
        EXPECT_TRUE(step.x == 0.0f || step.z == 0.0f);
        EXPECT_GT(step.y, 1.6f);
        EXPECT_LE(step.y, 5.0f);
        for (const std::uint32_t cell : nav_climb_link(nav, edge.climb_link).wall_cells)
          EXPECT_EQ(arena.mask[cell], arena::MASK_WALL);
      }
    }
  }
  // Every pad's floor cells (2 x 2 m) lift to its landing.
  for (std::size_t p = 0; p < arena.pads.size(); ++p) EXPECT_EQ(pad_edges[p], 4) << p;
  // Without this the climb checks above would pass on a graph that has no climb edges at all.
  EXPECT_GT(climbs, 0u);
}

// Every node of every cell of the rings scored in ring order, the first strictly lower score
// kept: what nearest_node must return, though it may stop before the rings run out.
std::optional<std::uint32_t> nearest_by_every_cell(const NavGraph& nav, glm::vec3 point) {
  // Floor, not truncation, keeps cells right for negative coordinates: -0.5 belongs to cell -1,
  // not 0.
  const auto cx = static_cast<std::int32_t>(std::floor(point.x));
  const auto cz = static_cast<std::int32_t>(std::floor(point.z));
  std::optional<std::uint32_t> best;
  float best_score = 0.0f;
  for (std::int32_t r = 0; r <= 4; ++r) {
    for (std::int32_t i = -r; i <= r; ++i) {
      for (std::int32_t j = -r; j <= r; ++j) {
        // Keeps only the border of the square, so no cell is visited twice: r = 2 leaves 16 of 25
        // cells.
        if (std::max(std::abs(i), std::abs(j)) != r) continue;
        for (const std::uint32_t n : nav.cells.find(cx + i, cz + j)) {
          const glm::vec3 p = nav.nodes[n].position;
          // The 0.1 m lift lets a node slightly above the point still count as below. For a point
          // at y = 0.4, a node at 0.0 gives e = 0.5 and a penalty of 0.25, while one at 0.6 gives
          // e = -0.1 and 0.3, so the lower node wins.
          const float e = point.y + 0.1f - p.y;
          const float score =
              std::sqrt((point.x - p.x) * (point.x - p.x) + (point.z - p.z) * (point.z - p.z)) +
              (e >= 0.0f ? 0.5f * e : -3.0f * e);
          // On a tie the node met first stays, so the result depends on the order of rings, cells
          // and nodes within a cell.
          if (!best || score < best_score) {
            best = n;
            best_score = score;
          }
        }
      }
    }
    // The cells of the next ring begin at least r metres away and penalties are never negative, so
    // no later node can score below r.
    if (best && best_score <= static_cast<float>(r)) return best;
  }
  return best;
}

TEST(RealArenaGraph, NearestNodeIsTheOneEveryCellOfTheRingsGives) {
  const NavGraph& nav = real_nav();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> x(-40.0f, 40.0f);
  std::uniform_real_distribution<float> y(-1.0f, 8.0f);
  std::uniform_real_distribution<float> z(-28.0f, 28.0f);
  std::uniform_int_distribution<int> snap(0, 3);
  for (int k = 0; k < 20000; ++k) {
    glm::vec3 point{x(rng), y(rng), z(rng)};
    // Points on cell sides and centres and at node heights, where distances and scores tie.
    if (snap(rng) == 0) point.x = std::round(point.x);
    if (snap(rng) == 0) point.z = std::round(point.z) + 0.5f;
    // About three points in four take the exact height of some node, chosen by cycling through the
    // list; that node need not be near the point.
    if (snap(rng) != 0) {
      point.y = nav.nodes[static_cast<std::size_t>(k) % nav.nodes.size()].position.y;
    }
    // Comparing optionals also demands that both searches agree when no node is within four rings.
    ASSERT_EQ(nearest_node(nav, point), nearest_by_every_cell(nav, point))
        << point.x << ", " << point.y << ", " << point.z;
  }
}

}  // namespace
}  // namespace quillmere::bots
