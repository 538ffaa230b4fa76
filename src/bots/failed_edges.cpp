// Blocking the edges a bot failed on.
#include "bots/failed_edges.hpp"

#include <algorithm>

#include "eng/core/check.hpp"

namespace quillmere::bots {

void block_failed_edge(const sim::Champion& champion, BotBrain& brain, const NavGraph& nav,
                       std::uint32_t target) {
  CHECK(target < nav.nodes.size(), "nav node index out of range");
  if (const std::optional<std::uint32_t> from = nearest_node(nav, champion.position)) {
    const std::uint32_t first = nav_node(nav, *from).first_edge;
    const std::span<const NavEdge> edges = out_edges(nav, *from);
    const auto edge = std::find_if(edges.begin(), edges.end(),
                                   [&](const NavEdge& e) { return e.target == target; });
    if (edge != edges.end()) {
      // Blocked edges are kept by their index in nav.edges, so the position within the node's span
      // is added to its first_edge.
      const auto index = first + static_cast<std::uint32_t>(edge - edges.begin());
      brain.blocked_edges.push_back({index, BLOCKED_EDGE_SECONDS});
    }
  }
  // Nodes list only their outgoing edges, so finding the climbs into target takes a pass over the
  // whole graph.
  for (std::uint32_t e = 0; e < nav.edges.size(); ++e) {
    const NavEdge& edge = nav.edges[e];
    if (edge.kind != NavEdgeKind::Climb || edge.target != target) continue;
    // The edge blocked just above may itself be such a climb; it must not be listed twice.
    const bool listed = std::any_of(brain.blocked_edges.begin(), brain.blocked_edges.end(),
                                    [&](const BlockedEdge& b) { return b.edge == e; });
    if (!listed) brain.blocked_edges.push_back({e, BLOCKED_EDGE_SECONDS});
  }
  brain.task.path.clear();
  // The index goes with the path; left as it was, it could point past the end of the emptied one.
  brain.task.path_index = 0;
  brain.task.route_goal.reset();
  brain.task.climb_time = 0.0f;
}

}  // namespace quillmere::bots
