// The graph build on small arenas laid out like the real one, and the graph's queries.
#include "bots/nav_graph.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "arena/places.hpp"
#include "support/nav_arenas.hpp"

namespace quillmere::bots {
namespace {

using testing::edge_between;
using testing::nav_arena;
using testing::nav_arena_on_floor;
using testing::nav_box;
using testing::nav_floor;
using testing::node_at;

// Ground cell west of a test box at x = -30 m, and the box's own first cell.
constexpr float WEST_X = -30.5f;
constexpr float EAST_X = -29.5f;
constexpr float ROW_Z = 0.5f;

TEST(NavGraphBuild, CeilingLowerThanTheBodyLeavesNoStandingPlace) {
  struct Case {
    int ceiling_cm;
    bool node;
  };
  for (const Case& c : {Case{181, false}, Case{182, true}}) {
    const NavGraph nav = build_nav_graph(
        nav_arena_on_floor({nav_box({-3000, c.ceiling_cm, -100}, {-2800, 300, 100}, false)}));
    EXPECT_EQ(node_at(nav, EAST_X, 0.0f, ROW_Z).has_value(), c.node) << c.ceiling_cm;
    EXPECT_TRUE(node_at(nav, WEST_X, 0.0f, ROW_Z).has_value());
  }
}

TEST(NavGraphBuild, SampleOnABoxEdgeDoesNotStandOnIt) {
  struct Case {
    int min_x_cm;
    bool node_on_top;
  };
  // The cell centre is at x = -29.5: a box starting there does not hold it strictly.
  for (const Case& c : {Case{-2950, false}, Case{-2960, true}}) {
    const NavGraph nav =
        build_nav_graph(nav_arena_on_floor({nav_box({c.min_x_cm, 0, -100}, {-2800, 30, 100})}));
    EXPECT_EQ(node_at(nav, EAST_X, 0.3f, ROW_Z).has_value(), c.node_on_top) << c.min_x_cm;
  }
}

TEST(NavGraphBuild, BridgeGivesTwoNodesInOneCellInTheirOwnPlacesAndSectors) {
  // Stairs of 0.46 m up to a deck from x = -2 to 2 m at 2.3 m, over the underpass.
  std::vector<arena::ArenaBox> boxes{nav_floor({-3600, -100, -800}, {400, 0, 800})};
  for (int step = 0; step < 5; ++step) {
    boxes.push_back(
        nav_box({-700 + 100 * step, 0, -100}, {-600 + 100 * step, 46 * (step + 1), 100}));
  }
  boxes.push_back(nav_box({-200, 200, -100}, {200, 230, 100}, true, arena::BoxKind::Bridge));
  const NavGraph nav = build_nav_graph(nav_arena(boxes));

  const auto ground = node_at(nav, -0.5f, 0.0f, ROW_Z);
  const auto deck = node_at(nav, -0.5f, 2.3f, ROW_Z);
  ASSERT_TRUE(ground && deck);
  EXPECT_EQ(nodes_in_cell(nav, -0.5f, ROW_Z).size(), 2u);
  EXPECT_LT(*ground, *deck);  // ascending height within a sample
  EXPECT_EQ(arena::PLACES[nav.nodes[*ground].place].key, "underpass");
  EXPECT_EQ(arena::PLACES[nav.nodes[*deck].place].key, "mid");
  EXPECT_NE(nav.nodes[*ground].sector, nav.nodes[*deck].sector);
}

TEST(NavGraphBuild, StepHeightChoosesWalkOrStepUpAndDrop) {
  struct Case {
    int top_cm;
    NavEdgeKind up;
    NavEdgeKind down;
  };
  for (const Case& c : {Case{62, NavEdgeKind::Walk, NavEdgeKind::Walk},
                        Case{63, NavEdgeKind::StepUp, NavEdgeKind::Drop}}) {
    const NavGraph nav =
        build_nav_graph(nav_arena_on_floor({nav_box({-3000, 0, -100}, {-2800, c.top_cm, 100})}));
    const auto low = node_at(nav, WEST_X, 0.0f, ROW_Z);
    const auto high = node_at(nav, EAST_X, static_cast<float>(c.top_cm) / 100.0f, ROW_Z);
    ASSERT_TRUE(low && high) << c.top_cm;
    const auto up = edge_between(nav, *low, *high);
    const auto down = edge_between(nav, *high, *low);
    ASSERT_TRUE(up && down) << c.top_cm;
    EXPECT_EQ(up->kind, c.up) << c.top_cm;
    EXPECT_EQ(down->kind, c.down) << c.top_cm;
    EXPECT_FLOAT_EQ(up->cost, 1.0f);
  }
}

TEST(NavGraphBuild, ClimbNeedsFourPaintableWallCellsFacingTheLowerNode) {
  struct Case {
    const char* name;
    int top_cm;
    bool paintable;
    bool climb;
  };
  for (const Case& c : {Case{"painted 2 m wall", 200, true, true},
                        Case{"wall that takes no paint", 200, false, false},
                        Case{"wall above 5 m", 550, true, false}}) {
    const NavGraph nav = build_nav_graph(
        nav_arena_on_floor({nav_box({-3000, 0, -100}, {-2800, c.top_cm, 100}, c.paintable)}));
    const float top = static_cast<float>(c.top_cm) / 100.0f;
    const auto low = node_at(nav, WEST_X, 0.0f, ROW_Z);
    const auto high = node_at(nav, EAST_X, top, ROW_Z);
    ASSERT_TRUE(low) << c.name;
    // The top is reached only by climbing, so without a climb it is not in the graph.
    ASSERT_EQ(high.has_value(), c.climb) << c.name;
    if (!c.climb) continue;
    const auto edge = edge_between(nav, *low, *high);
    ASSERT_TRUE(edge) << c.name;
    EXPECT_EQ(edge->kind, NavEdgeKind::Climb);
    EXPECT_FLOAT_EQ(edge->cost, 1.0f + top);
    const ClimbLink& link = nav_climb_link(nav, edge->climb_link);
    const arena::Arena arena =
        nav_arena_on_floor({nav_box({-3000, 0, -100}, {-2800, c.top_cm, 100}, c.paintable)});
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(link.wall_points[k].x, -30.0f);
      EXPECT_EQ(arena.mask[link.wall_cells[k]], arena::MASK_WALL);
      if (k > 0) {
        EXPECT_GT(link.wall_points[k].y, link.wall_points[k - 1].y);
      }
    }
    EXPECT_FLOAT_EQ(link.wall_points[0].y, 0.3f);
    EXPECT_FLOAT_EQ(link.wall_points[3].y, top - 0.3f);
    // A diagonal neighbour never climbs.
    const auto diagonal = node_at(nav, WEST_X, 0.0f, 1.5f);
    ASSERT_TRUE(diagonal);
    EXPECT_FALSE(edge_between(nav, *diagonal, *high));
  }
}

TEST(NavGraphBuild, PadEdgeNeedsALandingNearTheTargetHeight) {
  struct Case {
    float target_y;
    bool landing;
  };
  for (const Case& c : {Case{4.05f, true}, Case{4.2f, false}}) {
    const arena::LiftPad pad{
        {-26.0f, 0.0f, 2.0f}, {-24.0f, 0.0f, 4.0f}, {-20.0f, c.target_y, 4.0f}};
    // A 4 m platform that takes no paint: only the pad leads up.
    const NavGraph nav = build_nav_graph(
        nav_arena_on_floor({nav_box({-2200, 0, 200}, {-1800, 400, 600}, false)}, {pad}));
    const auto on_pad = node_at(nav, -25.5f, 0.0f, 2.5f);
    ASSERT_TRUE(on_pad) << c.target_y;
    EXPECT_TRUE(nav.nodes[*on_pad].on_pad);
    EXPECT_FALSE(nav.nodes[*node_at(nav, -26.5f, 0.0f, 2.5f)].on_pad);
    const auto landing = node_at(nav, -19.5f, 4.0f, 4.5f);
    ASSERT_EQ(landing.has_value(), c.landing) << c.target_y;
    if (!c.landing) {
      for (const NavEdge& edge : out_edges(nav, *on_pad)) EXPECT_NE(edge.kind, NavEdgeKind::Pad);
      continue;
    }
    const auto edge = edge_between(nav, *on_pad, *landing);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->kind, NavEdgeKind::Pad);
    EXPECT_FLOAT_EQ(edge->cost, 1.0f);
  }
}

// Ground without paint with a pit 2 m deep east of x = -20, a room of tall walls (without its
// south wall when it has a door) and a 1.8 m platform: too high to step onto, nothing to climb.
arena::Arena reachability_arena(bool door) {
  std::vector<arena::ArenaBox> boxes{
      nav_box({-3600, -300, -800}, {-2000, 0, 800}, false, arena::BoxKind::Floor),
      nav_box({-2000, -300, -800}, {-1600, -200, 800}, false, arena::BoxKind::Floor),
      nav_box({-2800, 0, -400}, {-2300, 300, -380}, false, arena::BoxKind::TallWall),
      nav_box({-2800, 0, -400}, {-2780, 300, 0}, false, arena::BoxKind::TallWall),
      nav_box({-2320, 0, -400}, {-2300, 300, 0}, false, arena::BoxKind::TallWall),
      nav_box({-3000, 0, 300}, {-2800, 180, 500}, false),
  };
  if (!door)
    boxes.push_back(nav_box({-2800, 0, -20}, {-2300, 300, 0}, false, arena::BoxKind::TallWall));
  return nav_arena(boxes);
}

TEST(NavGraphBuild, OnlyWhatTheWestBaseReachesAlongEdgesSurvives) {
  EXPECT_FALSE(nodes_in_cell(build_nav_graph(reachability_arena(true)), -25.5f, -2.5f).empty());
  const NavGraph nav = build_nav_graph(reachability_arena(false));
  EXPECT_TRUE(nodes_in_cell(nav, -25.5f, -2.5f).empty());  // inside the closed room
  EXPECT_TRUE(nodes_in_cell(nav, -29.5f, 3.5f).empty());   // on the platform
  // The pit is entered by dropping in and never left.
  const auto rim = node_at(nav, -20.5f, 0.0f, ROW_Z);
  const auto pit = node_at(nav, -19.5f, -2.0f, ROW_Z);
  ASSERT_TRUE(rim && pit);
  EXPECT_EQ(edge_between(nav, *rim, *pit)->kind, NavEdgeKind::Drop);
  for (const NavEdge& edge : out_edges(nav, *pit))
    EXPECT_FLOAT_EQ(nav.nodes[edge.target].position.y, -2.0f);
  // Kept nodes are renumbered in order, with edges into kept nodes only.
  for (std::uint32_t n = 0; n < nav.nodes.size(); ++n) {
    for (const NavEdge& edge : out_edges(nav, n)) EXPECT_LT(edge.target, nav.nodes.size());
    if (n > 0) {
      EXPECT_EQ(nav.nodes[n].first_edge, nav.nodes[n - 1].first_edge + nav.nodes[n - 1].edge_count);
    }
  }
}

TEST(NavGraphBuild, StopsWithoutANodeNearTheWestBase) {
  const arena::Arena arena = nav_arena({nav_floor({0, -100, -800}, {1000, 0, 800})});
  EXPECT_DEATH(build_nav_graph(arena), "the spawn point is on the graph");
}

TEST(NavGraphBuild, NodesKnowTheirCoverPaintCellsAndPlace) {
  const arena::Arena arena = nav_arena_on_floor({
      nav_box({-3000, 0, -400}, {-2980, 300, 400}, false, arena::BoxKind::TallWall),
      nav_box({-3400, 0, 300}, {-3200, 30, 500}, false),
  });
  const NavGraph nav = build_nav_graph(arena);
  const auto by_wall = node_at(nav, WEST_X, 0.0f, ROW_Z);
  ASSERT_TRUE(by_wall);
  const NavNode& node = nav.nodes[*by_wall];
  // The wall stands 0.5 m east: +x and both diagonals toward it, nothing else.
  EXPECT_EQ(node.cover, 0b10000011);
  EXPECT_EQ(arena::PLACES[node.place].key, "west_base");
  EXPECT_FALSE(node.on_pad);
  for (std::size_t q = 0; q < 4; ++q) {
    ASSERT_NE(node.paint_cells[q], NO_INDEX);
    EXPECT_EQ(arena.mask[node.paint_cells[q]], arena::MASK_FLOOR);
    for (std::size_t r = 0; r < q; ++r) EXPECT_NE(node.paint_cells[q], node.paint_cells[r]);
  }
  // Quarter points (-x, -z), (+x, -z), (-x, +z), (+x, +z), half a metre (two cells) apart; a
  // floor face's columns run along z and its rows along x.
  EXPECT_EQ(node.paint_cells[1], node.paint_cells[0] + 2 * arena::ATLAS_SIZE);
  EXPECT_EQ(node.paint_cells[2], node.paint_cells[0] + 2);
  EXPECT_EQ(node.paint_cells[3], node.paint_cells[0] + 2 + 2 * arena::ATLAS_SIZE);
  const auto unpainted = node_at(nav, -33.5f, 0.3f, 3.5f);
  ASSERT_TRUE(unpainted);
  for (const std::uint32_t cell : nav.nodes[*unpainted].paint_cells) EXPECT_EQ(cell, NO_INDEX);
}

// Two nodes in one cell, one 0.2 m above the point and one 0.4 m below; more along the row.
NavGraph hand_graph(std::vector<NavNode> nodes) {
  NavGraph nav;
  nav.nodes = std::move(nodes);
  nav.cells.rebuild(nav.nodes);
  nav.sector_centroids = {glm::vec3(0.0f)};
  nav.sector_words = 1;
  nav.sector_visibility = {1};
  return nav;
}

NavNode node_at_position(glm::vec3 position) {
  NavNode node;
  node.position = position;
  return node;
}

TEST(NearestNode, PrefersANodeBelowAndLooksFourRingsFar) {
  const NavGraph nav =
      hand_graph({node_at_position({0.5f, 0.6f, 0.5f}), node_at_position({0.5f, 0.0f, 0.5f})});
  EXPECT_EQ(nearest_node(nav, {0.5f, 0.4f, 0.5f}), 1u);  // penalties 0.25 below, 0.3 above
  EXPECT_EQ(nearest_node(nav, {4.9f, 0.0f, 0.5f}), 1u);  // four rings out
  EXPECT_FALSE(nearest_node(nav, {5.1f, 0.0f, 0.5f}));   // five
  EXPECT_FALSE(nearest_node(nav, {1.0e9f, 0.0f, -1.0e9f}));
  EXPECT_FALSE(nearest_node(nav, {std::nanf(""), 0.0f, 0.5f}));
  EXPECT_TRUE(nodes_in_cell(nav, 0.5f, -3.0e38f).empty());
  EXPECT_TRUE(nodes_in_cell(nav, 1.5f, 0.5f).empty());
  EXPECT_EQ(nodes_in_cell(nav, 0.99f, 0.01f).size(), 2u);
}

TEST(NodePaintOwners, CountsTheFourCellsPerTeam) {
  struct Case {
    std::array<std::uint8_t, 4> paint;
    std::uint8_t owner;
  };
  const Case cases[] = {
      {{1, 1, 0, 2}, 1}, {{1, 2, 0, 0}, 0}, {{1, 0, 0, 0}, 0},
      {{2, 2, 0, 1}, 2}, {{4, 4, 0, 0}, 1},  // values are read mod 3
  };
  std::vector<NavNode> nodes;
  paint::PaintGrid grid;
  grid.cells.assign(64, 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    NavNode node = node_at_position({static_cast<float>(i) + 0.5f, 0.0f, 0.5f});
    for (std::size_t q = 0; q < 4; ++q) {
      node.paint_cells[q] = static_cast<std::uint32_t>(i * 4 + q);
      grid.cells[i * 4 + q] = cases[i].paint[q];
    }
    nodes.push_back(node);
  }
  nodes.push_back(node_at_position({10.5f, 0.0f, 0.5f}));  // no cells at all
  const NavGraph nav = hand_graph(nodes);
  std::vector<std::uint8_t> owners{9};
  node_paint_owners(nav, grid, owners);
  ASSERT_EQ(owners.size(), nodes.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(owners[i], cases[i].owner) << i;
  EXPECT_EQ(owners.back(), OWNER_NO_CELLS);
}

TEST(NavGraphQueries, IndexPastItsListStops) {
  const NavGraph nav = hand_graph({node_at_position({0.5f, 0.0f, 0.5f})});
  EXPECT_DEATH(nav_node(nav, 1), "nav node index out of range");
  EXPECT_DEATH(nav_edge(nav, 0), "nav edge index out of range");
  EXPECT_DEATH(nav_climb_link(nav, 0), "climb link index out of range");
  EXPECT_DEATH(sectors_see(nav, 0, 1), "nav sector index out of range");
  paint::PaintGrid grid;
  EXPECT_DEATH(paint_value(grid, 0), "paint cell index out of range");
  std::vector<float> values(2, 0.0f);
  EXPECT_DEATH(spread_sector_influence(nav, values, {0.5f, 0.0f, 0.5f}, 1.0f),
               "nav sector index out of range");
}

TEST(SpreadSectorInfluence, ReachesOnlySectorsInSightWithin32Metres) {
  // A tall wall across the floor at x = -26 with a gap at its north end.
  const NavGraph nav = build_nav_graph(nav_arena_on_floor(
      {nav_box({-2600, 0, -800}, {-2580, 400, 600}, false, arena::BoxKind::TallWall)}));
  const glm::vec3 point{-33.5f, 0.0f, -5.5f};
  const std::uint16_t own = nav.nodes[*nearest_node(nav, point)].sector;
  const std::uint16_t behind = nav.nodes[*node_at(nav, -21.5f, 0.0f, -5.5f)].sector;
  ASSERT_NE(own, behind);
  EXPECT_TRUE(sectors_see(nav, own, own));
  EXPECT_FALSE(sectors_see(nav, own, behind));
  EXPECT_FALSE(sectors_see(nav, behind, own));

  std::vector<float> values(nav.sector_centroids.size(), 1.0f);
  spread_sector_influence(nav, values, point, 2.0f);
  const float d = glm::length(point - nav.sector_centroids[own]);
  EXPECT_FLOAT_EQ(values[own], 1.0f + (1.0f - d / 32.0f) * 2.0f);
  EXPECT_FLOAT_EQ(values[behind], 1.0f);
  for (std::size_t s = 0; s < values.size(); ++s) {
    if (!sectors_see(nav, own, static_cast<std::uint32_t>(s))) {
      EXPECT_FLOAT_EQ(values[s], 1.0f);
    }
  }

  // No node near the point: nothing changes; a shorter list is spread over as far as it goes.
  std::vector<float> untouched(nav.sector_centroids.size(), 0.0f);
  spread_sector_influence(nav, untouched, {100.0f, 0.0f, 100.0f}, 2.0f);
  EXPECT_EQ(untouched, std::vector<float>(nav.sector_centroids.size(), 0.0f));
  std::vector<float> first(1, 0.0f);
  spread_sector_influence(nav, first, nav.sector_centroids[0], 2.0f);
  EXPECT_FLOAT_EQ(first[0], 2.0f);
}

}  // namespace
}  // namespace quillmere::bots
