// The pause flag's owner: each match opens paused only when the command line asks for it, and
// the pause overlay follows the flag.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/gamepad.hpp"
#include "eng/input/keyboard.hpp"
#include "input/input_device.hpp"
#include "profile/profile.hpp"
#include "shared/launch_options.hpp"
#include "shared/menu_focus.hpp"
#include "shared/paused.hpp"
#include "shared/touch_controls.hpp"

namespace quillmere::ui {

// The overlay's root node.
struct PauseMenu {};

// On entering a match: paused exactly when "--paused" was given.
void reset_paused(eng::Res<LaunchOptions> options, eng::ResMut<Paused> paused);

// In a match: Escape, a gamepad's Start or the touch pause request toggles the flag, and the
// overlay is spawned (focus on "Resume") or removed to match it. The match goes on either way.
void toggle_pause_menu(eng::Commands cmd, eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                       eng::Res<eng::Gamepads> gamepads, eng::Res<profile::Profile> profile,
                       eng::Res<input::InputDevice> device,
                       eng::ResMut<TouchControls> touch_controls, eng::ResMut<Paused> paused,
                       eng::ResMut<MenuFocus> focus, eng::Query<eng::With<PauseMenu>> overlays);

}  // namespace quillmere::ui
