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

// One action a frame, in this order of systems: the screen's own back and page keys join the
// pending press; with nothing pending the focus preview may change the selection; the pending
// action is taken; the tree is rebuilt when anything changed.

// Back (Escape or East) replaces the pending press; a shoulder page step in the pick and
// upgrade views replaces both.
void read_armory_keys(eng::ResMut<armory::ArmoryState> state,
                      eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                      eng::Res<eng::Gamepads> gamepads);
// Hovering or stepping onto a loadout row or a pick row shows it, unless an action is pending
// or a rebuild is owed already.
void preview_armory_focus(eng::ResMut<armory::ArmoryState> state, eng::Res<ui::MenuFocus> focus,
                          eng::Query<const ui::MenuButton&> buttons);
// The pending action: back to the previous view or out of the Armory, or the action applied and
// the room's entry refreshed.
void act_on_armory(eng::ResMut<armory::ArmoryState> state, eng::ResMut<profile::Profile> profile,
                   eng::ResMut<ui::MenuFocus> focus, eng::ResMut<net::Lobby> lobby,
                   eng::ResMut<eng::NextState<AppState>> next);
// The whole tree replaced, and the focus kept within its buttons.
void rebuild_armory_tree(eng::Commands cmd, eng::ResMut<armory::ArmoryState> state,
                         eng::Res<profile::Profile> profile, eng::ResMut<ui::MenuFocus> focus,
                         eng::Query<eng::With<ArmoryRoot>> roots,
                         eng::Res<input::InputDevice> device);

}  // namespace quillmere::armory_screen
