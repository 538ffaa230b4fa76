// The in-match systems of online play: remote champions glide toward their drivers' snapshots,
// and this peer streams its own champions, and as host its clock, state and match end.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "modes/mode_state.hpp"
#include "net/room_socket.hpp"
#include "shared/lobby.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::net {

// Every remote champion, every frame of a match.
void smooth_remote_champion(eng::Res<eng::Time> time, eng::Query<sim::Champion&> champions);

// Every frame of a match while the room socket exists; the champions are only read.
void send_match_sync(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                     eng::Res<modes::ModeState> mode, eng::ResMut<Lobby> lobby,
                     eng::ResMut<RoomSocket> socket, eng::Query<const sim::Champion&> champions);

}  // namespace quillmere::net
