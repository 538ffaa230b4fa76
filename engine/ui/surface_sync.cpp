// Window to UI surface.
#include "eng/ui/surface_sync.hpp"

namespace eng {

// Reads the window into a fresh surface value, any grab mode but None counting as grabbed, and
// stores it over the old one.
std::optional<UiSurface> surface_of(const Window& window) {
  if (window.skips_drawing()) return std::nullopt;
  return UiSurface{glm::vec2(window.physical_size()), window.scale_factor(),
                   window.cursor_grab_mode != CursorGrabMode::None};
}

void sync_ui_surface(Option<Res<Window>> window, ResMut<UiSurface> surface) {
  if (!window) return;
  const std::optional<UiSurface> next = surface_of(*window);
  if (!next) return;
  const UiSurface& current = surface.read();
  // UiSurface has no operator==, so its fields are compared singly; a field added there needs a
  // test here, or a change in it alone is not stored.
  if (current.physical_size != next->physical_size || current.scale_factor != next->scale_factor ||
      current.cursor_grabbed != next->cursor_grabbed) {
    *surface = *next;
  }
}

}  // namespace eng
