// Local input from plain input snapshots: device samples, touch controls, the intent they make,
// and the system's choice of whose intent it writes.
#include "input/player_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "input/camera_boom.hpp"

namespace quillmere::input {
namespace {

// Follows local input from raw device state to the intent a champion acts on. The readers for
// keyboard, gamepad and touch each turn a snapshot into a DeviceInput, and apply_player_input
// combines that with settings, pause and aim targets into a sim::Intent. Most tests call these
// functions directly, through IntentCase and intent_from or through TouchRig, which keeps touch
// state from frame to frame. InputWorld runs the real systems, to show which champion's intent is
// written and when a map tap is used up. Camera and aim geometry are checked alongside, because
// the aim starts from the camera.
struct IntentCase {
  profile::Controls controls;
  InputDevice device = InputDevice::KeyboardMouse;
  bool paused = false;
  std::vector<AssistTarget> targets;
};

// An arena without boxes: rays meet nothing.
arena::Arena empty_arena() { return {}; }

// Runs one frame of 1/60 s for a champion at the origin and returns the changed intent. The
// defaults mean keyboard and mouse, not paused and no targets; pass a starting intent to see what
// is kept from the frame before.
sim::Intent intent_from(DeviceInput input, const IntentCase& c = {}, sim::Intent intent = {}) {
  const arena::Arena arena = empty_arena();
  const IntentInputs inputs{arena, c.controls, c.device,    c.paused, {0.0f, 0.0f, 0.0f},
                            false, c.targets,  1.0f / 60.0f};
  apply_player_input(intent, input, inputs);
  return intent;
}

TEST(ReadKeyboardMouse, DiagonalMoveHasLengthOneAndMouseLooksOnlyWhenGrabbed) {
  eng::ButtonInput<eng::KeyCode> keys;
  keys.press(eng::KeyCode::KeyW);
  keys.press(eng::KeyCode::KeyD);
  keys.press(eng::KeyCode::KeyE);
  const eng::ButtonInput<eng::MouseButton> mouse;
  // With the cursor not grabbed, the same mouse motion must not turn the view.
  const DeviceInput free = read_keyboard_mouse(keys, mouse, {100.0f, 50.0f}, false);
  EXPECT_EQ(free.look, glm::vec2{0.0f});
  EXPECT_TRUE(free.secondary_pressed && free.secondary_held);
  const sim::Intent intent = intent_from(free);
  // W and D together would be sqrt(2) long, so the move is scaled back to 1. In the intent,
  // forward is negative y.
  EXPECT_FLOAT_EQ(glm::length(intent.move), 1.0f);
  EXPECT_FLOAT_EQ(intent.move.x, std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(intent.move.y, -std::sqrt(0.5f));
  const DeviceInput grabbed = read_keyboard_mouse(keys, mouse, {100.0f, 50.0f}, true);
  // 0.0022 per pixel: 100 gives 0.22 and 50 gives 0.11.
  EXPECT_FLOAT_EQ(grabbed.look.x, 0.22f);
  EXPECT_FLOAT_EQ(grabbed.look.y, 0.11f);
}

TEST(ReadGamepad, DeadZonesAndLookCurve) {
  struct Case {
    const char* name;
    glm::vec2 left;
    glm::vec2 right;
    glm::vec2 move;
    glm::vec2 look_rate;
  };
  // The look stick is rescaled past its dead zone of 0.12, bent by the power 1.7 and multiplied by
  // the full rate of 3.6. At 0.5 that is 0.432^1.7, about 0.24, so some 0.86 per second: fine aim
  // near the centre, full speed at the edge.
  const float half = std::pow((0.5f - 0.12f) / 0.88f, 1.7f) * 3.6f;
  // The move stick is rescaled linearly past a dead zone of 0.15: (0.575 - 0.15) / 0.85 = 0.5.
  // Stick up is positive y; move keeps that sign, while look turns it round.
  const Case cases[] = {
      {"inside both dead zones", {0.14f, 0.0f}, {0.0f, 0.11f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
      {"half way out of the move dead zone",
       {0.0f, 0.575f},
       {0.0f, 0.0f},
       {0.0f, 0.5f},
       {0.0f, 0.0f}},
      {"full deflection", {-1.0f, 0.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}, {3.6f, 0.0f}},
      {"look stick at 0.5", {0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {half, 0.0f}},
      {"stick up looks up", {0.0f, 0.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {0.0f, -half}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Gamepad pad;
    pad.axes[0] = c.left.x;
    pad.axes[1] = c.left.y;
    pad.axes[2] = c.right.x;
    pad.axes[3] = c.right.y;
    // The second argument is the frame time. Look is a rate and scales with it; move is a
    // deflection and does not.
    const DeviceInput sample = read_gamepad(pad, 0.5f);
    EXPECT_NEAR(sample.move.x, c.move.x, 1e-5f);
    EXPECT_NEAR(sample.move.y, c.move.y, 1e-5f);
    EXPECT_NEAR(sample.look.x, c.look_rate.x * 0.5f, 1e-5f);
    EXPECT_NEAR(sample.look.y, c.look_rate.y * 0.5f, 1e-5f);
  }
  eng::Gamepad pad;
  // A quarter pull on axis 4 already counts as a dive, and it must not be taken for fire.
  pad.axes[4] = 0.25f;
  pad.buttons.press(eng::GamepadButton::RightShoulder);
  const DeviceInput sample = read_gamepad(pad, 0.5f);
  EXPECT_TRUE(sample.dive);
  EXPECT_FALSE(sample.fire);
  EXPECT_TRUE(sample.secondary_pressed && sample.secondary_held);
}

// Yaw and pitch have to survive the pause unchanged even though the look input is not zero.
TEST(ApplyPlayerInput, PauseZeroesMoveLookAndButtonsButRefreshesTheAim) {
  DeviceInput input;
  input.move = {1.0f, 0.0f};
  input.look = {0.3f, 0.2f};
  input.fire = input.jump = input.ping = true;
  sim::Intent before;
  before.yaw = 0.4f;
  before.pitch = 0.1f;
  IntentCase c;
  c.paused = true;
  const sim::Intent intent = intent_from(input, c, before);
  EXPECT_EQ(intent.yaw, 0.4f);
  EXPECT_EQ(intent.pitch, 0.1f);
  EXPECT_EQ(intent.move, glm::vec2{0.0f});
  EXPECT_FALSE(intent.fire || intent.jump || intent.ping);
  // Exact equality holds because the same function gets the same arguments.
  EXPECT_EQ(intent.aim, aim_point(empty_arena(), {0.0f, 0.0f, 0.0f}, 0.4f, 0.1f));
}

TEST(ApplyPlayerInput, LookSettingsAndPitchLimit) {
  DeviceInput input;
  input.look = {0.1f, -0.2f};
  IntentCase c;
  // Turning right lowers yaw: -(0.1 * 2) = -0.2. A look of -0.2 is upward and would give pitch
  // +0.4; inverting makes it -0.4.
  c.controls.look = 2.0f;
  c.controls.invert_y = true;
  const sim::Intent intent = intent_from(input, c);
  EXPECT_FLOAT_EQ(intent.yaw, -0.2f);
  EXPECT_FLOAT_EQ(intent.pitch, -0.4f);
  // Unclamped, this look would raise the pitch to 5, far past the limit.
  input.look = {0.0f, -5.0f};
  EXPECT_FLOAT_EQ(intent_from(input).pitch, sim::MAX_PITCH);
}

TEST(ApplyPlayerInput, AimAssistOnlyForGamepadAndTouch) {
  const CameraPose pose = camera_boom_pose(empty_arena(), {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
  // A target a little right of the camera's line, 15 m out; its aim point is 1 m above its feet.
  const glm::vec3 target = pose.eye + 15.0f * pose_forward(pose) + glm::vec3{0.3f, -1.0f, 0.0f};
  DeviceInput looking;
  looking.look = {0.01f, 0.0f};
  struct Case {
    const char* name;
    InputDevice device;
    DeviceInput input;
    float yaw;
  };
  // The pull turns at 0.5 per second, so 0.0083 in this frame, and the look of 0.01 is slowed to
  // 0.006. Together that is 0.0143, short of the target's offset of 0.3 / 15 = 0.02, so the aim
  // does not reach it in one frame. Without look input there is no pull.
  const float pull = -0.5f / 60.0f;
  const Case cases[] = {
      {"keyboard and mouse: untouched", InputDevice::KeyboardMouse, looking, -0.01f},
      {"gamepad: slowed and pulled", InputDevice::Gamepad, looking, pull - 0.006f},
      {"touch: slowed and pulled", InputDevice::Touch, looking, pull - 0.006f},
      {"gamepad idle: no pull", InputDevice::Gamepad, DeviceInput{}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntentCase ic;
    ic.device = c.device;
    ic.targets = {{target}};
    EXPECT_NEAR(intent_from(c.input, ic).yaw, c.yaw, 2e-4f);
  }
}

// The 90 m are measured from the camera's eye, not from the champion.
TEST(AimPoint, NinetyMetresAheadWithoutBoxes) {
  const CameraPose pose = camera_boom_pose(empty_arena(), {1.0f, 2.0f, 3.0f}, 0.3f, -0.2f);
  const glm::vec3 aim = aim_point(empty_arena(), {1.0f, 2.0f, 3.0f}, 0.3f, -0.2f);
  EXPECT_NEAR(glm::distance(aim, pose.eye), 90.0f, 1e-3f);
}

TEST(CameraBoomPose, BoomOverTheRightShoulderShortensBeforeABox) {
  const CameraPose open = camera_boom_pose(empty_arena(), {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
  EXPECT_NEAR(open.eye.x, 0.75f, 1e-5f);
  EXPECT_NEAR(open.eye.y, 1.656f + 0.35f, 1e-5f);
  EXPECT_NEAR(open.eye.z, 4.4f, 1e-5f);
  arena::Arena walled;
  walled.boxes.push_back(
      {{-500, 0, 300}, {500, 400, 400}, glm::vec3{0.5f}, arena::BoxKind::Block, true, true});
  const CameraPose near = camera_boom_pose(walled, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
  // Boxes are in centimetres and poses in metres, so the wall's face is at z = 3. The boom also
  // rises 0.35 over its 4.4 back, making it sqrt(4.4^2 + 0.35^2) = 4.4139 long; it meets the wall
  // at 3.0095 and stops 0.25 short.
  const float hit = 3.0f * 4.4139f / 4.4f;
  EXPECT_NEAR(glm::distance(near.eye, glm::vec3{0.75f, 1.656f, 0.0f}), hit - 0.25f, 1e-3f);
}

// The result is the button's row in the table. Positions count from the right and bottom edges,
// except row 6, which hangs from the top. The second point is 48 below its button's centre and
// still hits.
TEST(TouchButtonAt, HitsByRowOrderAndAnchor) {
  const float w = 1280.0f;
  const float h = 720.0f;
  EXPECT_EQ(touch_button_at(w, h, {w - 150.0f, h - 205.0f}), 0);
  EXPECT_EQ(touch_button_at(w, h, {w - 125.0f, h - 80.0f + 48.0f}), 2);
  EXPECT_EQ(touch_button_at(w, h, {w - 275.0f, h - 105.0f}), 1);
  EXPECT_EQ(touch_button_at(w, h, {w - 280.0f, 46.0f}), 6);
  EXPECT_EQ(touch_button_at(w, h, {100.0f, 100.0f}), NO_TOUCH_BUTTON);
}

struct TouchRig {
  TouchControls controls;
  minimap::MapView map;
  eng::Touches touches;
  TouchScreen screen{{1280.0f, 720.0f}, 1.0f};

  // The just-began marks are cleared after the read. Cleared before it, a new touch would go
  // unseen; left standing, it would begin again in the next frame.
  DeviceInput frame() {
    const DeviceInput sample = read_touches(controls, map, touches, screen);
    touches.clear_just();
    return sample;
  }
};

TEST(ReadTouches, StickAnchorFollowsTheFingerAndSecondLeftTouchLooks) {
  TouchRig rig;
  rig.touches.process(1, eng::TouchPhase::Began, {200.0f, 500.0f});
  rig.frame();
  ASSERT_TRUE(rig.controls.stick);
  EXPECT_TRUE(rig.controls.shown);
  rig.touches.process(1, eng::TouchPhase::Moved, {350.0f, 500.0f});
  rig.touches.process(2, eng::TouchPhase::Began, {300.0f, 300.0f});
  const DeviceInput sample = rig.frame();
  // The finger went 150 to the right, but the anchor trails it by at most 90: 350 - 90 = 260. The
  // stick is then at full deflection.
  EXPECT_EQ(rig.controls.stick->anchor, (glm::vec2{260.0f, 500.0f}));
  EXPECT_FLOAT_EQ(sample.move.x, 1.0f);
  EXPECT_EQ(rig.controls.hold_touches, std::vector<std::uint64_t>{2});
  rig.touches.process(2, eng::TouchPhase::Moved, {310.0f, 300.0f});
  // 10 pixels at 0.006 each.
  EXPECT_FLOAT_EQ(rig.frame().look.x, 0.06f);
  rig.touches.process(1, eng::TouchPhase::Ended, {350.0f, 500.0f});
  rig.frame();
  EXPECT_FALSE(rig.controls.stick);
}

TEST(ReadTouches, PauseTapOnceAndMapTaps) {
  TouchRig rig;
  rig.touches.process(7, eng::TouchPhase::Began, {1280.0f - 280.0f, 46.0f});
  rig.frame();
  EXPECT_TRUE(rig.controls.pause_tap);
  EXPECT_TRUE(rig.controls.held[6]);
  // The test plays the part of whatever consumes the tap. The finger is still down, so the button
  // stays held, but no second tap may come of it.
  rig.controls.pause_tap = false;
  rig.frame();
  EXPECT_FALSE(rig.controls.pause_tap);
  EXPECT_TRUE(rig.controls.held[6]);

  TouchRig map;
  map.touches.process(3, eng::TouchPhase::Began, {1280.0f - 100.0f, 80.0f});
  map.frame();
  EXPECT_TRUE(map.controls.map_tap);
  TouchRig open;
  // With the big map open, a touch at the point where the stick would otherwise begin counts as a
  // map tap instead.
  open.map.map_open = true;
  open.touches.process(4, eng::TouchPhase::Began, {200.0f, 500.0f});
  open.frame();
  EXPECT_TRUE(open.controls.map_tap);
  EXPECT_FALSE(open.controls.stick);
}

// The system in the smallest world that holds what it reads.
struct InputWorld {
  eng::App app;
  explicit InputWorld(LaunchOptions options) {
    app.add_plugins(eng::MinimalPlugins{});
    // A fixed step keeps the result independent of how fast the test runs.
    app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    app.insert_resource(arena::Arena{});
    app.insert_resource(ui::Paused{});
    eng::ButtonInput<eng::KeyCode> keys;
    // W stays down, so an intent that gets written shows a move of -1 in y and an untouched one
    // stays at 0.
    keys.press(eng::KeyCode::KeyW);
    app.insert_resource(std::move(keys));
    app.insert_resource(eng::ButtonInput<eng::MouseButton>{});
    app.insert_resource(eng::MouseMotion{});
    app.insert_resource(eng::Touches{});
    app.insert_resource(eng::Gamepads{});
    app.insert_resource(eng::window_from_settings({}));
    app.insert_resource(eng::UiScale{});
    app.insert_resource(InputDevice::KeyboardMouse);
    app.insert_resource(profile::Profile{});
    app.insert_resource(std::move(options));
    app.insert_resource(TouchControls{});
    app.insert_resource(minimap::MapView{});
    app.add_systems(eng::Update, {eng::system<read_player_input>(), eng::system<toggle_big_map>()});
  }
};

// Two champions stand in the world, so writing to the wrong one would show. The BotDriven
// component on the local champion makes the system leave its intent alone.
TEST(ReadPlayerInput, WritesTheLocalIntentUnlessABotDrivesIt) {
  for (const bool driven : {false, true}) {
    SCOPED_TRACE(driven ? "bot driven" : "player");
    InputWorld w(LaunchOptions{});
    sim::Champion bot;
    bot.controller = Controller::bot();
    const eng::Entity other = w.app.world().spawn(bot, sim::Intent{});
    sim::Champion local;
    local.controller = Controller::local();
    const eng::Entity mine = w.app.world().spawn(local, sim::Intent{});
    if (driven) w.app.world().insert(mine, bots::BotDriven{});
    w.app.update();
    EXPECT_EQ(w.app.world().get<sim::Intent>(other)->move, glm::vec2{0.0f});
    EXPECT_EQ(w.app.world().get<sim::Intent>(mine)->move.y, driven ? 0.0f : -1.0f);
  }
}

// With a local champion the tap is used up, and the second update must not toggle the map back.
// Without one the tap stays set and the map stays closed.
TEST(ToggleBigMap, ATapTogglesTheBigMapOnceWhileALocalChampionExists) {
  for (const bool has_local : {false, true}) {
    SCOPED_TRACE(has_local ? "local champion" : "watched from outside");
    InputWorld w(LaunchOptions{});
    sim::Champion champion;
    champion.controller = has_local ? Controller::local() : Controller::bot();
    w.app.world().spawn(champion, sim::Intent{});
    w.app.world().resource_mut<TouchControls>()->map_tap = true;
    w.app.update();
    EXPECT_EQ(w.app.world().resource<minimap::MapView>()->map_open, has_local);
    EXPECT_EQ(w.app.world().resource<TouchControls>()->map_tap, !has_local);
    w.app.update();
    EXPECT_EQ(w.app.world().resource<minimap::MapView>()->map_open, has_local);
  }
}

}  // namespace
}  // namespace quillmere::input
