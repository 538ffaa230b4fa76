// Edge prices, route search and smoothing, the climb paint target and failed-edge blocking.
#include "bots/path_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <vector>

#include "bots/failed_edges.hpp"
#include "support/nav_arenas.hpp"
#include "support/real_nav.hpp"

namespace quillmere::bots {
namespace {

using testing::edge_between;
using testing::nav_arena_on_floor;
using testing::nav_box;
using testing::node_at;

// Two nodes 1 m apart, the first maybe on a pad, joined by one edge of the given kind; a climb
// edge goes up the wall whose four cells are 0..3 of the paint grid.
struct OneEdge {
  NavGraph nav;
  paint::PaintGrid grid;

  OneEdge(NavEdgeKind kind, bool from_pad = false) {
    NavNode from;
    from.position = {0.5f, 0.0f, 0.5f};
    // Only the first node is given an out-edge, so the graph can be crossed from node 0 to node 1
    // but not back.
    from.edge_count = 1;
    from.on_pad = from_pad;
    NavNode to;
    to.position = {1.5f, 0.0f, 0.5f};
    nav.nodes = {from, to};
    // Other kinds carry NO_INDEX, although the graph holds climb link 0 in every case.
    const std::uint32_t link = kind == NavEdgeKind::Climb ? 0 : NO_INDEX;
    nav.edges = {NavEdge{1, 1.0f, link, kind}};
    nav.climb_links = {ClimbLink{{0, 1, 2, 3}, {}}};
    nav.cells.rebuild(nav.nodes);
    // Both nodes share the single sector 0, so one entry in a danger or occupancy list covers the
    // target of the edge.
    nav.sector_centroids = {glm::vec3(1.0f, 0.0f, 0.5f)};
    nav.sector_words = 1;
    nav.sector_visibility = {1};
    grid.cells.assign(8, 0);
  }

  // The context refers to this object's grid instead of copying it: a cell changed later changes
  // the next price, and the OneEdge must outlive the context.
  PathCostContext context(std::uint8_t team = 0) const {
    return PathCostContext{{}, {}, {}, {}, grid, 0.0f, 0.0f, team, false};
  }
};

TEST(EdgePrice, PaintTermFollowsTheTargetsOwner) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> owners;
    std::uint8_t team;
    float price;
  };
  // The edge leads to node 1, so the second owner entry decides. Owner 1 is team 0's paint and 2
  // is team 1's, which is why {0, 2} costs about 0.328 for team 0 but 0.083 for team 1. A missing
  // entry is priced as unpainted for a real team and like own paint for NO_TEAM.
  const Case cases[] = {
      {"own paint", {0, 1}, 0, 1.0f / 12.0f},
      {"unpainted", {0, 0}, 0, 1.0f / 6.0f},
      {"no paint cells", {0, 3}, 0, 1.0f / 6.0f},
      {"enemy paint", {0, 2}, 0, 0.12f + 1.0f / 4.8f},
      {"team 1 on its own paint", {0, 2}, 1, 1.0f / 12.0f},
      {"beyond the owner list", {}, 0, 1.0f / 6.0f},
      {"beyond the owner list, no team", {}, NO_TEAM, 1.0f / 12.0f},
  };
  const OneEdge graph(NavEdgeKind::Walk);
  for (const Case& c : cases) {
    PathCostContext context = graph.context(c.team);
    context.owners = c.owners;
    EXPECT_FLOAT_EQ(*edge_price(graph.nav, 0, 0, context), c.price) << c.name;
  }
}

TEST(EdgePrice, SectorTermsKindExtrasAndLeavingAPad) {
  const float paint = 1.0f / 6.0f;
  struct Case {
    const char* name;
    NavEdgeKind kind;
    bool from_pad;
    float extra;
  };
  // With no owner list every case starts from the unpainted price of 1/6. The 4.0 is charged for
  // leaving a pad by a walk edge; the pad's own edge leaves the same node and pays just its 0.7.
  const Case cases[] = {
      {"walk", NavEdgeKind::Walk, false, 0.0f},
      {"drop", NavEdgeKind::Drop, false, 0.15f},
      {"step up", NavEdgeKind::StepUp, false, 0.35f},
      {"pad", NavEdgeKind::Pad, true, 0.7f},
      {"walking off a pad", NavEdgeKind::Walk, true, 4.0f},
  };
  for (const Case& c : cases) {
    const OneEdge graph(c.kind, c.from_pad);
    EXPECT_FLOAT_EQ(*edge_price(graph.nav, 0, 0, graph.context()), paint + c.extra) << c.name;
  }
  const OneEdge graph(NavEdgeKind::Walk);
  PathCostContext context = graph.context();
  const std::vector<float> danger{2.0f};
  const std::vector<float> occupancy{3.0f};
  context.danger = danger;
  context.occupancy = occupancy;
  // Each sector value is multiplied by its weight: danger 2.0 * 0.5 adds 1.0 and occupancy 3.0 *
  // 0.25 adds 0.75, about 1.917 in all with the paint term.
  context.danger_weight = 0.5f;
  context.occupancy_weight = 0.25f;
  EXPECT_FLOAT_EQ(*edge_price(graph.nav, 0, 0, context), paint + 1.0f + 0.75f);
  // A sector with no entry adds nothing even though the weight is still 0.5, so only the occupancy
  // term remains.
  const std::vector<float> none;
  context.danger = none;  // shorter than the sector list
  EXPECT_FLOAT_EQ(*edge_price(graph.nav, 0, 0, context), paint + 0.75f);
}

TEST(EdgePrice, ClimbDependsOnTheWallsPaintAndBlockedEdgesAreSkipped) {
  OneEdge graph(NavEdgeKind::Climb);
  const float paint = 1.0f / 6.0f;
  // Three of the wall's four cells hold team 0's paint; the bare cell 2 alone is enough to close
  // the climb while climb_unpainted is false.
  graph.grid.cells = {1, 1, 0, 1, 0, 0, 0, 0};
  PathCostContext context = graph.context();
  EXPECT_FALSE(edge_price(graph.nav, 0, 0, context));
  context.climb_unpainted = true;
  EXPECT_FLOAT_EQ(*edge_price(graph.nav, 0, 0, context), paint + 2.5f);
  // The context sees this cell at once, and the finished wall lowers the extra from 2.5 to 0.9.
  graph.grid.cells[2] = 1;
  EXPECT_FLOAT_EQ(*edge_price(graph.nav, 0, 0, context), paint + 0.9f);
  // A wall wholly in the team's paint needs no permission, so the price must not change with the
  // flag.
  context.climb_unpainted = false;
  EXPECT_FLOAT_EQ(*edge_price(graph.nav, 0, 0, context), paint + 0.9f);
  // A blocked edge has no price at all, even for a climb whose wall is fully painted.
  const std::vector<BlockedEdge> blocked{{0, 3.0f}};
  context.blocked = blocked;
  EXPECT_FALSE(edge_price(graph.nav, 0, 0, context));
}

TEST(FindPath, StartAtTheGoalAndTheOnlyEdgeBlocked) {
  const OneEdge graph(NavEdgeKind::Walk);
  const arena::Arena open;
  PathCostContext context = graph.context();
  // A search that starts at its goal still succeeds with one waypoint, so a found route is never
  // empty. The next check shows that the start is otherwise left out of the route.
  EXPECT_EQ(find_path(graph.nav, open, 0, 0, context),
            (std::vector<Waypoint>{{0, {0.5f, 0.0f, 0.5f}, NO_INDEX, NavEdgeKind::Walk}}));
  EXPECT_EQ(find_path(graph.nav, open, 0, 1, context),
            (std::vector<Waypoint>{{1, {1.5f, 0.0f, 0.5f}, NO_INDEX, NavEdgeKind::Walk}}));
  EXPECT_FALSE(find_path(graph.nav, open, 1, 0, context));  // edges are one-way
  const std::vector<BlockedEdge> blocked{{0, 8.0f}};
  context.blocked = blocked;
  EXPECT_FALSE(find_path(graph.nav, open, 0, 1, context));
  // The graph holds nodes 0 and 1, so index 2 must stop the program instead of being reported as
  // an unreachable goal.
  EXPECT_DEATH(find_path(graph.nav, open, 0, 2, context), "nav node index out of range");
}

// No owners, sector values or blocks, so each metre costs the unpainted price and the search
// favours short routes. Climbs are open on bare walls. The grid is held by reference and must
// outlive the result.
PathCostContext plain_context(const paint::PaintGrid& grid) {
  return PathCostContext{{}, {}, {}, {}, grid, 0.0f, 0.0f, 0, true};
}

// The waypoints as the walk sees them: the start, then every waypoint.
std::vector<glm::vec3> walk_points(const NavGraph& nav, std::uint32_t start,
                                   const std::vector<Waypoint>& route) {
  // Adding the start shifts the indices by one: points[i] is the position of route[i - 1], and the
  // segment into it leaves from route[i - 2], or from the start when i is 1.
  std::vector<glm::vec3> points{nav.nodes[start].position};
  for (const Waypoint& w : route) points.push_back(w.position);
  return points;
}

TEST(Smoothing, OpenLevelGroundLeavesOnlyTheGoal) {
  const arena::Arena arena = nav_arena_on_floor({});
  const NavGraph nav = build_nav_graph(arena);
  const paint::PaintGrid grid = paint::paint_grid_new(arena);
  // The goal lies 17 cells east and 13 south of the start, which is no straight or diagonal line
  // of cells. The node-by-node path must therefore bend, and a single waypoint proves that the
  // bends were smoothed away.
  const std::uint32_t start = *node_at(nav, -34.5f, 0.0f, -6.5f);
  const std::uint32_t goal = *node_at(nav, -17.5f, 0.0f, 6.5f);
  const auto route = find_path(nav, arena, start, goal, plain_context(grid));
  ASSERT_TRUE(route);
  ASSERT_EQ(route->size(), 1u);
  EXPECT_EQ(route->front().node, goal);
}

TEST(Smoothing, KeepsEveryLevelChangeAndTheWaypointBeforeIt) {
  struct Case {
    const char* name;
    int top_cm;
    NavEdgeKind up;
  };
  // A raised strip across the whole floor: walked onto at 0.3 m, stepped onto at 0.8 m.
  for (const Case& c :
       {Case{"walk", 30, NavEdgeKind::Walk}, Case{"step", 80, NavEdgeKind::StepUp}}) {
    const arena::Arena arena =
        nav_arena_on_floor({nav_box({-2800, 0, -800}, {-2400, c.top_cm, 800})});
    const NavGraph nav = build_nav_graph(arena);
    const paint::PaintGrid grid = paint::paint_grid_new(arena);
    const std::uint32_t start = *node_at(nav, -34.5f, 0.0f, -5.5f);
    const std::uint32_t goal = *node_at(nav, -18.5f, 0.0f, 5.5f);
    const auto route = find_path(nav, arena, start, goal, plain_context(grid));
    ASSERT_TRUE(route) << c.name;
    EXPECT_EQ(route->back().node, goal);
    const std::vector<glm::vec3> points = walk_points(nav, start, *route);
    // Guards against an empty check: if no segment rose, the loop below would compare nothing and
    // still pass.
    bool climbed = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
      // A segment that changes level is a single graph edge out of the kept waypoint before it.
      if (std::abs(points[i].y - points[i - 1].y) > 0.1f) {
        const std::uint32_t from = i == 1 ? start : (*route)[i - 2].node;
        const auto edge = edge_between(nav, from, (*route)[i - 1].node);
        ASSERT_TRUE(edge) << c.name << " " << i;
        // Only the way up has its kind compared; for the way down it is enough that a single edge
        // joins the two waypoints.
        if (points[i].y > points[i - 1].y) {
          EXPECT_EQ(edge->kind, c.up) << c.name;
          climbed = true;
        }
      }
    }
    EXPECT_TRUE(climbed) << c.name;
  }
}

// Reachability by a plain breadth-first search over the edges the price admits.
bool reachable(const NavGraph& nav, const paint::PaintGrid& grid,
               const std::set<std::uint32_t>& blocked, std::uint32_t start, std::uint32_t goal) {
  std::vector<bool> seen(nav.nodes.size(), false);
  std::deque<std::uint32_t> queue{start};
  // Nodes are marked when queued, not when taken out, so each enters the queue at most once and
  // cycles in the graph end.
  seen[start] = true;
  while (!queue.empty()) {
    const std::uint32_t n = queue.front();
    queue.pop_front();
    // Testing the node taken from the queue covers a start that is already the goal.
    if (n == goal) return true;
    for (std::uint32_t e = nav.nodes[n].first_edge;
         e < nav.nodes[n].first_edge + nav.nodes[n].edge_count; ++e) {
      const NavEdge& edge = nav.edges[e];
      // Blocks are keyed by the edge's index in the whole graph, so the loop walks indices instead
      // of a node's edge list.
      if (blocked.count(e) != 0) continue;
      if (edge.kind == NavEdgeKind::Climb) {
        const auto& cells = nav.climb_links[edge.climb_link].wall_cells;
        // This repeats the price's rule for team 0 with climb_unpainted false. Comparing with 1
        // directly is enough because the grid tested here holds just 0, 1 and 2.
        if (!std::all_of(cells.begin(), cells.end(),
                         [&](std::uint32_t c) { return grid.cells[c] == 1; }))
          continue;
      }
      if (!seen[edge.target]) {
        seen[edge.target] = true;
        queue.push_back(edge.target);
      }
    }
  }
  return false;
}

TEST(FindPath, SucceedsExactlyWhenTheGoalIsReachableAndSmoothsOverClearSegments) {
  const arena::Arena& arena = testing::real_arena();
  const NavGraph& nav = testing::real_nav();
  std::mt19937 rng(31);
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  for (std::uint8_t& cell : grid.cells) cell = static_cast<std::uint8_t>(rng() % 3);
  // Every climb with a wall wholly in team 0's paint for half the walls.
  for (std::size_t i = 0; i < nav.climb_links.size(); i += 2) {
    // A wall of four random cells is all team 0's with a chance of only 1 in 81, so without this
    // step hardly any climb would be open.
    for (const std::uint32_t cell : nav.climb_links[i].wall_cells) grid.cells[cell] = 1;
  }
  std::vector<std::uint8_t> owners;
  // Owners are counted from the grid, so this must follow all the painting above or the prices
  // would use stale owners.
  node_paint_owners(nav, grid, owners);
  std::uniform_int_distribution<std::uint32_t> node(
      0, static_cast<std::uint32_t>(nav.nodes.size() - 1));
  // Eight nodes sealed off by blocking every edge into them, and one edge in 500 elsewhere.
  std::vector<std::uint32_t> sealed(8);
  for (std::uint32_t& n : sealed) n = node(rng);
  std::vector<BlockedEdge> blocked;
  std::set<std::uint32_t> blocked_set;
  for (std::uint32_t e = 0; e < nav.edges.size(); ++e) {
    const bool into_sealed =
        std::find(sealed.begin(), sealed.end(), nav.edges[e].target) != sealed.end();
    if (into_sealed || rng() % 500 == 0) {
      blocked.push_back({e, 8.0f});
      blocked_set.insert(e);
    }
  }
  // An even danger raises each edge's price by 0.3. Like the owners, it affects which route is
  // cheapest but not whether one exists, so reachable can ignore both.
  const std::vector<float> danger(nav.sector_centroids.size(), 0.3f);
  const PathCostContext context{owners, danger, {}, blocked, grid, 1.0f, 0.0f, 0, false};
  int found = 0;
  for (int pair = 0; pair < 300; ++pair) {
    const std::uint32_t start = node(rng);
    // Every third pair aims at a sealed node, taking the eight in turn: pair 0 uses entry 0, pair
    // 3 entry 1 and pair 24 entry 0 again. Such a goal can be reached only when the start is that
    // same node.
    const std::uint32_t goal =
        pair % 3 == 0 ? sealed[static_cast<std::size_t>(pair / 3) % sealed.size()] : node(rng);
    const auto route = find_path(nav, arena, start, goal, context);
    // The equality checks both directions: a route to an unreachable goal fails just as a missed
    // route does.
    ASSERT_EQ(route.has_value(), reachable(nav, grid, blocked_set, start, goal))
        << start << " -> " << goal;
    if (!route) continue;
    ++found;
    ASSERT_FALSE(route->empty());
    EXPECT_EQ(route->back().node, goal);
    const std::vector<glm::vec3> points = walk_points(nav, start, *route);
    for (std::size_t i = 1; i < points.size(); ++i) {
      const std::uint32_t from = i == 1 ? start : (*route)[i - 2].node;
      const std::uint32_t to = (*route)[i - 1].node;
      // Start equal to goal gives a segment from a node to itself, and neighbours joined by an
      // edge were not shortened. What remains must come from smoothing.
      if (from == to || edge_between(nav, from, to)) continue;
      // A shortcut over dropped waypoints: walked, level and clear.
      EXPECT_EQ((*route)[i - 1].kind, NavEdgeKind::Walk);
      EXPECT_TRUE(straight_segment_clear(nav, arena, points[i - 1], points[i]))
          << start << " -> " << goal;
    }
  }
  // Both outcomes occur among the pairs.
  EXPECT_GT(found, 30);
  EXPECT_LT(found, 300);
}

// One scratch and one route list kept across searches, as the bot tick keeps them, must give
// what fresh searches give: found and unreachable goals, start = goal, and sector values of
// either sign (a negative one forbids skipping edges into nodes already reached as cheaply).
TEST(FindPath, AKeptScratchGivesTheRoutesOfFreshSearches) {
  const arena::Arena& arena = testing::real_arena();
  const NavGraph& nav = testing::real_nav();
  std::mt19937 rng(47);
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  for (std::uint8_t& cell : grid.cells) cell = static_cast<std::uint8_t>(rng() % 3);
  std::vector<std::uint8_t> owners;
  node_paint_owners(nav, grid, owners);
  std::vector<BlockedEdge> blocked;
  for (std::uint32_t e = 0; e < nav.edges.size(); ++e) {
    if (rng() % 40 == 0) blocked.push_back({e, 8.0f});
  }
  std::vector<float> danger(nav.sector_centroids.size(), 0.4f);
  std::vector<float> mixed = danger;
  // Every third sector, beginning with sector 0, gets a negative value while the rest keep 0.4.
  for (std::size_t s = 0; s < mixed.size(); s += 3) mixed[s] = -0.2f;
  const std::vector<PathCostContext> contexts{
      {owners, danger, {}, {}, grid, 1.0f, 0.0f, 0, true},
      {owners, mixed, danger, blocked, grid, 0.5f, 0.3f, 1, false},
      {{}, {}, {}, blocked, grid, 0.0f, 0.0f, NO_TEAM, true},
  };
  std::uniform_int_distribution<std::uint32_t> node(
      0, static_cast<std::uint32_t>(nav.nodes.size() - 1));
  PathSearchScratch scratch;
  // The list starts with an unrelated waypoint, so a search that appended to it instead of
  // replacing its contents would fail the first comparison.
  std::vector<Waypoint> route{{7, glm::vec3(1.0f), NO_INDEX, NavEdgeKind::Drop}};
  for (int search = 0; search < 120; ++search) {
    // Taking the contexts in turn makes each search inherit a scratch last used with other prices,
    // blocks and team, where a leftover cost would show.
    const PathCostContext& context = contexts[static_cast<std::size_t>(search) % contexts.size()];
    const std::uint32_t start = node(rng);
    // Searches 0, 17, 34 and so on up to 119, eight in all, begin at their goal.
    const std::uint32_t goal = search % 17 == 0 ? start : node(rng);
    const auto fresh = find_path(nav, arena, start, goal, context);
    const bool found = find_path(nav, arena, start, goal, context, scratch, route);
    ASSERT_EQ(found, fresh.has_value()) << start << " -> " << goal;
    // After a failed search the kept list must be empty, not still hold the route of the search
    // before.
    EXPECT_EQ(route, fresh.value_or(std::vector<Waypoint>{})) << start << " -> " << goal;
  }
}

TEST(StraightPathCost, SamplesTheNearestNodeAboutOncePerMetre) {
  const OneEdge graph(NavEdgeKind::Walk);
  PathCostContext context = graph.context();
  // Node 0 is in team 0's paint and node 1 in team 1's, so the two samples cost about 0.083 and
  // 0.328, or 0.412 together.
  const std::vector<std::uint8_t> owners{1, 2};
  context.owners = owners;
  // Two samples of 1 m: one at each node, own paint then enemy paint.
  EXPECT_FLOAT_EQ(straight_path_cost(graph.nav, {0.0f, 0.0f, 0.5f}, {2.0f, 0.0f, 0.5f}, context),
                  1.0f / 12.0f + 0.12f + 1.0f / 4.8f);
  // An end that is not a number must stop the program, as no sample count can be derived from its
  // length.
  EXPECT_DEATH(
      straight_path_cost(graph.nav, {0.0f, 0.0f, 0.0f}, {std::nanf(""), 0.0f, 0.0f}, context),
      "not finite or beyond any arena");
  // Far from every node the samples count as node 0.
  EXPECT_FLOAT_EQ(straight_path_cost(graph.nav, {50.0f, 0.0f, 0.5f}, {50.0f, 0.0f, 1.0f}, context),
                  0.5f / 12.0f);
}

// A 1 x 1 m paintable pillar 2 m tall: its one top node is reached only by climbing.
struct Pillar {
  // Members are initialised in the order they are declared: the graph and grid read the arena, and
  // the two node indices read the graph. Moving one above what it reads would use an unbuilt
  // member.
  arena::Arena arena = nav_arena_on_floor({nav_box({-3000, 0, 0}, {-2900, 200, 100})});
  NavGraph nav = build_nav_graph(arena);
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  std::uint32_t ground = *node_at(nav, -30.5f, 0.0f, 0.5f);
  std::uint32_t top = *node_at(nav, -29.5f, 2.0f, 0.5f);
};

TEST(ClimbPaintTarget, IsTheLowestWallPointNotYetInTheTeamsPaint) {
  Pillar pillar;
  const NavEdge climb = *edge_between(pillar.nav, pillar.ground, pillar.top);
  ASSERT_EQ(climb.kind, NavEdgeKind::Climb);
  const ClimbLink& link = nav_climb_link(pillar.nav, climb.climb_link);
  EXPECT_EQ(climb_paint_target(pillar.nav, climb.climb_link, 0, pillar.grid), link.wall_points[0]);
  // Cells 1 and 3 are still bare, and the lower of them is the next target, so painting out of
  // order leaves no gap behind.
  pillar.grid.cells[link.wall_cells[0]] = 1;
  pillar.grid.cells[link.wall_cells[2]] = 1;
  EXPECT_EQ(climb_paint_target(pillar.nav, climb.climb_link, 0, pillar.grid), link.wall_points[1]);
  // Team 1 does not count team 0's paint as its own, so for it the wall is untouched and the
  // lowest point comes first.
  EXPECT_EQ(climb_paint_target(pillar.nav, climb.climb_link, 1, pillar.grid), link.wall_points[0]);
  for (const std::uint32_t cell : link.wall_cells) pillar.grid.cells[cell] = 1;
  EXPECT_FALSE(climb_paint_target(pillar.nav, climb.climb_link, 0, pillar.grid));
}

TEST(BlockFailedEdge, RefusesTheWayInAndEveryClimbIntoTheNodeAndDropsTheRoute) {
  Pillar pillar;
  const PathCostContext open = plain_context(pillar.grid);
  // Proves that the top can be reached beforehand; otherwise the refusal at the end would show
  // nothing about the blocks.
  ASSERT_TRUE(find_path(pillar.nav, pillar.arena, pillar.ground, pillar.top, open));

  sim::Champion champion;
  // The way in is found from where the champion stands, so it has to be on the ground node for
  // that edge to be blocked.
  champion.position = pillar.nav.nodes[pillar.ground].position;
  BotBrain brain;
  // Each task field is given a value unlike its cleared state, so the checks after the call can
  // tell that it was reset.
  brain.task.path = {Waypoint{pillar.top, {}, 0, NavEdgeKind::Climb}};
  brain.task.path_index = 1;
  brain.task.route_goal = pillar.top;
  brain.task.climb_time = 0.5f;
  block_failed_edge(champion, brain, pillar.nav, pillar.top);

  EXPECT_TRUE(brain.task.path.empty());
  EXPECT_EQ(brain.task.path_index, 0u);
  EXPECT_FALSE(brain.task.route_goal);
  EXPECT_EQ(brain.task.climb_time, 0.0f);
  // The edge from the champion's node first, then the other three sides' climbs, each once.
  ASSERT_EQ(brain.blocked_edges.size(), 4u);
  const std::uint32_t first = pillar.nav.nodes[pillar.ground].first_edge;
  // The search begins at the ground node's first edge and runs over the whole list. Its own edge
  // to the top comes before those of later nodes, so the first match is the way in.
  const auto way_in = std::find_if(pillar.nav.edges.begin() + first, pillar.nav.edges.end(),
                                   [&](const NavEdge& e) { return e.target == pillar.top; });
  EXPECT_EQ(brain.blocked_edges[0].edge,
            static_cast<std::uint32_t>(way_in - pillar.nav.edges.begin()));
  // The pillar has four sides and diagonals never climb, so four entries are all the ways up. The
  // way in is itself one of these climbs and must not be listed twice.
  for (const BlockedEdge& b : brain.blocked_edges) {
    EXPECT_EQ(b.seconds_left, 8.0f);
    EXPECT_EQ(pillar.nav.edges[b.edge].target, pillar.top);
    EXPECT_EQ(pillar.nav.edges[b.edge].kind, NavEdgeKind::Climb);
  }
  PathCostContext refused = open;
  // Blocking only the way in would let the search walk round the pillar and climb another side;
  // with all four refused no route is left.
  refused.blocked = brain.blocked_edges;
  EXPECT_FALSE(find_path(pillar.nav, pillar.arena, pillar.ground, pillar.top, refused));
}

}  // namespace
}  // namespace quillmere::bots
