// The whole interface is laid out at 1280 x 720 logical pixels and scaled down to fit smaller
// windows, never up.
#pragma once

#include <optional>

#include "eng/app/system_param.hpp"
#include "eng/ui/node.hpp"
#include "eng/window/window.hpp"

namespace quillmere::ui {

inline constexpr float DESIGN_WIDTH = 1280.0f;
inline constexpr float DESIGN_HEIGHT = 720.0f;

// min(width / 1280, height / 720, 1) of the window's logical size; none while the window has
// nothing to draw on (minimised or no area), so the scale never becomes 0.
std::optional<float> ui_scale_for(const eng::Window& window);

// The one writer of the UI scale; writes only a change above 0.001.
void update_ui_scale(eng::Option<eng::Res<eng::Window>> window, eng::ResMut<eng::UiScale> scale);

}  // namespace quillmere::ui
