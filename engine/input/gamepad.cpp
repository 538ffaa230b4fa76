// Gamepad bookkeeping and axis filtering.
#include "eng/input/gamepad.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

// Keeps the connected pads in one vector and filters raw axis samples into them. Pads are found by
// a linear search on the id, and connecting a known id replaces only its info, so its buttons and
// axes survive. Pointers and references handed out point into the vector, so a later connect or
// disconnect can invalidate them.
Gamepad& Gamepads::connect(GamepadInfo info) {
  if (Gamepad* existing = get(info.id)) {
    existing->info = std::move(info);
    return *existing;
  }
  pads_.push_back(Gamepad{std::move(info), {}, {}});
  return pads_.back();
}

bool Gamepads::disconnect(std::int32_t id) {
  auto it =
      std::find_if(pads_.begin(), pads_.end(), [id](const Gamepad& p) { return p.id() == id; });
  if (it == pads_.end()) return false;
  pads_.erase(it);
  return true;
}

Gamepad* Gamepads::get(std::int32_t id) {
  auto it =
      std::find_if(pads_.begin(), pads_.end(), [id](const Gamepad& p) { return p.id() == id; });
  return it == pads_.end() ? nullptr : &*it;
}

const Gamepad* Gamepads::get(std::int32_t id) const {
  auto it =
      std::find_if(pads_.begin(), pads_.end(), [id](const Gamepad& p) { return p.id() == id; });
  return it == pads_.end() ? nullptr : &*it;
}

float apply_dead_zone(float raw, float dead_zone) {
  // NaN would pass through the clamp and fail the comparison below, so it would end up stored as
  // the axis value.
  if (!std::isfinite(raw)) return 0.0f;
  const float clamped = std::clamp(raw, -1.0f, 1.0f);
  return std::fabs(clamped) < dead_zone ? 0.0f : clamped;
}

void set_gamepad_axis(Gamepad& pad, GamepadAxis axis, float raw, const GamepadSettings& settings) {
  const bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
  const float value =
      apply_dead_zone(trigger ? std::max(raw, 0.0f) : raw,
                      trigger ? settings.trigger_dead_zone : settings.stick_dead_zone);
  pad.axes[static_cast<std::size_t>(axis)] = value;
  if (!trigger) return;
  const GamepadButton button =
      axis == GamepadAxis::LeftTrigger ? GamepadButton::LeftTrigger : GamepadButton::RightTrigger;
  // The comparison is strict: with the default threshold 0.5, a value of 0.5 releases the button
  // and 0.51 holds it.
  if (value > settings.trigger_press_threshold)
    pad.buttons.press(button);
  else
    pad.buttons.release(button);
}

}  // namespace eng
