// Small arenas for the navigation tests, laid out by the arena's own face layout: a floor slab
// around the west base (where the graph's reachability seed lies) plus the boxes a test adds.
#pragma once

#include <cmath>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "arena/arena.hpp"
#include "bots/nav_graph.hpp"

namespace quillmere::testing {

// Centimetres; paintable unless said otherwise.
inline arena::ArenaBox nav_box(glm::ivec3 min, glm::ivec3 max, bool paintable = true,
                               arena::BoxKind kind = arena::BoxKind::Block) {
  return {min, max, glm::vec3(0.5f), kind, paintable, true};
}

// The default floor: x -36..-16 m, z -8..8 m, top at 0.
inline arena::ArenaBox nav_floor(glm::ivec3 min = {-3600, -100, -800},
                                 glm::ivec3 max = {-1600, 0, 800}) {
  return nav_box(min, max, true, arena::BoxKind::Floor);
}

// The boxes as given (the first is usually a floor), without the real arena's pads and spawns.
inline arena::Arena nav_arena(std::vector<arena::ArenaBox> boxes,
                              std::vector<arena::LiftPad> pads = {}) {
  arena::Arena arena = arena::layout_paint_surfaces(std::move(boxes));
  arena.pads = std::move(pads);
  arena.spawn_points.clear();
  return arena;
}

inline arena::Arena nav_arena_on_floor(std::vector<arena::ArenaBox> extra,
                                       std::vector<arena::LiftPad> pads = {}) {
  extra.insert(extra.begin(), nav_floor());
  return nav_arena(std::move(extra), std::move(pads));
}

// The node of the cell holding (x, z) standing at height y (within 1 mm).
inline std::optional<std::uint32_t> node_at(const bots::NavGraph& nav, float x, float y, float z) {
  for (const std::uint32_t n : bots::nodes_in_cell(nav, x, z)) {
    if (std::abs(nav.nodes[n].position.y - y) < 0.001f) return n;
  }
  return std::nullopt;
}

// The edge from one node to another, if the build made one.
inline std::optional<bots::NavEdge> edge_between(const bots::NavGraph& nav, std::uint32_t from,
                                                 std::uint32_t to) {
  for (const bots::NavEdge& edge : bots::out_edges(nav, from)) {
    if (edge.target == to) return edge;
  }
  return std::nullopt;
}

}  // namespace quillmere::testing
