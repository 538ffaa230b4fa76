// Which device the player used last, controller notices, and the cursor grab during play.
#pragma once

#include <cstdint>
#include <optional>

#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/gamepad.hpp"
#include "eng/input/keyboard.hpp"
#include "eng/input/mouse.hpp"
#include "eng/input/touch.hpp"
#include "eng/window/window.hpp"
#include "shared/app_state.hpp"
#include "shared/banner_request.hpp"
#include "shared/launch_options.hpp"
#include "shared/paused.hpp"

namespace quillmere::input {

enum class InputDevice : std::uint8_t { KeyboardMouse = 0, Gamepad = 1, Touch = 2 };

inline constexpr float STICK_USED = 0.4f;
inline constexpr float MOUSE_MOVED_PIXELS = 6.0f;
// Linear; banners keep sRGB, so the notices carry it converted.
inline constexpr glm::vec4 NOTICE_COLOUR_LINEAR{0.6f, 0.85f, 1.0f, 1.0f};
inline constexpr float NOTICE_SECONDS = 2.5f;

// The device this frame's input points to, or none when nothing was used.
std::optional<InputDevice> detected_input_device(const eng::ButtonInput<eng::KeyCode>& keys,
                                                 const eng::ButtonInput<eng::MouseButton>& mouse,
                                                 glm::vec2 mouse_motion,
                                                 const eng::Touches& touches,
                                                 const eng::Gamepads& gamepads);

struct CursorWish {
  bool visible = true;
  eng::CursorGrabMode grab = eng::CursorGrabMode::None;
};

// Hidden and locked in play, except when a bot pilots the local champion.
CursorWish wanted_cursor(AppState state, bool paused, bool bot_pilot);

// "Some(1118)" or "None", as the controller log line writes ids.
std::string optional_id_text(std::optional<std::uint16_t> id);

void detect_input_device(eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                         eng::Res<eng::ButtonInput<eng::MouseButton>> mouse,
                         eng::Res<eng::MouseMotion> motion, eng::Res<eng::Touches> touches,
                         eng::Res<eng::Gamepads> gamepads, eng::ResMut<InputDevice> device);

void report_controller_disconnect(eng::MessageReader<eng::GamepadConnection> connections,
                                  eng::Res<eng::State<AppState>> state,
                                  eng::ResMut<InputDevice> device, eng::ResMut<ui::Paused> paused,
                                  eng::MessageWriter<ui::BannerRequest> banners);

void update_cursor_grab(eng::Res<eng::State<AppState>> state, eng::Res<ui::Paused> paused,
                        eng::Res<LaunchOptions> options,
                        eng::Option<eng::ResMut<eng::Window>> window);

}  // namespace quillmere::input
