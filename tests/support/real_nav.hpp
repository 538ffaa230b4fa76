// The real arena and its navigation graph, built once per test process.
#pragma once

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

}  // namespace quillmere::testing
