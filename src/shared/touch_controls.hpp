// The on-screen touch controls' state: written by local input, read by the HUD and the pause
// overlay.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace quillmere {

struct TouchStick {
  std::uint64_t touch = 0;
  // Screen pixels; follows the finger once it is more than the stick radius away.
  glm::vec2 anchor{0.0f};
};

struct TouchControls {
  std::optional<TouchStick> stick;
  // Touches whose drags turn the view.
  std::vector<std::uint64_t> hold_touches;
  // Anchor and finger in user-interface units, for the frame in which the stick is held.
  std::optional<std::pair<glm::vec2, glm::vec2>> stick_view;
  bool shown = false;
  // One per on-screen button row: a touch lies on it this frame.
  std::array<bool, 7> held{};
  // A touch began on the pause button; the pause overlay clears it.
  bool pause_tap = false;
  // A tap that toggles the big map, consumed in the same frame.
  bool map_tap = false;
};

}  // namespace quillmere
