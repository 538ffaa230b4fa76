// Input device detection, controller notices and the cursor grab.
#include "input/input_device.hpp"

#include <gtest/gtest.h>

#include "app/game_systems.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "ui/kill_feed_systems.hpp"

namespace quillmere::input {
namespace {

// Covers the choice of the device in use from raw input, and what follows from that choice: the
// stored InputDevice, the pause and banner when a controller comes or goes, and the cursor grab.
// The decisions themselves are plain functions, called directly with tables of cases. The systems
// around them run in small Apps that hold just the resources and messages they need; a test
// changes one, calls update and reads the outcome from another resource. No real window or
// controller takes part.
TEST(DetectedInputDevice, FirstRuleThatApplies) {
  struct Case {
    const char* name;
    float stick;
    bool touch;
    float mouse_motion;
    std::optional<InputDevice> device;
  };
  // Touch outranks a pushed stick. An empty result means that nothing moved far enough to tell, as
  // with a stick at 0.39 or a mouse moved by 5 pixels.
  const Case cases[] = {
      {"stick pushed", 0.5f, false, 0.0f, InputDevice::Gamepad},
      {"stick pushed while touching", 0.5f, true, 0.0f, InputDevice::Touch},
      {"stick within 0.4", 0.39f, false, 0.0f, std::nullopt},
      {"touch alone", 0.0f, true, 0.0f, InputDevice::Touch},
      {"mouse jitter of 5 pixels", 0.0f, false, 5.0f, std::nullopt},
      {"mouse move of 7 pixels", 0.0f, false, 7.0f, InputDevice::KeyboardMouse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Gamepads pads;
    pads.connect({1, "pad", {}, {}}).axes[0] = c.stick;
    eng::Touches touches;
    if (c.touch) touches.process(1, eng::TouchPhase::Began, {10.0f, 10.0f});
    EXPECT_EQ(detected_input_device({}, {}, {c.mouse_motion, 0.0f}, touches, pads), c.device);
  }
  // A held key is enough by itself, with no mouse motion.
  eng::ButtonInput<eng::KeyCode> keys;
  keys.press(eng::KeyCode::KeyA);
  EXPECT_EQ(detected_input_device(keys, {}, {}, {}, {}), InputDevice::KeyboardMouse);
}

struct DeviceChanges {
  int count = 0;
};

// Counts the updates in which the resource was marked changed, which includes its insertion. A
// system that wrote the same value again each frame would show up here.
void count_device_changes(eng::Res<InputDevice> device, eng::ResMut<DeviceChanges> changes) {
  if (device.is_changed()) ++changes->count;
}

TEST(DetectInputDevice, WritesOnlyWhenTheDeviceChanges) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{});
  eng::ButtonInput<eng::KeyCode> keys;
  keys.press(eng::KeyCode::KeyW);
  app.insert_resource(std::move(keys));
  app.insert_resource(eng::ButtonInput<eng::MouseButton>{});
  app.insert_resource(eng::MouseMotion{});
  app.insert_resource(eng::Touches{});
  app.insert_resource(eng::Gamepads{});
  app.insert_resource(InputDevice::KeyboardMouse);
  app.insert_resource(DeviceChanges{});
  // The counter runs after the detector so that a change is counted in the update that makes it.
  app.add_systems(eng::Update, {eng::system<detect_input_device>(),
                                eng::system<count_device_changes>().after<detect_input_device>()});
  app.update();
  app.update();
  app.update();
  // Only the insertion counts: the keyboard in use is the device already set.
  EXPECT_EQ(app.world().resource<DeviceChanges>()->count, 1);
  // KeyW is never released, so this also shows touch winning over a held key. The first update
  // switches the device and the second finds it already set, which adds one to the count and not
  // two.
  app.world().resource_mut_quiet<eng::Touches>()->process(1, eng::TouchPhase::Began, {5.0f, 5.0f});
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<DeviceChanges>()->count, 2);
  EXPECT_EQ(*app.world().resource<InputDevice>(), InputDevice::Touch);
}

// A world for the controller notices, with the app state and the device in use chosen by the test.
struct DeviceWorld {
  eng::App app;
  explicit DeviceWorld(AppState state, InputDevice device) {
    app.add_plugins(eng::MinimalPlugins{});
    app.add_message<eng::GamepadConnection>();
    app.init_state<AppState>(state);
    app.insert_resource(device);
    app.insert_resource(ui::Paused{});
    app.insert_resource(ui::KillFeed{});
    app.insert_resource(ChampionNames{});
    quillmere::app::add_game_messages(app);
    // The kill feed's reader shows the notice the same frame, as in the game.
    app.add_systems(eng::Update, {eng::system<report_controller_disconnect>(),
                                  eng::system<ui::read_match_notices>()});
  }
  // Writes the message and runs one update, so the pause and the banner can be read as soon as
  // this returns.
  void send(eng::GamepadConnection connection) {
    app.world().resource_mut_quiet<eng::Messages<eng::GamepadConnection>>()->write(
        std::move(connection));
    app.update();
  }
  bool paused() { return app.world().resource<ui::Paused>()->value; }
  // Without a banner this gives the text of a default Banner, so a missing notice fails the
  // comparison instead of reading an empty optional.
  std::string banner() {
    return app.world().resource<ui::KillFeed>()->banner.value_or(ui::Banner{}).text;
  }
  glm::vec4 banner_colour() {
    return app.world().resource<ui::KillFeed>()->banner.value_or(ui::Banner{}).colour;
  }
};

// Banners keep sRGB: the notices' linear (0.6, 0.85, 1.0) through the sRGB transfer function.
void expect_notice_colour(glm::vec4 colour) {
  // Worked for red: 1.055 * 0.6^(1 / 2.4) - 0.055 = 0.79774. Blue is 1.0 on both sides of the
  // curve, and alpha does not go through it.
  EXPECT_NEAR(colour.r, 0.79774f, 1e-4f);
  EXPECT_NEAR(colour.g, 0.93092f, 1e-4f);
  EXPECT_NEAR(colour.b, 1.0f, 1e-4f);
  EXPECT_EQ(colour.a, 1.0f);
}

TEST(ReportControllerDisconnect, PausesOnlyWhenThePadInUseGoesDuringAMatch) {
  struct Case {
    const char* name;
    AppState state;
    InputDevice device;
    bool paused;
  };
  // The pause needs both the match and the pad in use; each of the other rows drops one of the
  // two. The banner is expected in all three.
  const Case cases[] = {
      {"pad in use, in a match", AppState::Match, InputDevice::Gamepad, true},
      {"pad in use, in the menu", AppState::Menu, InputDevice::Gamepad, false},
      {"keyboard in use, in a match", AppState::Match, InputDevice::KeyboardMouse, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceWorld w(c.state, c.device);
    w.app.update();
    // The trailing false reports a disconnection; the connection test sends true.
    w.send({{3, "", {}, {}}, false});
    EXPECT_EQ(w.paused(), c.paused);
    EXPECT_EQ(w.banner(), "Controller disconnected");
    // Compared exactly, since the update that shows the banner takes no time off it.
    EXPECT_EQ(w.app.world().resource<ui::KillFeed>()->banner->seconds_left, 2.5f);
    expect_notice_colour(w.banner_colour());
  }
}

// Connecting is enough to select the gamepad: no stick or button is touched, and it works in the
// menu too.
TEST(ReportControllerDisconnect, ConnectionShowsTheNameAndSelectsTheGamepad) {
  DeviceWorld w(AppState::Menu, InputDevice::KeyboardMouse);
  w.app.update();
  w.send({{3, "Pad Pro", 0x045e, std::nullopt}, true});
  EXPECT_EQ(w.banner(), "Controller connected: Pad Pro");
  expect_notice_colour(w.banner_colour());
  EXPECT_EQ(*w.app.world().resource<InputDevice>(), InputDevice::Gamepad);
  // The id is printed in decimal: 0x045e = 4 * 256 + 5 * 16 + 14 = 1118.
  EXPECT_EQ(optional_id_text(0x045e), "Some(1118)");
  EXPECT_EQ(optional_id_text(std::nullopt), "None");
}

// The flags are paused, then bot pilot. Locking needs a match with both false, and each later case
// breaks one condition.
TEST(WantedCursor, LockedOnlyInAnUnpausedMatchWithoutBotPilot) {
  EXPECT_EQ(wanted_cursor(AppState::Match, false, false).grab, eng::CursorGrabMode::Locked);
  EXPECT_FALSE(wanted_cursor(AppState::Match, false, false).visible);
  EXPECT_EQ(wanted_cursor(AppState::Match, true, false).grab, eng::CursorGrabMode::None);
  EXPECT_TRUE(wanted_cursor(AppState::Match, true, false).visible);
  EXPECT_EQ(wanted_cursor(AppState::Match, false, true).grab, eng::CursorGrabMode::None);
  EXPECT_EQ(wanted_cursor(AppState::Menu, false, false).grab, eng::CursorGrabMode::None);
}

TEST(UpdateCursorGrab, PauseOverlayFreesTheCursorAndClosingLocksItAgain) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{});
  app.init_state<AppState>(AppState::Match);
  app.insert_resource(ui::Paused{});
  app.insert_resource(LaunchOptions{});
  // A plain Window resource stands in for a real one; the system's effect is read from its fields.
  app.insert_resource(eng::window_from_settings({}));
  app.add_systems(eng::Update, {eng::system<update_cursor_grab>()});
  app.update();
  EXPECT_EQ(app.world().resource<eng::Window>()->cursor_grab_mode, eng::CursorGrabMode::Locked);
  EXPECT_FALSE(app.world().resource<eng::Window>()->cursor_visible);
  app.world().resource_mut_quiet<ui::Paused>()->value = true;
  app.update();
  EXPECT_EQ(app.world().resource<eng::Window>()->cursor_grab_mode, eng::CursorGrabMode::None);
  EXPECT_TRUE(app.world().resource<eng::Window>()->cursor_visible);
  // The state stays Match throughout, so locking again has to come from the pause flag alone.
  app.world().resource_mut_quiet<ui::Paused>()->value = false;
  app.update();
  EXPECT_EQ(app.world().resource<eng::Window>()->cursor_grab_mode, eng::CursorGrabMode::Locked);
}

}  // namespace
}  // namespace quillmere::input
