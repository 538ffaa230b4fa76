// The flexbox solver: a pure function from a flat tree of styles to border-box
// rectangles in physical pixels. The ECS pass builds the tree; tests call it
// directly.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "eng/ui/style.hpp"

namespace eng {

// Sizes leaf content (text) for a width limit in physical pixels; the limit
// is infinite for the max-content size. Returns the content size.
class LayoutMeasure {
 public:
  virtual ~LayoutMeasure() = default;
  virtual glm::vec2 measure(std::uint32_t node, float max_width) = 0;
};

struct LayoutNode {
  Style style;
  std::vector<std::uint32_t> children;
  bool has_measure = false;
};

struct LayoutTree {
  std::vector<LayoutNode> nodes;
  std::vector<std::uint32_t> roots;
  glm::vec2 viewport{0.0f};  // physical pixels
  float px_scale = 1.0f;     // physical pixels per logical px
};

// Border-box placement; position is relative to the parent's border box
// (to the viewport for roots).
struct LayoutBox {
  glm::vec2 position{0.0f};
  glm::vec2 size{0.0f};
  friend bool operator==(const LayoutBox&, const LayoutBox&) = default;
};

// One box per node, indexed like tree.nodes. measure may be null when no
// node has has_measure set.
std::vector<LayoutBox> solve_layout(const LayoutTree& tree, LayoutMeasure* measure);

}  // namespace eng
