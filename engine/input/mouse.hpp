// Per-frame mouse resources: motion and wheel summed over the frame, and the cursor position.
#pragma once

#include <glm/vec2.hpp>
#include <optional>

namespace eng {

// Raw motion in pixels summed over this frame's events (also while the cursor is locked).
struct MouseMotion {
  glm::vec2 delta{0.0f};
};

// Wheel steps summed over this frame; +y scrolls away from the user.
struct MouseWheel {
  glm::vec2 delta{0.0f};
};

// In logical window pixels from the top-left corner; absent while the cursor is outside.
struct CursorPosition {
  std::optional<glm::vec2> position;
};

}  // namespace eng
