// The focus rules over plain lists of buttons.
#include "ui/menu_button.hpp"

#include <algorithm>
#include <cmath>

namespace quillmere::ui {
namespace {

// A button must lie this far ahead to count as ahead, so a neighbour on the same line is not.
constexpr float AHEAD_PIXELS = 1.0f;
constexpr float SIDEWAYS_WEIGHT = 3.0f;
// Wrapping around stays on the focused button's row or column.
constexpr float WRAP_BAND_PIXELS = 40.0f;

}  // namespace

std::optional<std::uint8_t> move_menu_focus(std::uint8_t focused, glm::ivec2 direction,
                                            const std::vector<FocusEntry>& entries) {
  const auto from = std::find_if(entries.begin(), entries.end(),
                                 [&](const FocusEntry& e) { return e.order == focused; });
  if (from == entries.end()) return std::nullopt;
  const glm::vec2 f = from->centre;
  const glm::vec2 d{direction};
  std::optional<std::uint8_t> ahead;
  float best_score = 0.0f;
  std::optional<std::uint8_t> behind;
  float best_back = 0.0f;
  for (const FocusEntry& e : entries) {
    if (e.order == focused) continue;
    const glm::vec2 o = e.centre - f;
    const float forward = o.x * d.x + o.y * d.y;
    const float lateral = std::abs(o.y * d.x - o.x * d.y);
    if (forward > AHEAD_PIXELS) {
      const float score = forward + SIDEWAYS_WEIGHT * lateral;
      if (!ahead || score < best_score) {
        ahead = e.order;
        best_score = score;
      }
    } else if (lateral < WRAP_BAND_PIXELS) {
      // The last of equally far buttons wins.
      if (!behind || -forward >= best_back) {
        behind = e.order;
        best_back = -forward;
      }
    }
  }
  return ahead ? ahead : behind;
}

std::optional<std::uint8_t> tab_menu_focus(std::uint8_t focused,
                                           const std::vector<FocusEntry>& entries) {
  std::vector<std::uint8_t> orders;
  orders.reserve(entries.size());
  for (const FocusEntry& e : entries) orders.push_back(e.order);
  std::sort(orders.begin(), orders.end());
  const auto at = std::find(orders.begin(), orders.end(), focused);
  if (at == orders.end()) return std::nullopt;
  const auto next = std::next(at);
  return next == orders.end() ? orders.front() : *next;
}

}  // namespace quillmere::ui
