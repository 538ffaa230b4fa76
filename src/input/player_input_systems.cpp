// The local input system.
#include "input/player_input.hpp"

namespace quillmere::input {

void read_player_input(
    eng::Res<eng::Time> time, eng::Res<arena::Arena> arena, eng::Res<ui::Paused> paused,
    eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
    eng::Res<eng::ButtonInput<eng::MouseButton>> mouse, eng::Res<eng::MouseMotion> motion,
    eng::Res<eng::Touches> touches, eng::Res<eng::Gamepads> gamepads, eng::Res<eng::Window> window,
    eng::Res<eng::UiScale> ui_scale, eng::Res<InputDevice> device,
    eng::Res<profile::Profile> profile, eng::ResMut<TouchControls> touch_controls,
    eng::ResMut<minimap::MapView> map_view,
    eng::Query<const sim::Champion&, sim::Intent&, eng::Option<const bots::BotDriven&>> champions) {
  const sim::Champion* local = nullptr;
  sim::Intent* intent = nullptr;
  std::vector<AssistTarget> targets;
  for (auto [entity, champion, champion_intent, driven] : champions) {
    if (local == nullptr && champion.controller.is_local()) {
      local = &champion;
      intent = driven ? nullptr : &champion_intent;
    }
  }
  if (local == nullptr) return;
  for (auto [entity, champion, champion_intent, driven] : champions) {
    if (champion.team != local->team && !champion.knocked_out && !champion.swimming) {
      targets.push_back({champion.position});
    }
  }

  const float dt = time->delta_secs();
  DeviceInput merged =
      read_touches(*touch_controls, map_view.read(), *touches, {window->size(), ui_scale->value});
  const bool grabbed = window->cursor_grab_mode != eng::CursorGrabMode::None;
  merged = merge_inputs(merged, read_keyboard_mouse(*keys, *mouse, motion->delta, grabbed));
  for (const eng::Gamepad& pad : gamepads->iter())
    merged = merge_inputs(merged, read_gamepad(pad, dt));

  if (touch_controls.read().map_tap) {
    touch_controls->map_tap = false;
    map_view->map_open = !map_view.read().map_open;
  }
  const bool map_held = merged.map_held && !paused->value;
  if (map_view.read().map_held != map_held) map_view->map_held = map_held;

  // A champion with a bot brain ("--bot-pilot") is the brain's to steer: one writer per intent.
  if (intent == nullptr) return;
  const IntentInputs inputs{*arena,          profile->controls,  *device, paused->value,
                            local->position, local->knocked_out, targets, dt};
  apply_player_input(*intent, merged, inputs);
}

}  // namespace quillmere::input
