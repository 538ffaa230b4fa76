// Local input: every device read into one sample, the samples merged, and the merge turned into
// the local champion's intent with look settings, aim assist and the camera's aim ray.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "arena/arena.hpp"
#include "eng/app/param_bundle.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/gamepad.hpp"
#include "eng/input/keyboard.hpp"
#include "eng/input/mouse.hpp"
#include "eng/input/touch.hpp"
#include "eng/ui/node.hpp"
#include "eng/window/window.hpp"
#include "input/input_device.hpp"
#include "profile/profile.hpp"
#include "shared/bot_driven.hpp"
#include "shared/launch_options.hpp"
#include "shared/map_view.hpp"
#include "shared/paused.hpp"
#include "shared/touch_controls.hpp"
#include "sim/champion.hpp"

namespace quillmere::input {

// One device's sample for a frame.
struct DeviceInput {
  // (right, forward), each axis -1..1.
  glm::vec2 move{0.0f};
  // (right, down) turn in radians for this frame, before the look setting.
  glm::vec2 look{0.0f};
  bool jump = false;
  bool dive = false;
  bool fire = false;
  bool secondary_pressed = false;
  bool secondary_held = false;
  bool special_pressed = false;
  bool ping = false;
  bool map_held = false;
};

enum class TouchAction : std::uint8_t {
  Fire = 0,
  Dive = 1,
  Jump = 2,
  Secondary = 3,
  Special = 4,
  Ping = 5,
  Pause = 6
};
inline constexpr std::uint8_t NO_TOUCH_BUTTON = 255;

// Centre x units left of the right edge and y units above the bottom edge (below the top edge
// for a top-anchored button), user-interface units.
struct TouchButton {
  std::string_view label;
  float x = 0.0f;
  float y = 0.0f;
  float radius = 0.0f;
  TouchAction action = TouchAction::Fire;
  bool top = false;
};

inline constexpr std::array<TouchButton, 7> TOUCH_BUTTONS{{
    {"FIRE", 150.0f, 205.0f, 70.0f, TouchAction::Fire, false},
    {"JUMP", 125.0f, 80.0f, 48.0f, TouchAction::Jump, false},
    {"DIVE", 275.0f, 105.0f, 56.0f, TouchAction::Dive, false},
    {"GEAR", 300.0f, 235.0f, 46.0f, TouchAction::Secondary, false},
    {"SPECIAL", 410.0f, 150.0f, 50.0f, TouchAction::Special, false},
    {"PING", 130.0f, 335.0f, 40.0f, TouchAction::Ping, false},
    {"II", 280.0f, 46.0f, 38.0f, TouchAction::Pause, true},
}};

inline constexpr float AIM_RAY_LENGTH = 90.0f;

// The first row, in table order, whose circle holds the point; all in user-interface units.
std::optional<std::size_t> touch_button_row_at(float width, float height, glm::vec2 point);
// The action byte of that row, or NO_TOUCH_BUTTON.
std::uint8_t touch_button_at(float width, float height, glm::vec2 point);

DeviceInput read_gamepad(const eng::Gamepad& gamepad, float dt);

DeviceInput read_keyboard_mouse(const eng::ButtonInput<eng::KeyCode>& keys,
                                const eng::ButtonInput<eng::MouseButton>& mouse, glm::vec2 motion,
                                bool cursor_grabbed);

// Logical window size in pixels and the user-interface scale.
struct TouchScreen {
  glm::vec2 size{0.0f};
  float ui_scale = 1.0f;
};

// The touch sample; keeps the stick, the look touches, the held flags and the taps.
DeviceInput read_touches(TouchControls& controls, const minimap::MapView& map_view,
                         const eng::Touches& touches, TouchScreen screen);

// Moves and looks add up; every flag is ORed.
DeviceInput merge_inputs(const DeviceInput& a, const DeviceInput& b);

// What aim assist sees of one champion of the other team.
struct AssistTarget {
  glm::vec3 position{0.0f};
};

// Everything but the devices that turns a merged sample into the intent.
struct IntentInputs {
  const arena::Arena& arena;
  const profile::Controls& controls;
  InputDevice device = InputDevice::KeyboardMouse;
  bool paused = false;
  glm::vec3 position{0.0f};
  bool knocked_out = false;
  // Enemies that may draw aim assist: neither knocked out nor swimming.
  const std::vector<AssistTarget>& targets;
  float dt = 0.0f;
};

// Writes yaw, pitch, move, buttons and the aim point. Pausing zeroes move, look and buttons but
// keeps the aim point fresh.
void apply_player_input(sim::Intent& intent, DeviceInput merged, const IntentInputs& inputs);

// The camera's aim ray against the arena: the nearest box hit within 90 m, else 90 m ahead.
glm::vec3 aim_point(const arena::Arena& arena, glm::vec3 position, float yaw, float pitch);

// The device resources one frame's sample is read from, fetched as one parameter.
struct DeviceReadings : eng::ParamBundle {
  eng::Res<eng::Time> time;
  eng::Res<eng::ButtonInput<eng::KeyCode>> keys;
  eng::Res<eng::ButtonInput<eng::MouseButton>> mouse;
  eng::Res<eng::MouseMotion> motion;
  eng::Res<eng::Touches> touches;
  eng::Res<eng::Gamepads> gamepads;
  eng::Res<eng::Window> window;
  eng::Res<eng::UiScale> ui_scale;
};

// Every champion's intent is handed out writable (and so marked changed) each frame.
using PlayerChampions =
    eng::Query<const sim::Champion&, sim::Intent&, eng::Option<const bots::BotDriven&>>;

// While a local champion exists: reads the devices (keeping the touch state), writes whether
// the big-map control is held and, unless a bot brain drives it, the local champion's intent.
void read_player_input(DeviceReadings devices, eng::Res<arena::Arena> arena,
                       eng::Res<ui::Paused> paused, eng::Res<InputDevice> device,
                       eng::Res<profile::Profile> profile,
                       eng::ResMut<TouchControls> touch_controls,
                       eng::ResMut<minimap::MapView> map_view, PlayerChampions champions);

// After read_player_input, in the same frame: a map tap on the touch controls toggles the big
// map while a local champion exists.
void toggle_big_map(eng::Query<const sim::Champion&> champions,
                    eng::ResMut<TouchControls> touch_controls,
                    eng::ResMut<minimap::MapView> map_view);

}  // namespace quillmere::input
