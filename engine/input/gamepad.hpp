// Connected gamepads: buttons, sticks and triggers as analogue values with a dead zone, and
// the connect / disconnect messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "eng/input/button_input.hpp"

namespace eng {

enum class GamepadButton : std::uint8_t {
  South,
  East,
  West,
  North,  // face buttons by position: South is the bottom one
  LeftShoulder,
  RightShoulder,
  LeftTrigger,
  RightTrigger,  // held while the analogue trigger is past the press threshold
  Select,
  Start,
  Mode,
  LeftThumb,
  RightThumb,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
};

// Sticks read -1..1 with +x right and +y up; triggers read 0..1.
enum class GamepadAxis : std::uint8_t {
  LeftStickX,
  LeftStickY,
  RightStickX,
  RightStickY,
  LeftTrigger,
  RightTrigger,
};
inline constexpr std::size_t GAMEPAD_AXIS_COUNT = 6;

struct GamepadInfo {
  std::int32_t id = -1;  // stable while connected
  std::string name;
  std::optional<std::uint16_t> vendor_id;
  std::optional<std::uint16_t> product_id;
};

struct Gamepad {
  GamepadInfo info;
  ButtonInput<GamepadButton> buttons;
  std::array<std::optional<float>, GAMEPAD_AXIS_COUNT> axes{};  // absent: never reported

  std::int32_t id() const { return info.id; }
  // A missing axis reads 0.
  float axis(GamepadAxis a) const { return axes[static_cast<std::size_t>(a)].value_or(0.0f); }
  glm::vec2 left_stick() const {
    return {axis(GamepadAxis::LeftStickX), axis(GamepadAxis::LeftStickY)};
  }
  glm::vec2 right_stick() const {
    return {axis(GamepadAxis::RightStickX), axis(GamepadAxis::RightStickY)};
  }
  bool pressed(GamepadButton b) const { return buttons.pressed(b); }
  bool just_pressed(GamepadButton b) const { return buttons.just_pressed(b); }
};

struct GamepadSettings {
  // Per-axis: values nearer 0 than this read 0; others pass unchanged, so the game's own
  // dead zones and response curves see the raw deflection.
  float stick_dead_zone = 0.05f;
  float trigger_dead_zone = 0.05f;
  // A trigger past this value also holds its digital button.
  float trigger_press_threshold = 0.5f;
};

// Gamepads in connection order.
class Gamepads {
 public:
  Gamepad& connect(GamepadInfo info);
  // False when no pad has that id.
  bool disconnect(std::int32_t id);
  Gamepad* get(std::int32_t id);
  const Gamepad* get(std::int32_t id) const;
  const std::vector<Gamepad>& iter() const { return pads_; }
  std::vector<Gamepad>& iter_mut() { return pads_; }
  bool is_empty() const { return pads_.empty(); }

  void clear_just() {
    for (Gamepad& pad : pads_) pad.buttons.clear_just();
  }

 private:
  std::vector<Gamepad> pads_;
};

struct GamepadConnection {
  GamepadInfo info;  // only the id is meaningful when disconnected
  bool connected = true;
};

// The axis value after the dead zone; `raw` is already in the axis' range.
float apply_dead_zone(float raw, float dead_zone);

// Stores one axis sample (dead zone applied) and updates a trigger's digital button.
void set_gamepad_axis(Gamepad& pad, GamepadAxis axis, float raw, const GamepadSettings& settings);

}  // namespace eng
