// Stacking of screen markers that would overlap.
#include "ui/marker_stack.hpp"

#include <cmath>
#include <limits>

namespace quillmere::ui {
namespace {

// Room between two stacked markers, and between a moved marker and a panel.
constexpr float STACK_GAP = 2.0f;

// The open stretch of top edges at which a box `height` tall would come within the gap of
// `other` above or below.
struct TopSpan {
  float low = 0.0f;
  float high = 0.0f;
};

bool apart_across(const ScreenRect& a, const ScreenRect& b) {
  return a.max.x + STACK_GAP <= b.min.x || b.max.x + STACK_GAP <= a.min.x;
}

std::vector<TopSpan> blocked_tops(const ScreenRect& box, std::span<const ScreenRect> others) {
  const float height = box.max.y - box.min.y;
  std::vector<TopSpan> spans;
  for (const ScreenRect& other : others) {
    if (!apart_across(box, other))
      spans.push_back({other.min.y - STACK_GAP - height, other.max.y + STACK_GAP});
  }
  return spans;
}

bool blocked(std::span<const TopSpan> spans, float top) {
  for (const TopSpan& span : spans)
    if (span.low < top && top < span.high) return true;
  return false;
}

// The clear top nearest to the box's own; its own when nothing clear fits on screen. Each span's
// ends are the spots just clear of one obstacle, so the nearest clear top is one of them.
float clear_top(const ScreenRect& box, std::span<const TopSpan> by_markers,
                std::span<const TopSpan> by_panels, float screen_height) {
  const float own = box.min.y;
  if (!blocked(by_markers, own)) return own;
  const float height = box.max.y - box.min.y;
  float best = own;
  float best_move = std::numeric_limits<float>::infinity();
  const auto consider = [&](float top) {
    if (top < 0.0f || top + height > screen_height) return;
    if (blocked(by_markers, top) || blocked(by_panels, top)) return;
    if (std::abs(top - own) < best_move) {
      best = top;
      best_move = std::abs(top - own);
    }
  };
  const auto consider_ends = [&](std::span<const TopSpan> spans) {
    for (const TopSpan& span : spans) {
      consider(span.low);
      consider(span.high);
    }
  };
  consider_ends(by_markers);
  consider_ends(by_panels);
  return best;
}

}  // namespace

std::vector<float> stack_markers(std::span<const ScreenRect> boxes,
                                 std::span<const ScreenRect> panels, float screen_height) {
  std::vector<ScreenRect> placed;
  std::vector<float> moves;
  placed.reserve(boxes.size());
  moves.reserve(boxes.size());
  for (const ScreenRect& box : boxes) {
    const std::vector<TopSpan> by_markers = blocked_tops(box, placed);
    const std::vector<TopSpan> by_panels = blocked_tops(box, panels);
    const float move = clear_top(box, by_markers, by_panels, screen_height) - box.min.y;
    moves.push_back(move);
    placed.push_back({box.min + glm::vec2(0.0f, move), box.max + glm::vec2(0.0f, move)});
  }
  return moves;
}

}  // namespace quillmere::ui
