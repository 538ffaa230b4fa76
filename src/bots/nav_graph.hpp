// The bots' navigation graph: one node per standing place on the 1 m floor grid, typed edges
// between neighbouring cells, a cell index, coarse sectors with their visibility, and the small
// queries the bots ask of it. Built once at start-up from the arena, read-only after.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "arena/arena.hpp"
#include "eng/core/check.hpp"
#include "paint/paint_grid.hpp"

namespace quillmere::bots {

// An index that is none.
inline constexpr std::uint32_t NO_INDEX = 0xFFFFFFFFu;

enum class NavEdgeKind : std::uint8_t { Walk = 0, Drop = 1, StepUp = 2, Climb = 3, Pad = 4 };

// Node owner values that node_paint_owners writes.
inline constexpr std::uint8_t OWNER_MIXED = 0;
inline constexpr std::uint8_t OWNER_NO_CELLS = 3;

struct NavNode {
  // Floor atlas cells under the quarter points (x - 0.25, z - 0.25), (x + 0.25, z - 0.25),
  // (x - 0.25, z + 0.25), (x + 0.25, z + 0.25); NO_INDEX where no floor takes paint.
  std::array<std::uint32_t, 4> paint_cells{NO_INDEX, NO_INDEX, NO_INDEX, NO_INDEX};
  // Cell centre x and z, standing height y; metres.
  glm::vec3 position{0.0f};
  std::uint32_t first_edge = 0;
  std::uint16_t sector = 0;
  std::uint16_t edge_count = 0;
  // Row of arena::PLACES.
  std::uint8_t place = 0;
  // Bit k: a box within 1.7 m along horizontal direction k (k x 45 degrees from +x toward +z).
  std::uint8_t cover = 0;
  bool on_pad = false;
};

struct NavEdge {
  std::uint32_t target = 0;
  // Metres: the horizontal distance, plus the height for a climb; 1 for a pad.
  float cost = 0.0f;
  // Index into climb_links for a Climb edge, else NO_INDEX.
  std::uint32_t climb_link = NO_INDEX;
  NavEdgeKind kind = NavEdgeKind::Walk;
};

// The wall a Climb edge goes up, bottom to top.
struct ClimbLink {
  std::array<std::uint32_t, 4> wall_cells{};
  std::array<glm::vec3, 4> wall_points{};
};

// The nodes of every 1 m cell (floor(x), floor(z)), ascending. Cells form a dense rectangle
// around the nodes, so a lookup is one bounds test and two reads.
class NavCellIndex {
 public:
  void rebuild(std::span<const NavNode> nodes);
  // Empty for a cell without nodes, inside the rectangle or not.
  std::span<const std::uint32_t> find(std::int32_t x, std::int32_t z) const;

 private:
  std::int32_t min_x_ = 0;
  std::int32_t min_z_ = 0;
  std::int32_t width_ = 0;
  std::int32_t depth_ = 0;
  // Cell c holds nodes_[starts_[c] .. starts_[c + 1]); c = (x - min_x) * depth + (z - min_z).
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> nodes_;
};

struct NavGraph {
  std::vector<NavNode> nodes;
  // The out-edges of each node are contiguous, in build order.
  std::vector<NavEdge> edges;
  // One per climb edge the build made; not compacted when nodes are removed.
  std::vector<ClimbLink> climb_links;
  std::vector<glm::vec3> sector_centroids;
  // S x S bits, row-major, sector_words words per row.
  std::vector<std::uint64_t> sector_visibility;
  NavCellIndex cells;
  std::uint64_t sector_words = 0;
};

// Builds the graph of an arena. Stops the program when no node stands near the west base, where
// the reachability seed lies.
NavGraph build_nav_graph(const arena::Arena& arena);

// Checked access: an index past its list is a broken invariant and stops the program. The
// ones the path search and the paint owners ask at every edge or cell are inline.
inline const NavNode& nav_node(const NavGraph& nav, std::uint32_t node) {
  CHECK(node < nav.nodes.size(), "nav node index out of range");
  return nav.nodes[node];
}
inline const NavEdge& nav_edge(const NavGraph& nav, std::uint32_t edge) {
  CHECK(edge < nav.edges.size(), "nav edge index out of range");
  return nav.edges[edge];
}
const ClimbLink& nav_climb_link(const NavGraph& nav, std::uint32_t link);
glm::vec3 sector_centroid(const NavGraph& nav, std::uint32_t sector);
// The out-edges of a node, starting at edge index nav_node(nav, node).first_edge.
inline std::span<const NavEdge> out_edges(const NavGraph& nav, std::uint32_t node) {
  const NavNode& n = nav_node(nav, node);
  CHECK(static_cast<std::size_t>(n.first_edge) + n.edge_count <= nav.edges.size(),
        "nav node edges out of range");
  return std::span<const NavEdge>(nav.edges).subspan(n.first_edge, n.edge_count);
}
// Bit (a, b) of the visibility matrix.
bool sectors_see(const NavGraph& nav, std::uint32_t a, std::uint32_t b);
// The paint value (0 unpainted, team + 1) of an atlas cell.
inline std::uint8_t paint_value(const paint::PaintGrid& grid, std::uint32_t cell) {
  CHECK(cell < grid.cells.size(), "paint cell index out of range");
  return grid.cells[cell];
}

// The node that best stands for a world point: within four rings of cells, the lowest of
// horizontal distance plus a height penalty (half the drop to a node below, three times the
// climb to one above); a ring ends the search once the best score is within its radius.
std::optional<std::uint32_t> nearest_node(const NavGraph& nav, glm::vec3 point);

// The nodes of the cell (floor(x), floor(z)).
std::span<const std::uint32_t> nodes_in_cell(const NavGraph& nav, float x, float z);

// The atlas cell of the first face with this axis (0 x, 1 y, 2 z) and facing (1: the face at the
// box's maximum) that holds the point within 12 cm of its plane and takes paint there.
std::optional<std::uint32_t> wall_cell_at(const arena::Arena& arena, glm::vec3 point,
                                          std::uint32_t axis, std::uint8_t facing);

// Resizes owners to the node count and writes each node's paint owner: team + 1 where that
// team's cells outnumber the other's and are at least as many as the unpainted ones,
// OWNER_MIXED otherwise, OWNER_NO_CELLS for a node without paint cells.
void node_paint_owners(const NavGraph& nav, const paint::PaintGrid& grid,
                       std::vector<std::uint8_t>& owners);

// Adds (1 - d / 32) x amount to every sector within 32 m of the point that the point's sector
// sees; values has one entry per sector (at most the sector count). Nothing without a nearest
// node.
void spread_sector_influence(const NavGraph& nav, std::span<float> values, glm::vec3 point,
                             float amount);

}  // namespace quillmere::bots
