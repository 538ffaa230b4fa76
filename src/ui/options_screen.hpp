// The options screen: the controls options and the help text of the input device in use.
#pragma once

#include "eng/app/system_param.hpp"
#include "input/input_device.hpp"
#include "profile/profile.hpp"
#include "shared/menu_focus.hpp"

namespace quillmere::ui {

// Entering Options: "OPTIONS", the four option rows (orders 0 to 3, the first focused) with
// the help text, and "Back" (order 4).
void spawn_options_screen(eng::Commands cmd, eng::Res<profile::Profile> profile,
                          eng::Res<input::InputDevice> device, eng::ResMut<MenuFocus> focus);

}  // namespace quillmere::ui
