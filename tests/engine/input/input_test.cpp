// Input: SDL translation tables, button state over frames, touches, gamepad axes and
// connections, and a virtual SDL gamepad end to end.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/input_plugin.hpp"
#include "eng/input/mouse.hpp"
#include "eng/input/sdl_input.hpp"

namespace {

struct InputApp {
  InputApp() { app.add_plugin(eng::InputPlugin{}); }

  // Translates the events as the window's pump does and runs one frame.
  void frame(const std::vector<SDL_Event>& events = {}) {
    auto& pending = app.world().resource_mut<eng::PendingInput>()->events;
    for (const SDL_Event& e : events) eng::translate_sdl_event(e, target, pending);
    app.update();
  }
  template <class T>
  const T& get() {
    return *app.world().resource<T>();
  }

  eng::App app;
  eng::InputTarget target{{800.0f, 600.0f}, 1.0f};
};

SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event motion(int dx, int dy, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  e.motion.x = 100;
  e.motion.y = 50;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(KeyTranslation, ScancodesMapToPhysicalKeys) {
  struct Case {
    SDL_Scancode scancode;
    std::optional<eng::KeyCode> key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, eng::KeyCode::KeyA},
      {SDL_SCANCODE_W, eng::KeyCode::KeyW},
      {SDL_SCANCODE_Z, eng::KeyCode::KeyZ},
      {SDL_SCANCODE_1, eng::KeyCode::Digit1},
      {SDL_SCANCODE_9, eng::KeyCode::Digit9},
      {SDL_SCANCODE_0, eng::KeyCode::Digit0},
      {SDL_SCANCODE_F1, eng::KeyCode::F1},
      {SDL_SCANCODE_F12, eng::KeyCode::F12},
      {SDL_SCANCODE_UP, eng::KeyCode::ArrowUp},
      {SDL_SCANCODE_LSHIFT, eng::KeyCode::ShiftLeft},
      {SDL_SCANCODE_RETURN, eng::KeyCode::Enter},
      {SDL_SCANCODE_ESCAPE, eng::KeyCode::Escape},
      {SDL_SCANCODE_TAB, eng::KeyCode::Tab},
      {SDL_SCANCODE_KP_ENTER, eng::KeyCode::NumpadEnter},
      {SDL_SCANCODE_UNKNOWN, std::nullopt},
      {SDL_SCANCODE_F13, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::key_code_from_scancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(ButtonInput, PressedJustPressedAndJustReleasedOverFrames) {
  InputApp in;
  const auto& keys = in.get<eng::ButtonInput<eng::KeyCode>>();
  const auto w = eng::KeyCode::KeyW;

  in.frame({key(SDL_SCANCODE_W, true)});
  EXPECT_TRUE(keys.pressed(w));
  EXPECT_TRUE(keys.just_pressed(w));

  in.frame({key(SDL_SCANCODE_W, true, /*repeat=*/true)});  // key repeat is no new press
  EXPECT_TRUE(keys.pressed(w));
  EXPECT_FALSE(keys.just_pressed(w));

  in.frame({key(SDL_SCANCODE_W, false)});
  EXPECT_FALSE(keys.pressed(w));
  EXPECT_TRUE(keys.just_released(w));

  in.frame();
  EXPECT_FALSE(keys.just_released(w));

  // A tap inside one frame is seen as both pressed and released this frame.
  in.frame({key(SDL_SCANCODE_E, true), key(SDL_SCANCODE_E, false)});
  EXPECT_TRUE(keys.just_pressed(eng::KeyCode::KeyE));
  EXPECT_TRUE(keys.just_released(eng::KeyCode::KeyE));
  EXPECT_FALSE(keys.pressed(eng::KeyCode::KeyE));
}

TEST(MouseInput, MotionSumsPerFrameAndTouchMouseIsDropped) {
  InputApp in;
  SDL_Event left{};
  left.type = SDL_MOUSEBUTTONDOWN;
  left.button.button = SDL_BUTTON_LEFT;
  SDL_Event synthesized = left;
  synthesized.button.which = SDL_TOUCH_MOUSEID;
  synthesized.button.button = SDL_BUTTON_RIGHT;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1.0f;

  in.frame(
      {motion(3, 4), motion(-1, 2), motion(50, 50, SDL_TOUCH_MOUSEID), left, synthesized, wheel});
  EXPECT_EQ(in.get<eng::MouseMotion>().delta, glm::vec2(2.0f, 6.0f));
  EXPECT_EQ(in.get<eng::MouseWheel>().delta, glm::vec2(0.0f, 1.0f));
  EXPECT_EQ(in.get<eng::CursorPosition>().position, glm::vec2(100.0f, 50.0f));
  const auto& buttons = in.get<eng::ButtonInput<eng::MouseButton>>();
  EXPECT_TRUE(buttons.just_pressed(eng::MouseButton::Left));
  EXPECT_FALSE(buttons.pressed(eng::MouseButton::Right));

  in.frame();
  EXPECT_EQ(in.get<eng::MouseMotion>().delta, glm::vec2(0.0f));
  EXPECT_EQ(in.get<eng::MouseWheel>().delta, glm::vec2(0.0f));
  EXPECT_TRUE(buttons.pressed(eng::MouseButton::Left));
}

TEST(TouchInput, PhasesAndPositionsInLogicalPixels) {
  InputApp in;
  const auto& touches = in.get<eng::Touches>();

  in.frame({finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f)});
  ASSERT_EQ(touches.iter_just_pressed().size(), 2u);
  ASSERT_NE(touches.get_pressed(7), nullptr);
  EXPECT_EQ(touches.get_pressed(7)->position, glm::vec2(200.0f, 300.0f));

  in.frame({finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), finger(SDL_FINGERUP, 8, 0.5f, 0.5f),
            finger(SDL_FINGERMOTION, 99, 0.1f, 0.1f)});  // unknown id: ignored
  EXPECT_TRUE(touches.iter_just_pressed().empty());
  EXPECT_EQ(touches.get_pressed(7)->delta(), glm::vec2(200.0f, 0.0f));
  EXPECT_EQ(touches.get_pressed(7)->start_position, glm::vec2(200.0f, 300.0f));
  ASSERT_EQ(touches.iter_just_released().size(), 1u);
  EXPECT_EQ(touches.iter_just_released()[0].id, 8u);
  EXPECT_EQ(touches.iter().size(), 1u);

  in.frame();
  EXPECT_EQ(touches.get_pressed(7)->delta(), glm::vec2(0.0f));
  EXPECT_TRUE(touches.iter_just_released().empty());

  // Cancelled touches (the platform took them) are told apart from lifted ones.
  auto& pending = in.app.world().resource_mut<eng::PendingInput>()->events;
  pending.emplace_back(eng::TouchInput{7, eng::TouchPhase::Cancelled, {1.0f, 1.0f}, 0.0f});
  in.frame();
  EXPECT_EQ(touches.iter_just_cancelled().size(), 1u);
  EXPECT_TRUE(touches.iter_just_released().empty());
  EXPECT_TRUE(touches.iter().empty());
}

TEST(GamepadAxes, DeadZoneAndRange) {
  struct Case {
    float raw;
    float dead_zone;
    float expected;
  };
  const Case cases[] = {
      {0.0f, 0.05f, 0.0f},   {0.049f, 0.05f, 0.0f}, {-0.049f, 0.05f, 0.0f},
      {0.05f, 0.05f, 0.05f}, {0.5f, 0.05f, 0.5f},   {-0.7f, 0.05f, -0.7f},
      {1.5f, 0.05f, 1.0f},   {-3.0f, 0.05f, -1.0f}, {NAN, 0.05f, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(eng::apply_dead_zone(c.raw, c.dead_zone), c.expected) << c.raw;

  // SDL's y grows downwards; ours grows upwards. Full range reaches exactly -1 and 1.
  EXPECT_FLOAT_EQ(eng::gamepad_axis_value(eng::GamepadAxis::LeftStickY, -32768), 1.0f);
  EXPECT_FLOAT_EQ(eng::gamepad_axis_value(eng::GamepadAxis::LeftStickX, -32768), -1.0f);
  EXPECT_FLOAT_EQ(eng::gamepad_axis_value(eng::GamepadAxis::RightTrigger, 32767), 1.0f);
}

TEST(Gamepads, ConnectionsButtonsAndTriggers) {
  InputApp in;
  auto push = [&](eng::InputEvent e) {
    in.app.world().resource_mut<eng::PendingInput>()->events.push_back(e);
  };
  eng::GamepadInfo info{4, "Pad", 0x045e, std::nullopt};
  push(eng::GamepadButtonInput{4, eng::GamepadButton::South, true});  // before connect: ignored
  push(eng::GamepadConnection{info, true});
  push(eng::GamepadConnection{info, true});  // repeated: one message
  push(eng::GamepadButtonInput{4, eng::GamepadButton::East, true});
  push(eng::GamepadAxisInput{4, eng::GamepadAxis::RightTrigger, 0.8f});
  push(eng::GamepadAxisInput{4, eng::GamepadAxis::LeftStickX, 0.02f});
  in.frame();

  const auto& pads = in.get<eng::Gamepads>();
  ASSERT_EQ(pads.iter().size(), 1u);
  const eng::Gamepad& pad = pads.iter()[0];
  EXPECT_EQ(pad.info.vendor_id, 0x045e);
  EXPECT_FALSE(pad.info.product_id.has_value());
  EXPECT_FALSE(pad.pressed(eng::GamepadButton::South));
  EXPECT_TRUE(pad.just_pressed(eng::GamepadButton::East));
  EXPECT_TRUE(pad.pressed(eng::GamepadButton::RightTrigger));
  EXPECT_FLOAT_EQ(pad.axis(eng::GamepadAxis::RightTrigger), 0.8f);
  EXPECT_EQ(pad.left_stick(), glm::vec2(0.0f));
  EXPECT_FLOAT_EQ(pad.axis(eng::GamepadAxis::RightStickY), 0.0f);  // never reported reads 0

  push(eng::GamepadConnection{eng::GamepadInfo{4, "", {}, {}}, false});
  push(eng::GamepadConnection{eng::GamepadInfo{9, "", {}, {}}, false});  // unknown: no message
  in.frame();
  EXPECT_TRUE(pads.is_empty());
  const auto& messages = in.get<eng::Messages<eng::GamepadConnection>>();
  std::vector<bool> seen;
  messages.for_each_from(0, [&](const eng::GamepadConnection& c) { seen.push_back(c.connected); });
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(VirtualGamepad, ConnectsAndItsButtonShowsUp) {
  eng::GamepadDevices devices;
  ASSERT_TRUE(devices.available()) << SDL_GetError();
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  InputApp in;
  auto pump = [&] {
    SDL_GameControllerUpdate();
    SDL_Event e;
    auto& pending = in.app.world().resource_mut<eng::PendingInput>()->events;
    while (SDL_PollEvent(&e) != 0) eng::pump_input_event(e, in.target, devices, pending);
    in.app.update();
  };
  pump();
  const auto& pads = in.get<eng::Gamepads>();
  ASSERT_EQ(pads.iter().size(), 1u);
  const std::int32_t id = pads.iter()[0].id();
  EXPECT_FALSE(pads.iter()[0].info.name.empty());

  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(joystick, nullptr);
  ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED), 0);
  pump();
  EXPECT_TRUE(pads.get(id)->just_pressed(eng::GamepadButton::South));

  SDL_JoystickDetachVirtual(index);
  pump();
  EXPECT_TRUE(pads.is_empty());
}

}  // namespace
