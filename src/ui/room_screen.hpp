// The online room screen: the room, how many are in it, who hosts and any signalling error, the
// host's start and mode, the player's loadout and the way out. Every text comes from the room
// state each frame; the screen keeps nothing of its own.
#pragma once

#include <string>

#include "eng/app/system_param.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ui/text.hpp"
#include "profile/profile.hpp"
#include "shared/lobby.hpp"
#include "shared/menu_focus.hpp"

namespace quillmere::ui {

// On the room screen's status text.
struct LobbyStatus {};

// The error with what to check, the room with its head count and host line once this peer has
// its id, or the room still reaching the signalling service.
std::string lobby_status_text(const net::Lobby& lobby);

// Entering Lobby: title, status, "Start Match" (focused), the mode picker, the loadout summary
// and "Leave Room".
void spawn_room_screen(eng::Commands cmd, eng::Res<profile::Profile> profile,
                       eng::ResMut<MenuFocus> focus);

// In Lobby: the status text, only while exactly one exists.
void update_lobby_status(eng::Res<net::Lobby> lobby,
                         eng::Query<eng::Mut<eng::Text>, eng::With<LobbyStatus>> statuses);

}  // namespace quillmere::ui
