// The local input systems: the devices into the local champion's intent, and the big-map toggle.
#include "input/player_input.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::input {

namespace {

// Touches first, then keyboard and mouse, then each gamepad: moves and looks add up in this order.
DeviceInput sample_devices(const DeviceReadings& devices, TouchControls& touch_controls,
                           const minimap::MapView& map_view) {
  const eng::Window& window = *devices.window;
  DeviceInput merged = read_touches(touch_controls, map_view, *devices.touches,
                                    {window.size(), devices.ui_scale->value});
  const bool grabbed = window.cursor_grab_mode != eng::CursorGrabMode::None;
  merged = merge_inputs(
      merged, read_keyboard_mouse(*devices.keys, *devices.mouse, devices.motion->delta, grabbed));
  for (const eng::Gamepad& pad : devices.gamepads->iter())
    merged = merge_inputs(merged, read_gamepad(pad, devices.time->delta_secs()));
  return merged;
}

}  // namespace

// The champions are walked twice because the enemy filter needs the local champion's team, and an
// enemy may come before that champion in the query. Without a local champion the function returns
// before any device is read, so the touch state and the map flag stay as they were.
void read_player_input(DeviceReadings devices, eng::Res<arena::Arena> arena,
                       eng::Res<ui::Paused> paused, eng::Res<InputDevice> device,
                       eng::Res<profile::Profile> profile,
                       eng::ResMut<TouchControls> touch_controls,
                       eng::ResMut<minimap::MapView> map_view, PlayerChampions champions) {
  const sim::Champion* local = nullptr;
  sim::Intent* intent = nullptr;
  std::vector<AssistTarget> targets;
  for (auto [entity, champion, champion_intent, driven] : champions) {
    if (local == nullptr && champion.controller.is_local()) {
      local = &champion;
      // A null intent marks a bot-driven local champion. Sampling still goes ahead for it, so the
      // touch state advances and the map control keeps working, and only the intent write is
      // skipped.
      intent = driven ? nullptr : &champion_intent;
    }
  }
  if (local == nullptr) return;
  for (auto [entity, champion, champion_intent, driven] : champions) {
    if (champion.team != local->team && !champion.knocked_out && !champion.swimming) {
      targets.push_back({champion.position});
    }
  }

  const DeviceInput merged = sample_devices(devices, *touch_controls, map_view.read());
  // Pausing counts as releasing the map control, even while it is physically held.
  const bool map_held = merged.map_held && !paused->value;
  // The comparison goes through read(), and the writable access is taken only when the value
  // differs, so a steady frame writes nothing.
  if (map_view.read().map_held != map_held) map_view->map_held = map_held;

  // A champion with a bot brain ("--bot-pilot") is the brain's to steer: one writer per intent.
  if (intent == nullptr) return;
  // The inputs hold references to the arena, the controls and the target list above, so they must
  // not outlive this call.
  const IntentInputs inputs{*arena,        profile->controls,         *device,
                            paused->value, local->position,           local->knocked_out,
                            targets,       devices.time->delta_secs()};
  apply_player_input(*intent, merged, inputs);
}

void toggle_big_map(eng::Query<const sim::Champion&> champions,
                    eng::ResMut<TouchControls> touch_controls,
                    eng::ResMut<minimap::MapView> map_view) {
  // This test comes before the tap is cleared, so a tap made while no local champion exists is not
  // consumed here.
  if (sim::local_champion(champions) == nullptr) return;
  if (!touch_controls.read().map_tap) return;
  // Clearing the flag makes one tap toggle the map once instead of on each following frame.
  touch_controls->map_tap = false;
  map_view->map_open = !map_view.read().map_open;
}

}  // namespace quillmere::input
