// Input device detection, controller notices and the cursor grab.
#include "input/input_device.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include "eng/core/log.hpp"
#include "eng/ui/color.hpp"

namespace quillmere::input {
namespace {

// Measures the length of the deflection, not each axis: (0.3, 0.3) is 0.42 and counts as use,
// while slight drift of a resting stick does not.
bool gamepad_used(const eng::Gamepad& pad) {
  return pad.buttons.any_pressed() || glm::length(pad.left_stick()) > STICK_USED ||
         glm::length(pad.right_stick()) > STICK_USED;
}

// Writes only on change, so readers of the resource's change see real changes only.
void set_device(eng::ResMut<InputDevice>& device, InputDevice value) {
  if (device.read() != value) *device = value;
}

// Only the colour channels are converted; opacity is not gamma-coded and passes through.
glm::vec4 notice_colour() {
  const glm::vec4& c = NOTICE_COLOUR_LINEAR;
  return {eng::linear_channel_to_srgb(c.r), eng::linear_channel_to_srgb(c.g),
          eng::linear_channel_to_srgb(c.b), c.a};
}

}  // namespace

// Touch outranks the gamepad, which outranks keyboard and mouse, when several are used in the same
// frame.
std::optional<InputDevice> detected_input_device(const eng::ButtonInput<eng::KeyCode>& keys,
                                                 const eng::ButtonInput<eng::MouseButton>& mouse,
                                                 glm::vec2 mouse_motion,
                                                 const eng::Touches& touches,
                                                 const eng::Gamepads& gamepads) {
  const bool touching = !touches.iter().empty();
  for (const eng::Gamepad& pad : gamepads.iter()) {
    if (gamepad_used(pad)) return touching ? InputDevice::Touch : InputDevice::Gamepad;
  }
  if (touching) return InputDevice::Touch;
  // Small jolts of the mouse are ignored: a motion of (4, 4) is 5.7 pixels and does not count, (5,
  // 5) is 7.1 and does.
  if (keys.any_pressed() || mouse.any_pressed() || glm::length(mouse_motion) > MOUSE_MOVED_PIXELS) {
    return InputDevice::KeyboardMouse;
  }
  return std::nullopt;
}

// Every other case gets the defaults of CursorWish, a visible and free cursor, so menus and the
// pause screen can be clicked.
CursorWish wanted_cursor(AppState state, bool paused, bool bot_pilot) {
  if (state == AppState::Match && !paused && !bot_pilot)
    return {false, eng::CursorGrabMode::Locked};
  return {};
}

std::string optional_id_text(std::optional<std::uint16_t> id) {
  return id ? fmt::format("Some({})", *id) : std::string{"None"};
}

void detect_input_device(eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                         eng::Res<eng::ButtonInput<eng::MouseButton>> mouse,
                         eng::Res<eng::MouseMotion> motion, eng::Res<eng::Touches> touches,
                         eng::Res<eng::Gamepads> gamepads, eng::ResMut<InputDevice> device) {
  // An idle frame yields none and leaves the last device in place, so the choice does not lapse
  // when the player lets go.
  const std::optional<InputDevice> used =
      detected_input_device(*keys, *mouse, motion->delta, *touches, *gamepads);
  if (used) set_device(device, *used);
}

void report_controller_disconnect(eng::MessageReader<eng::GamepadConnection> connections,
                                  eng::Res<eng::State<AppState>> state,
                                  eng::ResMut<InputDevice> device, eng::ResMut<ui::Paused> paused,
                                  eng::MessageWriter<ui::BannerRequest> banners) {
  const auto log = eng::log::logger("quillmere::input");
  // Handled in order of arrival. A pad that drops out and returns within one batch pauses the
  // match and leaves it paused, since connecting does not lift the pause.
  for (const eng::GamepadConnection& connection : connections.drain()) {
    if (connection.connected) {
      log->info("controller connected: {} (vendor {}, product {})", connection.info.name,
                optional_id_text(connection.info.vendor_id),
                optional_id_text(connection.info.product_id));
      banners.write(ui::BannerRequest{fmt::format("Controller connected: {}", connection.info.name),
                                      notice_colour(), NOTICE_SECONDS});
      // Plugging in a pad selects it before any button is pressed.
      set_device(device, InputDevice::Gamepad);
      continue;
    }
    log->info("controller disconnected");
    banners.write(ui::BannerRequest{"Controller disconnected", notice_colour(), NOTICE_SECONDS});
    // Losing the pad in use mid-match would leave the champion unsteered.
    if (device.read() == InputDevice::Gamepad && state->current == AppState::Match &&
        !paused.read().value) {
      // The device itself stays at Gamepad until detect_input_device sees another one in use.
      paused->value = true;
    }
  }
}

void update_cursor_grab(eng::Res<eng::State<AppState>> state, eng::Res<ui::Paused> paused,
                        eng::Res<LaunchOptions> options,
                        eng::Option<eng::ResMut<eng::Window>> window) {
  // The window is optional, so the system must cope with there being none.
  if (!window) return;
  const CursorWish wish = wanted_cursor(state->current, paused->value, options->bot_pilot);
  eng::ResMut<eng::Window>& w = window.res();
  // Each field is compared through read() first, so the window is written to only when the wish
  // differs from its present state.
  if (w.read().cursor_visible != wish.visible) w->cursor_visible = wish.visible;
  if (w.read().cursor_grab_mode != wish.grab) w->cursor_grab_mode = wish.grab;
}

}  // namespace quillmere::input
