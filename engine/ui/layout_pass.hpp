// The per-frame UI layout pass: builds the solver's tree from the node
// entities, solves only when an input really changed, and writes
// ComputedNode (geometry, clip, paint order, visibility) and text glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eng/ecs/entity.hpp"
#include "eng/ecs/world.hpp"
#include "eng/ui/layout.hpp"
#include "eng/ui/text.hpp"

namespace eng {

// What the last solve was made from, so an equal rewrite costs no solve.
struct UiLayoutCache {
  LayoutTree tree;
  std::vector<Entity> entities;        // tree index -> entity
  std::vector<std::uint32_t> index_of;  // entity index -> tree index
  std::vector<Text> texts;             // per tree index; empty for non-text nodes
  std::vector<TextFont> fonts;
  std::vector<LayoutBox> boxes;
  std::size_t node_count = 0;
  std::uint64_t font_generation = 0;
  bool has_run = false;
  // Counters for tests and benchmarks.
  std::uint64_t solves = 0;
  std::uint64_t paint_passes = 0;
};

// Exclusive system for PostUpdate, before drawing.
void update_ui_layout(World& world);

}  // namespace eng
