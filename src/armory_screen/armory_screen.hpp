// The Armory screen: entering it, its frame (header with level, points and tokens; footer with
// back, hint and notice), its own back and page inputs, the focus preview and the rebuild that
// replaces the whole tree whenever something changed.
#pragma once

#include <cstdint>
#include <string>

#include "armory/armory_state.hpp"
#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/gamepad.hpp"
#include "eng/input/keyboard.hpp"
#include "input/input_device.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "shared/lobby.hpp"
#include "shared/menu_focus.hpp"
#include "ui/menu_button.hpp"

namespace quillmere::armory_screen {

// The root node of the Armory's tree.
struct ArmoryRoot {};

// "Level {L}  {mark}   -   {xp} / {next} XP"; the next level's experience stops at level 55's.
std::string armory_level_line(const profile::Profile& profile);
// Of the way to the next level; full at level 55.
float armory_level_progress(const profile::Profile& profile);
std::string armory_hint(input::InputDevice device, armory::ArmoryView view);

// The view asked for on the command line, or Loadouts; the selected loadout and the focus on
// the active one, clamped to the list as every reader of the active index does.
void enter_armory(eng::Res<profile::Profile> profile, eng::ResMut<armory::ArmoryState> state,
                  eng::ResMut<ui::MenuFocus> focus);

// One action a frame: the pending press, the back keys or a shoulder page step, or else the
// focus preview; rebuilds the tree when anything changed.
void run_armory_screen(eng::Commands cmd, eng::ResMut<armory::ArmoryState> state,
                       eng::ResMut<profile::Profile> profile, eng::ResMut<ui::MenuFocus> focus,
                       eng::ResMut<net::Lobby> lobby, eng::ResMut<eng::NextState<AppState>> next,
                       eng::Query<eng::With<ArmoryRoot>> roots,
                       eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                       eng::Res<eng::Gamepads> gamepads, eng::Res<input::InputDevice> device,
                       eng::Query<const ui::MenuButton&> buttons);

}  // namespace quillmere::armory_screen
