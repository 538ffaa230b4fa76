// The per-frame UI layout pass: builds the solver's tree from the node
// entities, solves only when an input really changed, and writes
// ComputedNode (geometry, clip, paint order, visibility) and text glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/ecs/entity.hpp"
#include "eng/ecs/world.hpp"
#include "eng/ui/layout.hpp"
#include "eng/ui/text.hpp"
#include "eng/ui/text_fit.hpp"

namespace eng {

// A text node's shaped code points and what its glyphs were last laid out
// for, kept across frames so a relayout reshapes only changed texts.
struct ShapedTextEntry {
  Text text;
  TextFont font;
  std::uint64_t font_generation = 0;
  ShapedText shaped;
  bool has_glyphs = false;
  float glyph_box_width = 0.0f;
  Justify glyph_justify = Justify::Left;
  std::optional<TextFit> glyph_fit;
  // The widest line as shaped, for telling whether a fitted text fits.
  float natural_width = 0.0f;
  // The last fitting: the box width and rule it was for, and its shaped form.
  float fit_width = -1.0f;
  std::optional<TextFit> fit_rule;
  ShapedText fit_shaped;
};

// What one solve is made from.
struct UiLayoutInputs {
  LayoutTree tree;
  std::vector<Entity> entities;  // tree index -> entity
  std::vector<Text> texts;       // per tree index; empty for non-text nodes
  std::vector<TextFont> fonts;
  std::vector<std::optional<TextFit>> fits;
  std::uint64_t font_generation = 0;
};

// What the last solve was made from, so an equal rewrite costs no solve. The
// spare inputs are rebuilt each time and swapped in when they differ.
struct UiLayoutCache {
  UiLayoutInputs live;
  UiLayoutInputs spare;
  std::vector<std::uint32_t> index_of;  // entity index -> tree index (live after a swap)
  std::vector<LayoutBox> boxes;
  std::unordered_map<Entity, ShapedTextEntry> shaped;
  std::size_t node_count = 0;
  bool has_run = false;
  // Counters for tests and benchmarks.
  std::uint64_t solves = 0;
  std::uint64_t paint_passes = 0;
};

// Exclusive system for PostUpdate, before drawing.
void update_ui_layout(World& world);

}  // namespace eng
