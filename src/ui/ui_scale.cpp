// UI scale from the window size.
#include "ui/ui_scale.hpp"

#include <algorithm>
#include <cmath>

namespace quillmere::ui {
namespace {

// Smaller moves are left alone so a window resized by a pixel does not relayout everything.
constexpr float SCALE_EPSILON = 0.001f;

}  // namespace

std::optional<float> ui_scale_for(const eng::Window& window) {
  if (window.skips_drawing()) return std::nullopt;
  const glm::vec2 size = window.size();
  const float scale = std::min({size.x / DESIGN_WIDTH, size.y / DESIGN_HEIGHT, 1.0f});
  if (!(scale > 0.0f) || !std::isfinite(scale)) return std::nullopt;
  return scale;
}

void update_ui_scale(eng::Option<eng::Res<eng::Window>> window, eng::ResMut<eng::UiScale> scale) {
  if (!window) return;
  const std::optional<float> wanted = ui_scale_for(*window);
  if (!wanted) return;
  if (std::abs(*wanted - scale.read().value) > SCALE_EPSILON) scale->value = *wanted;
}

}  // namespace quillmere::ui
