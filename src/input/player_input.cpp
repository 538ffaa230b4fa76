// Device samples, their merge, and the intent they make.
#include "input/player_input.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "arena/arena_queries.hpp"
#include "input/camera_boom.hpp"

namespace quillmere::input {
namespace {

// Radians per unit of mouse motion, before the player's sensitivity: 100 units turn the view by
// 0.22, about 12.6 degrees.
constexpr float MOUSE_LOOK = 0.0022f;
constexpr float TOUCH_LOOK = 0.006f;
// In user-interface units, unlike STICK_AREA, which is a share of the screen width.
constexpr float STICK_RADIUS = 90.0f;
constexpr float STICK_DEAD_ZONE = 0.08f;
constexpr float STICK_AREA = 0.45f;
constexpr float MOVE_DEAD_ZONE = 0.15f;
constexpr float LOOK_DEAD_ZONE = 0.12f;
constexpr float LOOK_EXPONENT = 1.7f;
constexpr float LOOK_RATE = 3.6f;
constexpr float TRIGGER_PRESSED = 0.2f;
constexpr float ASSIST_SLOWDOWN = 0.6f;
// Radians per second, turned into a limit per frame with dt.
constexpr float ASSIST_PULL_RATE = 0.5f;
// The minimap, in user-interface units from the top-right corner.
constexpr float MAP_RIGHT = 18.0f;
constexpr float MAP_WIDTH = 216.0f;
constexpr float MAP_TOP = 16.0f;
constexpr float MAP_HEIGHT = 144.0f;

// Scaled to min((len - dead) / (1 - dead), 1) along its own direction, 0 inside the dead zone.
glm::vec2 dead_zoned(glm::vec2 v, float dead_zone) {
  const float len = glm::length(v);
  // Also catches a zero length and NaN before the division below.
  if (!(len > dead_zone)) return glm::vec2{0.0f};
  // Rescaling makes the value start from 0 at the rim of the dead zone instead of jumping: a
  // length of 0.575 with a dead zone of 0.15 gives 0.425 / 0.85 = 0.5.
  return v / len * std::min((len - dead_zone) / (1.0f - dead_zone), 1.0f);
}

bool is_look_button(TouchAction action) {
  return action == TouchAction::Fire || action == TouchAction::Jump || action == TouchAction::Dive;
}

// Decides once, as the finger lands, what it will do until it lifts: a button first, then the map,
// then the stick, and otherwise turning the view. read_touches follows that choice by touch id,
// wherever the finger moves.
void begin_touch(TouchControls& controls, const minimap::MapView& map_view, const eng::Touch& touch,
                 TouchScreen screen) {
  controls.shown = true;
  const float s = screen.ui_scale;
  const glm::vec2 ui = touch.position / s;
  const std::optional<std::size_t> row =
      touch_button_row_at(screen.size.x / s, screen.size.y / s, ui);
  if (row) {
    // A drag from a held button turns the view.
    if (is_look_button(TOUCH_BUTTONS[*row].action)) controls.hold_touches.push_back(touch.id);
    return;
  }
  const float right = screen.size.x / s;
  // On a screen 1920 units wide the map covers x from 1686 to 1902 and y from 16 to 160.
  const bool on_map = ui.x >= right - MAP_RIGHT - MAP_WIDTH && ui.x <= right - MAP_RIGHT &&
                      ui.y >= MAP_TOP && ui.y <= MAP_TOP + MAP_HEIGHT;
  if (map_view.map_open || on_map) {
    controls.map_tap = true;
  } else if (touch.position.x < STICK_AREA * screen.size.x && !controls.stick) {
    // Only one finger can own the stick; a second one on the left side turns the view instead.
    controls.stick = TouchStick{touch.id, touch.position};
  } else {
    controls.hold_touches.push_back(touch.id);
  }
}

glm::vec2 stick_value(TouchStick& stick, glm::vec2 finger, float s) {
  glm::vec2 d = (finger - stick.anchor) / s;
  const float len = glm::length(d);
  if (len > STICK_RADIUS) {
    // The anchor follows the finger so a long drag still reads full deflection.
    d = d / len * STICK_RADIUS;
    // With the anchor at 100 and the finger at 300, at scale 1, the anchor moves to 210, just 90
    // behind the finger. Reversing then takes effect at once, without first dragging back over the
    // excess.
    stick.anchor = finger - d * s;
  }
  // Screen y grows downwards, while a forward move is positive.
  const glm::vec2 q = glm::vec2{d.x, -d.y} / STICK_RADIUS;
  const float r = glm::length(q);
  if (!(r > STICK_DEAD_ZONE)) return glm::vec2{0.0f};
  return q / r * std::min((r - STICK_DEAD_ZONE) / (1.0f - STICK_DEAD_ZONE), 1.0f);
}

// Handles only actions that fire once per tap. Fire, Jump and Dive fall to the default because
// read_touches takes them from the held rows.
void press_touch_button(DeviceInput& sample, TouchControls& controls, TouchAction action) {
  switch (action) {
    case TouchAction::Secondary:
      sample.secondary_pressed = true;
      break;
    case TouchAction::Special:
      sample.special_pressed = true;
      break;
    case TouchAction::Ping:
      sample.ping = true;
      break;
    case TouchAction::Pause:
      controls.pause_tap = true;
      break;
    default:
      break;
  }
}

// Gives up both roles a finger can have, and does nothing for one that had neither.
void end_touch(TouchControls& controls, std::uint64_t id) {
  std::erase(controls.hold_touches, id);
  if (controls.stick && controls.stick->touch == id) controls.stick.reset();
}

// The empty sample still goes through apply_player_input, so a pause overwrites the last move and
// fire instead of letting them run on.
DeviceInput zeroed_when_paused(DeviceInput merged, bool paused) {
  if (!paused) return merged;
  return DeviceInput{};
}

// The smallest correction any target offers, the first on a tie.
std::optional<arena::AimCorrection> best_assist(const sim::Intent& intent, const IntentInputs& in) {
  // Uses the view as it was before this frame's look is applied.
  const CameraPose pose = camera_boom_pose(in.arena, in.position, intent.yaw, intent.pitch);
  std::optional<arena::AimCorrection> best;
  float best_length = 0.0f;
  for (const AssistTarget& target : in.targets) {
    const auto c =
        arena::aim_assist_candidate(pose.eye, intent.yaw, intent.pitch, in.arena, target.position);
    if (!c) continue;
    const float length = std::hypot(c->yaw, c->pitch);
    if (!best || length < best_length) {
      best = c;
      best_length = length;
    }
  }
  return best;
}

}  // namespace

// Rows are tried in order, so the lower row wins where buttons overlap. b.x counts from the right
// edge and b.y from the top or bottom: at 800 by 450, a bottom button with x 60 and y 70 is
// centred on (740, 380).
std::optional<std::size_t> touch_button_row_at(float width, float height, glm::vec2 point) {
  for (std::size_t row = 0; row < TOUCH_BUTTONS.size(); ++row) {
    const TouchButton& b = TOUCH_BUTTONS[row];
    const glm::vec2 centre{width - b.x, b.top ? b.y : height - b.y};
    if (glm::distance(point, centre) <= b.radius) return row;
  }
  return std::nullopt;
}

std::uint8_t touch_button_at(float width, float height, glm::vec2 point) {
  const std::optional<std::size_t> row = touch_button_row_at(width, height, point);
  return row ? static_cast<std::uint8_t>(TOUCH_BUTTONS[*row].action) : NO_TOUCH_BUTTON;
}

DeviceInput read_gamepad(const eng::Gamepad& pad, float dt) {
  DeviceInput sample;
  sample.move = dead_zoned(pad.left_stick(), MOVE_DEAD_ZONE);
  // The exponent softens small deflections while full deflection keeps the whole rate: half
  // deflection gives 0.5^1.7 = 0.31, or about 1.1 radians per second. The y sign flips because
  // stick up is positive while look.y is positive downwards, as with the mouse.
  const glm::vec2 v = dead_zoned(pad.right_stick(), LOOK_DEAD_ZONE);
  const float m = glm::length(v);
  if (m != 0.0f)
    sample.look = (v / m) * std::pow(m, LOOK_EXPONENT) * glm::vec2{LOOK_RATE, -LOOK_RATE} * dt;
  using B = eng::GamepadButton;
  sample.jump = pad.pressed(B::South);
  // Accepts the trigger either as a button or as an axis past its threshold.
  sample.dive =
      pad.pressed(B::LeftTrigger) || pad.axis(eng::GamepadAxis::LeftTrigger) > TRIGGER_PRESSED;
  sample.fire =
      pad.pressed(B::RightTrigger) || pad.axis(eng::GamepadAxis::RightTrigger) > TRIGGER_PRESSED;
  sample.secondary_pressed = pad.just_pressed(B::RightShoulder);
  sample.secondary_held = pad.pressed(B::RightShoulder);
  sample.special_pressed = pad.just_pressed(B::LeftShoulder);
  sample.ping = pad.just_pressed(B::DPadUp);
  sample.map_held = pad.pressed(B::Select);
  return sample;
}

DeviceInput read_keyboard_mouse(const eng::ButtonInput<eng::KeyCode>& keys,
                                const eng::ButtonInput<eng::MouseButton>& mouse, glm::vec2 motion,
                                bool cursor_grabbed) {
  using K = eng::KeyCode;
  using M = eng::MouseButton;
  const auto held = [&](K key) { return keys.pressed(key) ? 1.0f : 0.0f; };
  DeviceInput sample;
  // Opposite keys cancel out. Two neighbouring keys give a length of 1.41, which
  // apply_player_input cuts back to 1.
  sample.move = {held(K::KeyD) - held(K::KeyA), held(K::KeyW) - held(K::KeyS)};
  // A free cursor belongs to menus (or a watching player), not to the view.
  if (cursor_grabbed) sample.look = motion * MOUSE_LOOK;
  sample.jump = keys.pressed(K::Space);
  sample.dive = keys.pressed(K::ShiftLeft) || mouse.pressed(M::Right);
  sample.fire = mouse.pressed(M::Left);
  sample.secondary_pressed = keys.just_pressed(K::KeyE);
  sample.secondary_held = keys.pressed(K::KeyE);
  sample.special_pressed = keys.just_pressed(K::KeyQ);
  sample.ping = keys.just_pressed(K::KeyF) || mouse.just_pressed(M::Middle);
  sample.map_held = keys.pressed(K::Tab);
  return sample;
}

// New touches are assigned first, then all current ones are sampled, and ended ones are released
// last. The held rows and the stick view are rebuilt on each call, while the stick and the hold
// list carry over between calls.
DeviceInput read_touches(TouchControls& controls, const minimap::MapView& map_view,
                         const eng::Touches& touches, TouchScreen screen) {
  const float s = screen.ui_scale;
  controls.held.fill(false);
  controls.stick_view.reset();
  for (const eng::Touch& touch : touches.iter_just_pressed())
    begin_touch(controls, map_view, touch, screen);

  DeviceInput sample;
  for (const eng::Touch& touch : touches.iter()) {
    const std::optional<std::size_t> row =
        touch_button_row_at(screen.size.x / s, screen.size.y / s, touch.position / s);
    if (row) {
      // Follows the finger's present position, so sliding onto a button holds it, but a tap action
      // needs the touch to begin on it.
      controls.held[*row] = true;
      if (touches.just_pressed(touch.id))
        press_touch_button(sample, controls, TOUCH_BUTTONS[*row].action);
    }
    if (controls.stick && controls.stick->touch == touch.id) {
      sample.move = stick_value(*controls.stick, touch.position, s);
      controls.stick_view = std::pair{controls.stick->anchor / s, touch.position / s};
    }
    const auto& holds = controls.hold_touches;
    if (std::find(holds.begin(), holds.end(), touch.id) != holds.end())
      sample.look += touch.delta() * TOUCH_LOOK;
  }
  // Cancelled touches are ended like released ones; otherwise a finger that is gone would keep the
  // stick claimed.
  for (const eng::Touch& touch : touches.iter_just_released()) end_touch(controls, touch.id);
  for (const eng::Touch& touch : touches.iter_just_cancelled()) end_touch(controls, touch.id);

  // These indices depend on the first four rows of TOUCH_BUTTONS being fire, jump, dive and
  // secondary, in that order.
  sample.fire = controls.held[0];
  sample.jump = controls.held[1];
  sample.dive = controls.held[2];
  sample.secondary_held = controls.held[3];
  return sample;
}

// Adds the axes and combines the buttons with or, so no device shuts out another. The summed move
// may exceed length 1 and is limited later. A new field of DeviceInput has to be merged here too,
// or it is lost.
DeviceInput merge_inputs(const DeviceInput& a, const DeviceInput& b) {
  DeviceInput m;
  m.move = a.move + b.move;
  m.look = a.look + b.look;
  m.jump = a.jump || b.jump;
  m.dive = a.dive || b.dive;
  m.fire = a.fire || b.fire;
  m.secondary_pressed = a.secondary_pressed || b.secondary_pressed;
  m.secondary_held = a.secondary_held || b.secondary_held;
  m.special_pressed = a.special_pressed || b.special_pressed;
  m.ping = a.ping || b.ping;
  m.map_held = a.map_held || b.map_held;
  return m;
}

// Traces from the camera's eye, not from the champion, so the point lies where the middle of the
// view looks. Only the arena's boxes stop the ray; with none in the way it ends at AIM_RAY_LENGTH.
glm::vec3 aim_point(const arena::Arena& arena, glm::vec3 position, float yaw, float pitch) {
  const CameraPose pose = camera_boom_pose(arena, position, yaw, pitch);
  const glm::vec3 forward = pose_forward(pose);
  float t = AIM_RAY_LENGTH;
  for (const arena::ArenaBox& box : arena.boxes) {
    const auto hit =
        arena::ray_box_slab(pose.eye, forward, arena::box_min_m(box), arena::box_max_m(box));
    if (hit && hit->t < t) t = hit->t;
  }
  return pose.eye + forward * t;
}

// Turns the view first, then rotates the move into the new view, and finds the aim point last. The
// later steps read the updated yaw and pitch, so this order must stay.
void apply_player_input(sim::Intent& intent, DeviceInput merged, const IntentInputs& in) {
  const DeviceInput d = zeroed_when_paused(merged, in.paused);
  glm::vec2 look = d.look * in.controls.look;
  if (in.controls.invert_y) look.y = -look.y;
  glm::vec2 pull{0.0f};
  if (in.controls.aim_assist && in.device != InputDevice::KeyboardMouse && !in.paused &&
      !in.knocked_out) {
    if (const auto best = best_assist(intent, in)) {
      look *= ASSIST_SLOWDOWN;
      // The pull needs some input from the player, so the view does not drift towards a target by
      // itself.
      const bool acting = d.fire || d.move != glm::vec2{0.0f} || look != glm::vec2{0.0f};
      if (acting) {
        pull = {best->yaw, best->pitch};
        const float limit = ASSIST_PULL_RATE * in.dt;
        const float length = glm::length(pull);
        // At 60 frames per second the limit is 0.0083 radians, so a correction of 0.02 shrinks to
        // that length and keeps its direction.
        if (length > limit) pull *= limit / length;
      }
    }
  }
  // Yaw grows to the left, so a look to the right is subtracted. The pull is already a change in
  // yaw and is added.
  intent.yaw += pull.x - look.x;
  intent.pitch = std::clamp(intent.pitch + pull.y - look.y, -sim::MAX_PITCH, sim::MAX_PITCH);

  glm::vec2 m = d.move;
  if (const float len = glm::length(m); len > 1.0f) m /= len;
  const float c = std::cos(intent.yaw);
  const float s = std::sin(intent.yaw);
  // Gives world x and z. Pushing forward, m = (0, 1), yields (0, -1) at yaw 0, which is -z, and
  // (-1, 0) at a quarter turn to the left.
  glm::vec2 world{c * m.x - s * m.y, -s * m.x - c * m.y};
  // A rotation keeps the length, so this only trims rounding just above 1.
  if (const float len = glm::length(world); len > 1.0f) world /= len;
  intent.move = world;
  intent.jump = d.jump;
  intent.dive = d.dive;
  intent.fire = d.fire;
  intent.secondary_pressed = d.secondary_pressed;
  intent.secondary_held = d.secondary_held;
  intent.special_pressed = d.special_pressed;
  intent.ping = d.ping;
  intent.aim = aim_point(in.arena, in.position, intent.yaw, intent.pitch);
}

}  // namespace quillmere::input
