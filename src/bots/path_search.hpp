// Paint-aware routes over the navigation graph: the edge price, A* with stale heap entries,
// string pulling over clear straight segments, the straight-line price, and which wall cell a
// climbing bot paints next.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "arena/arena.hpp"
#include "bots/nav_graph.hpp"
#include "bots/route_heap.hpp"
#include "paint/paint_grid.hpp"

namespace quillmere::bots {

inline constexpr std::uint8_t NO_TEAM = 255;

// An edge the search must not use for a while.
struct BlockedEdge {
  std::uint32_t edge = 0;
  float seconds_left = 0.0f;

  bool operator==(const BlockedEdge&) const = default;
};

// The cost inputs of one search, borrowed for the call. The per-node and per-sector lists may be
// shorter than the graph's; missing entries take the fall-backs of the price.
struct PathCostContext {
  // Paint owner per node, as node_paint_owners writes it.
  std::span<const std::uint8_t> owners;
  // The squad's danger and occupancy per sector.
  std::span<const float> danger;
  std::span<const float> occupancy;
  std::span<const BlockedEdge> blocked;
  const paint::PaintGrid& paint;
  float danger_weight = 0.0f;
  float occupancy_weight = 0.0f;
  // 0 or 1; NO_TEAM for none.
  std::uint8_t team = NO_TEAM;
  // Climbs up walls not wholly in the team's paint are allowed, at a higher price.
  bool climb_unpainted = false;
};

struct Waypoint {
  std::uint32_t node = 0;
  glm::vec3 position{0.0f};
  // The reaching edge's climb link, or NO_INDEX.
  std::uint32_t climb_link = NO_INDEX;
  // The reaching edge's kind.
  NavEdgeKind kind = NavEdgeKind::Walk;

  bool operator==(const Waypoint&) const = default;
};

// The boxes near a straight segment, and the grid's box numbers they were found by.
struct NearBoxes {
  std::vector<std::uint32_t> found;
  std::vector<arena::BoxM> boxes;
};

// What one search works in, kept between searches so none allocates or clears per-node arrays:
// a node's entries count only while its stamp is the current search's.
class PathSearchScratch {
 public:
  struct Parent {
    std::uint32_t node = NO_INDEX;
    std::uint32_t edge = NO_INDEX;
  };
  using HeapEntry = RouteHeapEntry;
  struct NodeEntry {
    // The search that last wrote the entry; the rest counts only when it is this one.
    std::uint32_t stamp = 0;
    float g = 0.0f;
    // Negative until worked out.
    float heuristic = -1.0f;
    Parent parent;
  };

  // Starts a search over the graph's nodes: every node unreached.
  void begin(const NavGraph& nav);
  // The node entries and the stamp of the search begun last, for the search to hold in locals:
  // an entry counts only while its stamp is this one.
  NodeEntry* entries() { return nodes_.data(); }
  std::uint32_t stamp() const { return generation_; }
  // True when no edge of the graph begun last has a negative length.
  bool lengths_nonnegative() const { return lengths_nonnegative_; }
  // Only nodes this search reached have a parent.
  const Parent& parent(std::uint32_t n) const { return nodes_[n].parent; }
  // The open list's storage.
  std::vector<HeapEntry>& heap() { return heap_; }
  // The unsmoothed route and the boxes near a straight segment.
  std::vector<Waypoint>& raw_route() { return raw_; }
  NearBoxes& near_boxes() { return near_; }

 private:
  std::vector<NodeEntry> nodes_;
  std::vector<Waypoint> raw_;
  NearBoxes near_;
  std::vector<HeapEntry> heap_;
  std::uint32_t generation_ = 0;
  // The graph the edge lengths were checked for, by address and size.
  const NavGraph* checked_ = nullptr;
  std::size_t checked_edges_ = 0;
  bool lengths_nonnegative_ = false;
};

// The price of taking edge `edge` out of node `from`; none when the edge is blocked, or is a
// climb up a wall not wholly in the team's paint while such climbs are not allowed.
std::optional<float> edge_price(const NavGraph& nav, std::uint32_t from, std::uint32_t edge,
                                const PathCostContext& context);

// The route from start to goal, start excluded, goal included, smoothed; none when the goal
// cannot be reached. start == goal gives the one Walk waypoint at the start.
std::optional<std::vector<Waypoint>> find_path(const NavGraph& nav, const arena::Arena& arena,
                                               std::uint32_t start, std::uint32_t goal,
                                               const PathCostContext& context);

// The paint, danger and occupancy price of walking straight from one point to another, sampled
// about once per metre at the nodes nearest the samples.
// The same search writing the route over `route` (emptied when there is none) and working in
// `scratch`; true when the goal was reached. The scratch only saves work: the route is the same
// with any scratch.
bool find_path(const NavGraph& nav, const arena::Arena& arena, std::uint32_t start,
               std::uint32_t goal, const PathCostContext& context, PathSearchScratch& scratch,
               std::vector<Waypoint>& route);

float straight_path_cost(const NavGraph& nav, glm::vec3 from, glm::vec3 to,
                         const PathCostContext& context);

// True when a body can walk straight from a to b at the higher of their heights: every sample
// 0.4 m apart stands on a node at that height (not a pad) with no box in the slim body.
bool straight_segment_clear(const NavGraph& nav, const arena::Arena& arena, glm::vec3 a,
                            glm::vec3 b);

// The wall point of the link's first cell, bottom to top, not yet in the team's paint; none once
// all four are.
std::optional<glm::vec3> climb_paint_target(const NavGraph& nav, std::uint32_t link,
                                            std::uint8_t team, const paint::PaintGrid& grid);

}  // namespace quillmere::bots
