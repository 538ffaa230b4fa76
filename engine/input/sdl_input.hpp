// Turning SDL events into input events: a pure translation for everything that needs no
// device handle, and the open game controllers for connect / disconnect.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <unordered_map>
#include <vector>

#include "eng/input/input_event.hpp"

namespace eng {

std::optional<KeyCode> key_code_from_scancode(SDL_Scancode scancode);
std::optional<MouseButton> mouse_button_from_sdl(std::uint8_t button);
std::optional<GamepadButton> gamepad_button_from_sdl(std::uint8_t button);
std::optional<GamepadAxis> gamepad_axis_from_sdl(std::uint8_t axis);
// -32768..32767 to -1..1 with +y up for sticks; 0..32767 to 0..1 for triggers.
float gamepad_axis_value(GamepadAxis axis, std::int16_t raw);

// What the translation needs to know about the window.
struct InputTarget {
  glm::vec2 logical_size{1.0f};
  float window_to_logical = 1.0f;  // SDL window coordinates to logical pixels
};

// Appends the input events for one SDL event that needs no device handle (nothing for other
// events). Mouse events that SDL synthesises from touches are dropped: touches arrive as touches.
void translate_sdl_event(const SDL_Event& event, const InputTarget& target,
                         std::vector<InputEvent>& out);

// The game controllers SDL has reported; opens them on connect so their events flow.
class GamepadDevices {
 public:
  GamepadDevices();  // starts SDL's game controller subsystem
  ~GamepadDevices();
  GamepadDevices(GamepadDevices&& other) noexcept;
  GamepadDevices& operator=(GamepadDevices&&) = delete;
  GamepadDevices(const GamepadDevices&) = delete;
  GamepadDevices& operator=(const GamepadDevices&) = delete;

  bool available() const { return started_; }
  // Opens the controller at device index and appends its connection and current axes.
  void open(int device_index, std::vector<InputEvent>& out);
  void close(std::int32_t instance_id, std::vector<InputEvent>& out);

 private:
  bool started_ = false;
  std::unordered_map<std::int32_t, SDL_GameController*> open_;
};

// Translates one SDL event (input events, controller connect / disconnect) into `out`.
void pump_input_event(const SDL_Event& event, const InputTarget& target, GamepadDevices& devices,
                      std::vector<InputEvent>& out);

}  // namespace eng
