// Edge prices, A*, string pulling and the straight-line price.
#include "bots/path_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "arena/arena_queries.hpp"
#include "bots/nav_geometry.hpp"
#include "eng/core/check.hpp"

namespace quillmere::bots {

namespace {

inline constexpr float OWN_PAINT_DIVISOR = 12.0f;
inline constexpr float NEUTRAL_DIVISOR = 6.0f;
inline constexpr float ENEMY_FACTOR = 0.12f;
inline constexpr float ENEMY_DIVISOR = 4.8f;
inline constexpr float DROP_EXTRA = 0.15f;
inline constexpr float STEP_UP_EXTRA = 0.35f;
inline constexpr float PAD_EXTRA = 0.7f;
inline constexpr float PAINTED_CLIMB_EXTRA = 0.9f;
inline constexpr float UNPAINTED_CLIMB_EXTRA = 2.5f;
inline constexpr float LEAVE_PAD_ON_FOOT = 4.0f;

inline constexpr float HEURISTIC_DIVISOR = 12.0f;
inline constexpr float STALE_SLACK = 0.001f;

inline constexpr float SMOOTH_HEIGHT = 0.1f;
inline constexpr float SMOOTH_SLACK = 0.05f;
inline constexpr float CLEAR_SPACING = 0.4f;
inline constexpr float CLEAR_HEIGHT = 0.1f;
// The body a straight segment must let through: 0.88 m square, 2 cm to 1.82 m above the feet.
inline constexpr float SLIM_HALF = 0.44f;
inline constexpr float SLIM_FOOT = 0.02f;
inline constexpr float SLIM_HEAD = 1.82f;
inline constexpr float SEGMENT_MARGIN = 0.01f;
// Metres; far longer than any arena, short enough that the sample counts fit an int.
inline constexpr float LONGEST_SEGMENT = 1.0e6f;

// team + 1 in 8 bits: a search of no team (NO_TEAM) counts unpainted ground as its own, as it
// does for nodes beyond the owner list.
std::uint8_t own_paint(std::uint8_t team) { return static_cast<std::uint8_t>(team + 1); }

// How a node's paint prices the way into it for the searching team.
enum PaintClass : std::uint8_t { OWN_PAINT = 0, NEUTRAL_PAINT = 1, ENEMY_PAINT = 2 };

// The paint term of a stretch of the given length.
[[gnu::always_inline]] inline float paint_price(PaintClass paint, float length) {
  switch (paint) {
    case OWN_PAINT:
      return length / OWN_PAINT_DIVISOR;
    case NEUTRAL_PAINT:
      return length / NEUTRAL_DIVISOR;
    case ENEMY_PAINT:
      break;
  }
  return ENEMY_FACTOR * length + length / ENEMY_DIVISOR;
}

// What the ground terms of a price read of the context, held by value: the search keeps it in
// a local, where its stores into the heap and the node entries cannot make it read the
// context's lists again at every edge.
struct GroundCosts {
  explicit GroundCosts(const PathCostContext& context)
      : owners(context.owners),
        danger(context.danger),
        occupancy(context.occupancy),
        danger_weight(context.danger_weight),
        occupancy_weight(context.occupancy_weight),
        team(context.team) {}

  [[gnu::always_inline]] PaintClass paint_class(std::uint32_t node) const {
    if (node < owners.size()) {
      const std::uint8_t owner = owners[node];
      if (owner == own_paint(team)) return OWN_PAINT;
      if (owner == OWNER_MIXED || owner == OWNER_NO_CELLS) return NEUTRAL_PAINT;
      return ENEMY_PAINT;
    }
    return team == NO_TEAM ? OWN_PAINT : NEUTRAL_PAINT;
  }

  // The paint term of the stretch plus its sector's danger and occupancy.
  [[gnu::always_inline]] float price(float paint, std::uint16_t sector, float length) const {
    const float d = sector < danger.size() ? danger[sector] * danger_weight * length : 0.0f;
    const float o =
        sector < occupancy.size() ? occupancy[sector] * occupancy_weight * length : 0.0f;
    return paint + d + o;
  }

  std::span<const std::uint8_t> owners;
  std::span<const float> danger;
  std::span<const float> occupancy;
  float danger_weight;
  float occupancy_weight;
  std::uint8_t team;
};

// Paint, danger and occupancy of a stretch of the given length at a node.
[[gnu::always_inline]] inline float ground_price(const NavGraph& nav, const GroundCosts& costs,
                                                 std::uint32_t node, float length) {
  return costs.price(paint_price(costs.paint_class(node), length), nav_node(nav, node).sector,
                     length);
}

bool is_blocked(const PathCostContext& context, std::uint32_t edge) {
  return std::any_of(context.blocked.begin(), context.blocked.end(),
                     [&](const BlockedEdge& b) { return b.edge == edge; });
}

// The extra for a climb into `extra`; false when the wall is not wholly the team's and that is
// refused.
bool climb_extra(const NavGraph& nav, const NavEdge& edge, const PathCostContext& context,
                 float& extra) {
  const ClimbLink& link = nav_climb_link(nav, edge.climb_link);
  const bool painted = std::all_of(link.wall_cells.begin(), link.wall_cells.end(), [&](auto c) {
    return paint_value(context.paint, c) == own_paint(context.team);
  });
  if (painted) {
    extra = PAINTED_CLIMB_EXTRA;
  } else if (context.climb_unpainted) {
    extra = UNPAINTED_CLIMB_EXTRA;
  } else {
    return false;
  }
  return true;
}

// The extra of each edge kind but Climb, whose extra depends on its wall: a table lookup where a
// switch would jump through a table on every edge priced.
inline constexpr std::array<float, 5> KIND_EXTRAS{0.0f, DROP_EXTRA, STEP_UP_EXTRA, 0.0f, PAD_EXTRA};

// The raw route from the parents, start excluded, over `route`.
void raw_route(const NavGraph& nav, const PathSearchScratch& scratch, std::uint32_t start,
               std::uint32_t goal, std::vector<Waypoint>& route) {
  route.clear();
  for (std::uint32_t n = goal; n != start;) {
    const PathSearchScratch::Parent& parent = scratch.parent(n);
    const NavEdge& edge = nav_edge(nav, parent.edge);
    route.push_back({n, nav_node(nav, n).position, edge.climb_link, edge.kind});
    n = parent.node;
  }
  std::reverse(route.begin(), route.end());
}

bool segment_clear(const NavGraph& nav, const arena::Arena& arena, glm::vec3 a, glm::vec3 b,
                   NearBoxes& near);

// String pulling: a Walk waypoint goes when the walk from the last kept point straight to the
// next one is level, clear and no dearer than the way through it.
void smooth_route(const NavGraph& nav, const arena::Arena& arena, glm::vec3 start,
                  const std::vector<Waypoint>& raw, const PathCostContext& context, NearBoxes& near,
                  std::vector<Waypoint>& kept) {
  kept.clear();
  glm::vec3 anchor = start;
  glm::vec3 previous = start;
  float carried = 0.0f;
  // The price from this waypoint to the next when the drop test worked it out: the next step's
  // own segment, not priced twice.
  std::optional<float> ahead;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const Waypoint& w = raw[i];
    const float seg = ahead ? *ahead : straight_path_cost(nav, previous, w.position, context);
    ahead.reset();
    previous = w.position;
    bool drop = false;
    if (i + 1 < raw.size()) {
      const Waypoint& next = raw[i + 1];
      // The cheap tests first; the clear test walks the most samples.
      drop = w.kind == NavEdgeKind::Walk && next.kind == NavEdgeKind::Walk &&
             std::abs(anchor.y - next.position.y) <= SMOOTH_HEIGHT;
      if (drop) {
        const float across = straight_path_cost(nav, anchor, next.position, context);
        ahead = straight_path_cost(nav, w.position, next.position, context);
        drop = across <= *ahead + carried + seg + SMOOTH_SLACK &&
               segment_clear(nav, arena, anchor, next.position, near);
      }
    }
    if (drop) {
      carried += seg;
    } else {
      kept.push_back(w);
      anchor = w.position;
      carried = 0.0f;
    }
  }
}

// A node of the sample's cell at height h that is not on a pad.
bool stands_at(const NavGraph& nav, float x, float h, float z) {
  for (const std::uint32_t n : nodes_in_cell(nav, x, z)) {
    const NavNode& node = nav_node(nav, n);
    if (std::abs(node.position.y - h) <= CLEAR_HEIGHT && !node.on_pad) return true;
  }
  return false;
}

// The price of edge `index` (= e) out of node `from` into `price`, given the ground price of its
// target over its length; false when the edge is blocked or its climb refused. It is inlined
// into the search, and answers through a flag and a float rather than an optional: an optional
// returned through memory is written as two parts and read back as one, which stalls at every
// edge priced.
[[gnu::always_inline]] inline bool price_from(const NavGraph& nav, const NavNode& from,
                                              std::uint32_t index, const NavEdge& e,
                                              const PathCostContext& context, float ground,
                                              float& price) {
  if (!context.blocked.empty() && is_blocked(context, index)) return false;
  float extra = 0.0f;
  if (e.kind == NavEdgeKind::Climb) {
    if (!climb_extra(nav, e, context, extra)) return false;
  } else {
    const auto kind = static_cast<std::size_t>(e.kind);
    CHECK(kind < KIND_EXTRAS.size(), "unknown nav edge kind");
    extra = KIND_EXTRAS[kind];
  }
  const float total = ground + extra;
  price = from.on_pad && e.kind != NavEdgeKind::Pad ? total + LEAVE_PAD_ON_FOOT : total;
  return true;
}

// Every price is a sum of non-negative terms, the paint term at least length / 12, when the
// lengths, weights and sector values are not negative; a NaN anywhere makes this false.
bool prices_nonnegative(const PathSearchScratch& scratch, const PathCostContext& context) {
  const auto nonnegative = [](float v) { return v >= 0.0f; };
  return scratch.lengths_nonnegative() && context.danger_weight >= 0.0f &&
         context.occupancy_weight >= 0.0f &&
         std::all_of(context.danger.begin(), context.danger.end(), nonnegative) &&
         std::all_of(context.occupancy.begin(), context.occupancy.end(), nonnegative);
}

}  // namespace

std::optional<float> edge_price(const NavGraph& nav, std::uint32_t from, std::uint32_t edge,
                                const PathCostContext& context) {
  const NavEdge& e = nav_edge(nav, edge);
  const float ground = ground_price(nav, GroundCosts(context), e.target, e.cost);
  float price = 0.0f;
  if (!price_from(nav, nav_node(nav, from), edge, e, context, ground, price)) return std::nullopt;
  return price;
}

void PathSearchScratch::begin(const NavGraph& nav) {
  // Entries added here carry stamp 0, which no search has.
  if (nodes_.size() < nav.nodes.size()) nodes_.resize(nav.nodes.size());
  // A stamp left from 2^32 searches ago must not pass for this search's.
  if (++generation_ == 0) {
    for (NodeEntry& entry : nodes_) entry.stamp = 0;
    generation_ = 1;
  }
  if (checked_ != &nav || checked_edges_ != nav.edges.size()) {
    checked_ = &nav;
    checked_edges_ = nav.edges.size();
    lengths_nonnegative_ = std::all_of(nav.edges.begin(), nav.edges.end(),
                                       [](const NavEdge& e) { return e.cost >= 0.0f; });
  }
}

std::optional<std::vector<Waypoint>> find_path(const NavGraph& nav, const arena::Arena& arena,
                                               std::uint32_t start, std::uint32_t goal,
                                               const PathCostContext& context) {
  PathSearchScratch scratch;
  std::vector<Waypoint> route;
  if (!find_path(nav, arena, start, goal, context, scratch, route)) return std::nullopt;
  return route;
}

namespace {

// The search itself, leaving the parents of the nodes it reached in the scratch; true when it
// reached the goal. What every edge reads is held in locals: the graph's lists, the context's,
// the node entries and the open list, which stores into the heap and the entries could
// otherwise make it read again at every edge.
bool search_parents(const NavGraph& nav, std::uint32_t start, std::uint32_t goal,
                    const PathCostContext& context, PathSearchScratch& scratch) {
  scratch.begin(nav);
  const bool skip_no_better = prices_nonnegative(scratch, context);
  const GroundCosts costs(context);
  const std::span<const NavNode> nodes(nav.nodes);
  const std::span<const NavEdge> all_edges(nav.edges);
  const glm::vec3 goal_position = nodes[goal].position;
  PathSearchScratch::NodeEntry* const entries = scratch.entries();
  const std::uint32_t stamp = scratch.stamp();
  // A node's entry, fresh (unreached) when it has none from this search.
  const auto entry_of = [&](std::uint32_t n) -> PathSearchScratch::NodeEntry& {
    PathSearchScratch::NodeEntry& entry = entries[n];
    if (entry.stamp != stamp) {
      entry = {stamp, std::numeric_limits<float>::max(), -1.0f, PathSearchScratch::Parent{}};
    }
    return entry;
  };
  // The heuristic of a node is asked at every push and pop; each is worked out once.
  const auto h = [&](PathSearchScratch::NodeEntry& entry, std::uint32_t n) {
    if (entry.heuristic < 0.0f)
      entry.heuristic = glm::length(nodes[n].position - goal_position) / HEURISTIC_DIVISOR;
    return entry.heuristic;
  };
  RouteOpenList heap(scratch.heap());
  PathSearchScratch::NodeEntry& first = entry_of(start);
  first.g = 0.0f;
  heap.push({h(first, start), start});
  while (!heap.empty()) {
    const RouteHeapEntry entry = heap.pop();
    const std::uint32_t node = entry.node;
    if (node == goal) return true;
    PathSearchScratch::NodeEntry& at = entry_of(node);
    // Entries are never removed when a node is reached more cheaply; the old ones are stale.
    if (entry.f > h(at, node) + at.g + STALE_SLACK) continue;
    float g = at.g;
    const NavNode& from = nodes[node];
    CHECK(static_cast<std::size_t>(from.first_edge) + from.edge_count <= all_edges.size(),
          "nav node edges out of range");
    for (std::uint32_t index = from.first_edge; index < from.first_edge + from.edge_count;
         ++index) {
      const NavEdge& e = all_edges[index];
      CHECK(e.target < nodes.size(), "nav edge target out of range");
      PathSearchScratch::NodeEntry& reached = entry_of(e.target);
      // With no negative term a price is at least its length / 12 (the cheapest paint term),
      // and rounding keeps that order through the sums: an edge into a node already reached
      // for no more than g + length / 12 cannot win and is not priced.
      if (skip_no_better && !(reached.g > g + e.cost / OWN_PAINT_DIVISOR)) continue;
      const float ground = ground_price(nav, costs, e.target, e.cost);
      float price = 0.0f;
      if (!price_from(nav, from, index, e, context, ground, price)) continue;
      const float candidate = g + price;
      if (reached.g > candidate) {
        reached.g = candidate;
        reached.parent = {node, index};
        heap.push({candidate + h(reached, e.target), e.target});
        // A loop back into the node, cheaper than nothing, lowers its own g for the edges after.
        if (e.target == node) g = candidate;
      }
    }
  }
  return false;
}

}  // namespace

bool find_path(const NavGraph& nav, const arena::Arena& arena, std::uint32_t start,
               std::uint32_t goal, const PathCostContext& context, PathSearchScratch& scratch,
               std::vector<Waypoint>& route) {
  const glm::vec3 start_position = nav_node(nav, start).position;
  CHECK(goal < nav.nodes.size(), "nav node index out of range");
  route.clear();
  if (start == goal) {
    route.push_back({start, start_position, NO_INDEX, NavEdgeKind::Walk});
    return true;
  }
  if (!search_parents(nav, start, goal, context, scratch)) return false;
  raw_route(nav, scratch, start, goal, scratch.raw_route());
  smooth_route(nav, arena, start_position, scratch.raw_route(), context, scratch.near_boxes(),
               route);
  return true;
}

float straight_path_cost(const NavGraph& nav, glm::vec3 from, glm::vec3 to,
                         const PathCostContext& context) {
  const float length = glm::length(to - from);
  CHECK(length < LONGEST_SEGMENT, "path cost over a segment not finite or beyond any arena");
  const int samples = std::max(1, static_cast<int>(std::ceil(length)));
  const float seg = length / static_cast<float>(samples);
  const GroundCosts costs(context);
  float total = 0.0f;
  for (int k = 0; k < samples; ++k) {
    const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(samples);
    const std::uint32_t node = nearest_node(nav, from + (to - from) * t).value_or(0);
    total += ground_price(nav, costs, node, seg);
  }
  return total;
}

bool straight_segment_clear(const NavGraph& nav, const arena::Arena& arena, glm::vec3 a,
                            glm::vec3 b) {
  NearBoxes near;
  return segment_clear(nav, arena, a, b, near);
}

namespace {

bool segment_clear(const NavGraph& nav, const arena::Arena& arena, glm::vec3 a, glm::vec3 b,
                   NearBoxes& near) {
  const float h = std::max(a.y, b.y);
  const float distance = std::hypot(b.x - a.x, b.z - a.z);
  CHECK(distance < LONGEST_SEGMENT, "straight segment not finite or beyond any arena");
  const int samples = std::max(1, static_cast<int>(std::ceil(distance / CLEAR_SPACING)));
  const auto sample = [&](int j) {
    const float t = static_cast<float>(j) / static_cast<float>(samples);
    return glm::vec3{a.x + t * (b.x - a.x), h, a.z + t * (b.z - a.z)};
  };
  for (int j = 0; j <= samples; ++j) {
    const glm::vec3 p = sample(j);
    if (!stands_at(nav, p.x, h, p.z)) return false;
  }
  // Only boxes near the segment can meet a sample's body; the margin covers the rounding of the
  // sample points.
  const glm::vec3 reach{SLIM_HALF + SEGMENT_MARGIN, 0.0f, SLIM_HALF + SEGMENT_MARGIN};
  arena::boxes_overlapping(arena,
                           glm::vec3{std::min(a.x, b.x), h + SLIM_FOOT, std::min(a.z, b.z)} - reach,
                           glm::vec3{std::max(a.x, b.x), h + SLIM_HEAD, std::max(a.z, b.z)} + reach,
                           near.found, near.boxes);
  for (int j = 0; j <= samples; ++j) {
    const glm::vec3 p = sample(j);
    if (any_box_overlaps(near.boxes, {p.x - SLIM_HALF, h + SLIM_FOOT, p.z - SLIM_HALF},
                         {p.x + SLIM_HALF, h + SLIM_HEAD, p.z + SLIM_HALF}))
      return false;
  }
  return true;
}

}  // namespace

std::optional<glm::vec3> climb_paint_target(const NavGraph& nav, std::uint32_t link,
                                            std::uint8_t team, const paint::PaintGrid& grid) {
  const ClimbLink& climb = nav_climb_link(nav, link);
  for (std::size_t k = 0; k < climb.wall_cells.size(); ++k) {
    if (paint_value(grid, climb.wall_cells[k]) != own_paint(team)) return climb.wall_points[k];
  }
  return std::nullopt;
}

}  // namespace quillmere::bots
