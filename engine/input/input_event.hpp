// Platform-neutral input events: the window's event pump turns platform events into these and
// queues them in PendingInput; the input plugin applies them once per frame in PreUpdate.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <variant>
#include <vector>

#include "eng/input/gamepad.hpp"
#include "eng/input/keyboard.hpp"
#include "eng/input/touch.hpp"

namespace eng {

struct KeyInput {
  KeyCode key;
  bool pressed;
};
struct MouseButtonInput {
  MouseButton button;
  bool pressed;
};
struct MouseMotionInput {
  glm::vec2 delta;
};
struct MouseWheelInput {
  glm::vec2 delta;
};
struct CursorMoved {
  std::optional<glm::vec2> position;  // absent: the cursor left the window
};
struct TouchInput {
  std::uint64_t id;
  TouchPhase phase;
  glm::vec2 position;  // logical window pixels
  float pressure;
};
struct GamepadButtonInput {
  std::int32_t id;
  GamepadButton button;
  bool pressed;
};
struct GamepadAxisInput {
  std::int32_t id;
  GamepadAxis axis;
  float value;  // in the axis' range, before the dead zone
};

using InputEvent =
    std::variant<KeyInput, MouseButtonInput, MouseMotionInput, MouseWheelInput, CursorMoved,
                 TouchInput, GamepadButtonInput, GamepadAxisInput, GamepadConnection>;

// Events gathered since the last frame, in arrival order.
struct PendingInput {
  std::vector<InputEvent> events;
};

}  // namespace eng
