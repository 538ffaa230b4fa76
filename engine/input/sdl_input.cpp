// SDL event translation tables and game controller handles.
#include "eng/input/sdl_input.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "eng/core/log.hpp"

namespace eng {

namespace {

// Translates SDL events into InputEvents and holds the open game controller handles.
// pump_input_event splits the stream: controller added and removed go to GamepadDevices, which
// opens or closes the handle and appends connection events, and the rest goes to
// translate_sdl_event, which keeps no state. Mouse motion is handled there directly because it
// yields two events, while translate_one returns at most one. Keys, buttons and axes without a
// counterpart in the mappings are dropped.
struct ScancodeKey {
  SDL_Scancode scancode;
  KeyCode key;
};

// Letters, digits and F1..F12 are contiguous in both enumerations; the rest is listed.
constexpr std::array SCANCODE_KEYS{
    ScancodeKey{SDL_SCANCODE_UP, KeyCode::ArrowUp},
    ScancodeKey{SDL_SCANCODE_DOWN, KeyCode::ArrowDown},
    ScancodeKey{SDL_SCANCODE_LEFT, KeyCode::ArrowLeft},
    ScancodeKey{SDL_SCANCODE_RIGHT, KeyCode::ArrowRight},
    ScancodeKey{SDL_SCANCODE_ESCAPE, KeyCode::Escape},
    ScancodeKey{SDL_SCANCODE_RETURN, KeyCode::Enter},
    ScancodeKey{SDL_SCANCODE_SPACE, KeyCode::Space},
    ScancodeKey{SDL_SCANCODE_TAB, KeyCode::Tab},
    ScancodeKey{SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
    ScancodeKey{SDL_SCANCODE_DELETE, KeyCode::Delete},
    ScancodeKey{SDL_SCANCODE_INSERT, KeyCode::Insert},
    ScancodeKey{SDL_SCANCODE_HOME, KeyCode::Home},
    ScancodeKey{SDL_SCANCODE_END, KeyCode::End},
    ScancodeKey{SDL_SCANCODE_PAGEUP, KeyCode::PageUp},
    ScancodeKey{SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
    ScancodeKey{SDL_SCANCODE_LSHIFT, KeyCode::ShiftLeft},
    ScancodeKey{SDL_SCANCODE_RSHIFT, KeyCode::ShiftRight},
    ScancodeKey{SDL_SCANCODE_LCTRL, KeyCode::ControlLeft},
    ScancodeKey{SDL_SCANCODE_RCTRL, KeyCode::ControlRight},
    ScancodeKey{SDL_SCANCODE_LALT, KeyCode::AltLeft},
    ScancodeKey{SDL_SCANCODE_RALT, KeyCode::AltRight},
    ScancodeKey{SDL_SCANCODE_LGUI, KeyCode::SuperLeft},
    ScancodeKey{SDL_SCANCODE_RGUI, KeyCode::SuperRight},
    ScancodeKey{SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock},
    ScancodeKey{SDL_SCANCODE_MINUS, KeyCode::Minus},
    ScancodeKey{SDL_SCANCODE_EQUALS, KeyCode::Equal},
    ScancodeKey{SDL_SCANCODE_LEFTBRACKET, KeyCode::BracketLeft},
    ScancodeKey{SDL_SCANCODE_RIGHTBRACKET, KeyCode::BracketRight},
    ScancodeKey{SDL_SCANCODE_BACKSLASH, KeyCode::Backslash},
    ScancodeKey{SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
    ScancodeKey{SDL_SCANCODE_APOSTROPHE, KeyCode::Quote},
    ScancodeKey{SDL_SCANCODE_GRAVE, KeyCode::Backquote},
    ScancodeKey{SDL_SCANCODE_COMMA, KeyCode::Comma},
    ScancodeKey{SDL_SCANCODE_PERIOD, KeyCode::Period},
    ScancodeKey{SDL_SCANCODE_SLASH, KeyCode::Slash},
    ScancodeKey{SDL_SCANCODE_PRINTSCREEN, KeyCode::PrintScreen},
    ScancodeKey{SDL_SCANCODE_PAUSE, KeyCode::Pause},
    ScancodeKey{SDL_SCANCODE_KP_0, KeyCode::Numpad0},
    ScancodeKey{SDL_SCANCODE_KP_1, KeyCode::Numpad1},
    ScancodeKey{SDL_SCANCODE_KP_2, KeyCode::Numpad2},
    ScancodeKey{SDL_SCANCODE_KP_3, KeyCode::Numpad3},
    ScancodeKey{SDL_SCANCODE_KP_4, KeyCode::Numpad4},
    ScancodeKey{SDL_SCANCODE_KP_5, KeyCode::Numpad5},
    ScancodeKey{SDL_SCANCODE_KP_6, KeyCode::Numpad6},
    ScancodeKey{SDL_SCANCODE_KP_7, KeyCode::Numpad7},
    ScancodeKey{SDL_SCANCODE_KP_8, KeyCode::Numpad8},
    ScancodeKey{SDL_SCANCODE_KP_9, KeyCode::Numpad9},
    ScancodeKey{SDL_SCANCODE_KP_ENTER, KeyCode::NumpadEnter},
    ScancodeKey{SDL_SCANCODE_KP_PLUS, KeyCode::NumpadAdd},
    ScancodeKey{SDL_SCANCODE_KP_MINUS, KeyCode::NumpadSubtract},
    ScancodeKey{SDL_SCANCODE_KP_MULTIPLY, KeyCode::NumpadMultiply},
    ScancodeKey{SDL_SCANCODE_KP_DIVIDE, KeyCode::NumpadDivide},
    ScancodeKey{SDL_SCANCODE_KP_PERIOD, KeyCode::NumpadDecimal},
};

struct SdlGamepadButton {
  SDL_GameControllerButton sdl;
  GamepadButton button;
};

// The triggers have no row because SDL reports them as axes; set_gamepad_axis derives their
// digital buttons from the axis value.
constexpr std::array SDL_GAMEPAD_BUTTONS{
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_A, GamepadButton::South},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_B, GamepadButton::East},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_X, GamepadButton::West},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_Y, GamepadButton::North},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_BACK, GamepadButton::Select},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_GUIDE, GamepadButton::Mode},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_LEFTSTICK, GamepadButton::LeftThumb},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_RIGHTSTICK, GamepadButton::RightThumb},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::LeftShoulder},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadButton::RightShoulder},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadButton::DPadUp},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadButton::DPadDown},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadButton::DPadLeft},
    SdlGamepadButton{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadButton::DPadRight},
};

struct SdlGamepadAxis {
  SDL_GameControllerAxis sdl;
  GamepadAxis axis;
};

// Used in both directions of work: gamepad_axis_from_sdl looks up the axis of an event, and
// GamepadDevices::open walks the rows to read the resting positions. A new row also needs room in
// Gamepad::axes, which is indexed by the GamepadAxis value.
constexpr std::array SDL_GAMEPAD_AXES{
    SdlGamepadAxis{SDL_CONTROLLER_AXIS_LEFTX, GamepadAxis::LeftStickX},
    SdlGamepadAxis{SDL_CONTROLLER_AXIS_LEFTY, GamepadAxis::LeftStickY},
    SdlGamepadAxis{SDL_CONTROLLER_AXIS_RIGHTX, GamepadAxis::RightStickX},
    SdlGamepadAxis{SDL_CONTROLLER_AXIS_RIGHTY, GamepadAxis::RightStickY},
    SdlGamepadAxis{SDL_CONTROLLER_AXIS_TRIGGERLEFT, GamepadAxis::LeftTrigger},
    SdlGamepadAxis{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, GamepadAxis::RightTrigger},
};

// Steps through KeyCode by enumerator value, so it is right only while the KeyCode run has the
// same order as SDL's and no gaps. KeyA with offset 2 gives KeyC. The result is not range checked;
// callers test the scancode range first.
template <class Offset>
KeyCode key_after(KeyCode first, Offset offset) {
  return static_cast<KeyCode>(static_cast<int>(first) + static_cast<int>(offset));
}

// Scales the finger position to logical pixels: x 0.25 in a window 800 wide becomes 200. The type
// must be one of the three finger events, as anything other than down or up is taken for a move.
InputEvent translate_touch(const SDL_TouchFingerEvent& f, Uint32 type, const InputTarget& target) {
  const TouchPhase phase = type == SDL_FINGERDOWN ? TouchPhase::Began
                           : type == SDL_FINGERUP ? TouchPhase::Ended
                                                  : TouchPhase::Moved;
  // SDL gives 0..1 across the window.
  const glm::vec2 position{f.x * target.logical_size.x, f.y * target.logical_size.y};
  return TouchInput{static_cast<std::uint64_t>(f.fingerId), phase, position, f.pressure};
}

}  // namespace

// Tries the contiguous runs by arithmetic first, then searches the table; a scancode found in
// neither gives nullopt.
std::optional<KeyCode> key_code_from_scancode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return key_after(KeyCode::KeyA, scancode - SDL_SCANCODE_A);
  }
  // SDL orders the digits 1 to 9 and then 0, while KeyCode begins with Digit0, so 0 needs its own
  // test below. SDL_SCANCODE_3 lies 2 past SDL_SCANCODE_1 and gives Digit3.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return key_after(KeyCode::Digit1, scancode - SDL_SCANCODE_1);
  }
  if (scancode == SDL_SCANCODE_0) return KeyCode::Digit0;
  // SDL's F13 and later do not follow F12 directly, so the run has to stop here; those keys have
  // no KeyCode and end as nullopt.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return key_after(KeyCode::F1, scancode - SDL_SCANCODE_F1);
  }
  for (const ScancodeKey& row : SCANCODE_KEYS) {
    if (row.scancode == scancode) return row.key;
  }
  return std::nullopt;
}

std::optional<MouseButton> mouse_button_from_sdl(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    case SDL_BUTTON_X1:
      return MouseButton::Back;
    case SDL_BUTTON_X2:
      return MouseButton::Forward;
    // Mice can report more buttons than MouseButton names; nullopt makes translate_one drop them.
    default:
      return std::nullopt;
  }
}

std::optional<GamepadButton> gamepad_button_from_sdl(std::uint8_t button) {
  for (const SdlGamepadButton& row : SDL_GAMEPAD_BUTTONS) {
    if (row.sdl == button) return row.button;
  }
  return std::nullopt;
}

std::optional<GamepadAxis> gamepad_axis_from_sdl(std::uint8_t axis) {
  for (const SdlGamepadAxis& row : SDL_GAMEPAD_AXES) {
    if (row.sdl == axis) return row.axis;
  }
  return std::nullopt;
}

float gamepad_axis_value(GamepadAxis axis, std::int16_t raw) {
  // The negative side has one step more than the positive: -32768 / 32767 is slightly below -1, so
  // it is cut to exactly -1.
  const float v = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
  const bool vertical = axis == GamepadAxis::LeftStickY || axis == GamepadAxis::RightStickY;
  // A stick pushed fully up reads -32768 in SDL, is cut to -1 above and leaves here as +1.
  // Horizontal axes and triggers keep their sign.
  return vertical ? -v : v;  // SDL's y grows downwards
}

namespace {

// Handles the SDL events that map to a single input event; nullopt means the event is ignored.
std::optional<InputEvent> translate_one(const SDL_Event& event, const InputTarget& target) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat of a held key is dropped, so holding a key gives one pressed event and later
      // one released event.
      if (event.key.repeat != 0) return std::nullopt;
      const auto key = key_code_from_scancode(event.key.keysym.scancode);
      if (!key) return std::nullopt;
      return KeyInput{*key, event.type == SDL_KEYDOWN};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      const auto button = mouse_button_from_sdl(event.button.button);
      if (!button) return std::nullopt;
      return MouseButtonInput{*button, event.type == SDL_MOUSEBUTTONDOWN};
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      // SDL negates the steps when the system uses flipped scrolling, and multiplying by -1 undoes
      // that: a flipped preciseY of -1 becomes +1. The precise fields keep the fractional steps of
      // touchpads and fine wheels.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      return MouseWheelInput{glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * flip};
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return translate_touch(event.tfinger, event.type, target);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto button = gamepad_button_from_sdl(event.cbutton.button);
      if (!button) return std::nullopt;
      // The event's which is the joystick instance id, the same number GamepadDevices::open puts
      // into GamepadInfo, so the pad can be found by it later.
      return GamepadButtonInput{event.cbutton.which, *button,
                                event.type == SDL_CONTROLLERBUTTONDOWN};
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto axis = gamepad_axis_from_sdl(event.caxis.axis);
      if (!axis) return std::nullopt;
      // Only scale and direction are settled here; the dead zone is applied in set_gamepad_axis,
      // where the settings are at hand.
      return GamepadAxisInput{event.caxis.which, *axis,
                              gamepad_axis_value(*axis, event.caxis.value)};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

void translate_sdl_event(const SDL_Event& event, const InputTarget& target,
                         std::vector<InputEvent>& out) {
  if (event.type == SDL_MOUSEMOTION) {
    if (event.motion.which == SDL_TOUCH_MOUSEID) return;
    // The relative motion is passed on unscaled, whereas the cursor position is converted to
    // logical pixels. With window_to_logical at 0.5, an xrel of 10 stays 10 but an x of 400
    // becomes 200.
    out.emplace_back(MouseMotionInput{
        glm::vec2(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel))});
    const glm::vec2 at(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
    out.emplace_back(CursorMoved{at * target.window_to_logical});
    return;
  }
  if (auto input = translate_one(event, target)) out.push_back(std::move(*input));
}

GamepadDevices::GamepadDevices() {
  // SDL counts subsystem starts, so started_ records whether this object owes a matching quit.
  // Failure is not fatal: it is logged, and open then does nothing.
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!started_) {
    log::logger("eng::input")->warn("gamepads unavailable: {}", SDL_GetError());
  }
}

GamepadDevices::~GamepadDevices() {
  // Handles are closed while the subsystem is still running, because quitting it first could leave
  // them dangling. A moved-from object has an empty map and started_ false, so it neither closes
  // nor quits anything.
  for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Both members are exchanged rather than just read, so the source gives up its handles and its
// share of the subsystem. Otherwise two destructors would close the same controllers and quit
// twice.
GamepadDevices::GamepadDevices(GamepadDevices&& other) noexcept
    : started_(std::exchange(other.started_, false)), open_(std::exchange(other.open_, {})) {}

// Takes a device index, which is good only for opening: indices shift as controllers come and go.
void GamepadDevices::open(int device_index, std::vector<InputEvent>& out) {
  if (!started_) return;
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (controller == nullptr) {
    log::logger("eng::input")->warn("could not open gamepad {}: {}", device_index, SDL_GetError());
    return;
  }
  // The instance id stays the same for as long as the controller is connected, so it serves as the
  // map key and as the id in each event from here on.
  const std::int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // For an id already in the map, emplace leaves the stored handle in place. SDL counts opens of
  // the same controller, so the close below gives back only the extra one, and the early return
  // avoids a second connection event.
  if (!open_.emplace(id, controller).second) {
    SDL_GameControllerClose(controller);  // SDL reports pads present at start-up twice
    return;
  }
  GamepadInfo info;
  info.id = id;
  const char* name = SDL_GameControllerName(controller);
  // SDL may return null when it knows no name, and a std::string must not be assigned from null.
  info.name = name != nullptr ? name : "Gamepad";
  // SDL returns 0 for an unknown vendor or product, so those fields stay absent instead of holding
  // 0.
  if (const Uint16 vendor = SDL_GameControllerGetVendor(controller); vendor != 0)
    info.vendor_id = vendor;
  if (const Uint16 product = SDL_GameControllerGetProduct(controller); product != 0) {
    info.product_id = product;
  }
  // The connection has to go out before the axis samples below, because apply_input_event ignores
  // axes of a pad it does not know yet.
  out.emplace_back(GamepadConnection{info, true});
  // SDL reports axes only when they move: start from where they rest now.
  for (const SdlGamepadAxis& row : SDL_GAMEPAD_AXES) {
    // An axis the controller lacks gets no event, so its slot in Gamepad::axes stays absent and
    // reads 0.
    if (SDL_GameControllerHasAxis(controller, row.sdl) == SDL_FALSE) continue;
    const Sint16 raw = SDL_GameControllerGetAxis(controller, row.sdl);
    out.emplace_back(GamepadAxisInput{id, row.axis, gamepad_axis_value(row.axis, raw)});
  }
}

void GamepadDevices::close(std::int32_t instance_id, std::vector<InputEvent>& out) {
  auto it = open_.find(instance_id);
  // An id that was never opened or is already closed is ignored, so a disconnect is appended only
  // for a controller that was in the map.
  if (it == open_.end()) return;
  // The handle is read through the iterator, so closing has to come before the erase that
  // invalidates it.
  SDL_GameControllerClose(it->second);
  open_.erase(it);
  GamepadInfo info;
  info.id = instance_id;
  out.emplace_back(GamepadConnection{info, false});
}

void pump_input_event(const SDL_Event& event, const InputTarget& target, GamepadDevices& devices,
                      std::vector<InputEvent>& out) {
  // SDL gives which two meanings: a device index when a controller is added, and an instance id
  // when one is removed. That is why open and close take different kinds of number, which must not
  // be swapped.
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    devices.open(event.cdevice.which, out);
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    devices.close(event.cdevice.which, out);
  } else {
    translate_sdl_event(event, target, out);
  }
}

}  // namespace eng
