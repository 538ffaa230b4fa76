// The real arena and its navigation graph, built once per test process.
#pragma once

#include <glm/vec3.hpp>

#include "arena/arena.hpp"
#include "bots/nav_graph.hpp"

namespace quillmere::testing {

inline const arena::Arena& real_arena() {
  static const arena::Arena built = arena::build_arena_boxes();
  return built;
}

inline const bots::NavGraph& real_nav() {
  static const bots::NavGraph built = bots::build_nav_graph(real_arena());
  return built;
}

// The standing point of the node nearest `near`.
inline glm::vec3 real_floor_point(glm::vec3 near) {
  return bots::nav_node(real_nav(), *bots::nearest_node(real_nav(), near)).position;
}

}  // namespace quillmere::testing
