// The main menu, and the mode picker's label that it shares with the room and results screens.
#pragma once

#include <string>

#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ui/text.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "shared/lobby.hpp"
#include "shared/menu_focus.hpp"
#include "shared/room_setup.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {

// Entering Menu: the title, the mode picker, practice and join, the room code with a plus and
// a minus under each letter, the loadout summary and the options button. "Practice vs Bots"
// has the focus.
void spawn_main_menu(eng::Commands cmd, eng::Res<RoomSetup> room,
                     eng::Res<profile::Profile> profile, eng::ResMut<MenuFocus> focus);

// The label of the mode picker: in the room the chosen mode, with "(host picks)" for everyone
// but the host; elsewhere the menu's mode.
std::string mode_label_text(AppState state, const net::Lobby& lobby, const RoomSetup& room);

// Every state, the label then the rules under it; each is written only when exactly one exists
// and its text differs.
void update_mode_label(eng::Res<eng::State<AppState>> state, eng::Res<net::Lobby> lobby,
                       eng::Res<RoomSetup> room,
                       eng::Query<eng::Mut<eng::Text>, eng::With<ModeLabel>> labels);
void update_mode_blurb(eng::Res<eng::State<AppState>> state, eng::Res<net::Lobby> lobby,
                       eng::Res<RoomSetup> room,
                       eng::Query<eng::Mut<eng::Text>, eng::With<ModeBlurb>> blurbs);

}  // namespace quillmere::ui
