// Stacking of screen markers that would overlap.
#include "ui/marker_stack.hpp"

#include <cmath>
#include <optional>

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

// The clear top nearest to the box's own, clear of the markers and, where one is on screen, of
// the panels too; its own when nothing clear of the markers fits on screen. Each span's ends are
// the spots just clear of one obstacle, so the nearest clear top is one of them.
float clear_top(const ScreenRect& box, std::span<const TopSpan> by_markers,
                std::span<const TopSpan> by_panels, float screen_height) {
  const float own = box.min.y;
  const float height = box.max.y - box.min.y;
  const auto nearest = [&](bool of_panels) -> std::optional<float> {
    if (!blocked(by_markers, own) && !(of_panels && blocked(by_panels, own))) return own;
    std::optional<float> best;
    const auto consider = [&](float top) {
      if (top < 0.0f || top + height > screen_height) return;
      if (blocked(by_markers, top) || (of_panels && blocked(by_panels, top))) return;
      if (!best || std::abs(top - own) < std::abs(*best - own)) best = top;
    };
    for (const std::span<const TopSpan> spans : {by_markers, by_panels}) {
      for (const TopSpan& span : spans) {
        consider(span.low);
        consider(span.high);
      }
    }
    return best;
  };
  if (const std::optional<float> clear = nearest(true)) return *clear;
  return nearest(false).value_or(own);
}

}  // namespace

std::vector<float> stack_markers(std::span<const ScreenRect> fixed,
                                 std::span<const ScreenRect> boxes,
                                 std::span<const ScreenRect> panels, float screen_height) {
  std::vector<ScreenRect> placed(fixed.begin(), fixed.end());
  std::vector<float> moves;
  placed.reserve(fixed.size() + boxes.size());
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
