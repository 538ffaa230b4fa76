// The vote countdown, the unattended start and the menus' room requests.
#include "net/lobby_systems.hpp"

#include <algorithm>

#include "net/match_roster.hpp"
#include "net/room_join.hpp"

namespace quillmere::net {

// Each peer in the vote runs its own countdown, but only the host goes on to the count. The local
// vote goes in before the votes are counted, and the chosen mode is stored before the start, which
// reads it from the lobby.
void run_lobby_timer(eng::Res<eng::Time> time, eng::Res<LaunchOptions> options,
                     eng::ResMut<RoomSocket> socket, eng::ResMut<Lobby> lobby,
                     eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                     eng::ResMut<eng::NextState<AppState>> next) {
  if (!lobby.read().voting || lobby.read().error) return;
  if (lobby.read().my_vote == NO_MODE && options->vote != NO_MODE) lobby->my_vote = options->vote;
  // The real clock, as the match clock uses.
  lobby->vote_timer = std::max(lobby.read().vote_timer - time->real_delta_secs(), 0.0f);
  const Lobby& room = lobby.read();
  // Members do not include this peer, so an empty list is a host alone: its timer stays at 0 and
  // nothing starts.
  if (!is_host(room) || room.members.empty()) return;
  // The added one is this peer's own vote: with three members the host waits for four valid votes
  // or for the timer.
  if (valid_votes(room).size() < room.members.size() + 1 && room.vote_timer > 0.0f) return;
  lobby->chosen_mode = tally_mode_votes(room);
  broadcast_match_start(*socket, *lobby, *setup, *bus, *next,
                        online_match_length(options->duration, lobby.read().chosen_mode));
}

// Waits for this peer's id before using up the single attempt, since a start without one does
// nothing. No votes are tallied here: the mode already chosen is played.
void auto_start_match(eng::Local<bool> started, eng::Res<LaunchOptions> options,
                      eng::ResMut<RoomSocket> socket, eng::ResMut<Lobby> lobby,
                      eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                      eng::ResMut<eng::NextState<AppState>> next) {
  const Lobby& room = lobby.read();
  if (!options->auto_start || *started || !room.own_id || !is_host(room)) return;
  // With N = 4 the start needs three members besides this host.
  if (room.members.size() + 1 < *options->auto_start) return;
  *started = true;
  broadcast_match_start(*socket, *lobby, *setup, *bus, *next,
                        online_match_length(options->duration, room.chosen_mode));
}

// Join and leave do not use the socket, so it is optional here; only a host's start needs one. A
// return ends the current request alone, and the next one is still read.
void handle_room_requests(eng::MessageReader<RoomRequest> requests, eng::Commands commands,
                          eng::Res<LaunchOptions> options,
                          eng::Option<eng::ResMut<RoomSocket>> socket, eng::ResMut<Lobby> lobby,
                          eng::ResMut<MatchSetup> setup, eng::ResMut<EventBus> bus,
                          eng::ResMut<eng::NextState<AppState>> next) {
  requests.read([&](const RoomRequest& request) {
    switch (request.kind) {
      case RoomRequestKind::Join:
        open_room_socket(commands, *lobby, options->signal, options->turn_relay, request.room);
        return;
      case RoomRequestKind::Leave:
        leave_room(commands, *lobby);
        return;
      case RoomRequestKind::HostStart:
        // A host alone starts only by "--auto-start".
        if (!socket || !is_host(lobby.read()) || lobby.read().members.empty()) return;
        broadcast_match_start(*socket, *lobby, *setup, *bus, *next,
                              online_match_length(options->duration, lobby.read().chosen_mode));
        return;
    }
  });
}

}  // namespace quillmere::net
