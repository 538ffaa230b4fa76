// The room's systems besides the poll: the vote countdown and its start, the unattended first
// start, and the menus' join, leave and start requests.
#pragma once

#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "net/room_socket.hpp"
#include "shared/app_state.hpp"
#include "shared/event_bus.hpp"
#include "shared/launch_options.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/room_request.hpp"

namespace quillmere::net {

// Between matches: puts in the "--vote" option when this player has not voted, counts the vote
// time down, and on the host starts the next match once everybody voted or the time is up.
void run_lobby_timer(eng::Res<eng::Time> time, eng::Res<LaunchOptions> options,
                     eng::ResMut<RoomSocket> socket, eng::ResMut<Lobby> lobby,
                     eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                     eng::ResMut<eng::NextState<AppState>> next);

// "--auto-start N": the host starts the first match once the room holds N players, at most once
// a run, even when that start could not go ahead.
void auto_start_match(eng::Local<bool> started, eng::Res<LaunchOptions> options,
                      eng::ResMut<RoomSocket> socket, eng::ResMut<Lobby> lobby,
                      eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                      eng::ResMut<eng::NextState<AppState>> next);

// The menus' requests, in the frame after the press: join opens the socket, leave removes it
// and forgets the room, a host's start sends the roster.
void handle_room_requests(eng::MessageReader<RoomRequest> requests, eng::Commands commands,
                          eng::Res<LaunchOptions> options,
                          eng::Option<eng::ResMut<RoomSocket>> socket, eng::ResMut<Lobby> lobby,
                          eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                          eng::ResMut<eng::NextState<AppState>> next);

}  // namespace quillmere::net
