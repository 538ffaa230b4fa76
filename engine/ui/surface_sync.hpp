// Keeps the UI surface (size, scale factor, cursor grab) in step with the
// primary window.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/ui/node.hpp"
#include "eng/window/window.hpp"

namespace eng {

// The surface a window gives; nullopt while it cannot be drawn (minimised or
// without area), when the surface keeps its last value.
std::optional<UiSurface> surface_of(const Window& window);

// PreUpdate, before interaction; writes only when a value differs.
void sync_ui_surface(Option<Res<Window>> window, ResMut<UiSurface> surface);

}  // namespace eng
