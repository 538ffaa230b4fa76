// Which room operation writes which field of the lobby record, in one place, so that the room
// connection, the voting and the menus agree. The end of an online match writes its fields in
// the match end of modes.
#pragma once

#include <string>
#include <string_view>

#include "net/net_msg.hpp"
#include "shared/game_mode.hpp"
#include "shared/lobby.hpp"
#include "shared/peer_id.hpp"

namespace quillmere::net {

inline constexpr std::string_view SIGNALLING_LOST_TEXT = "Lost connection to the signaling service";

// Joining a room: the new name, no id, members or error yet, nothing announced. Votes, voting,
// the timers, the chosen mode, the local entry and the match count stay as they are.
void lobby_join(Lobby& lobby, std::string room);

// Leaving a room: no id, members, name, votes or voting; the match count back to 0. The error,
// the local entry, the chosen mode and the timers stay (the menu's leave clears the entry).
void lobby_leave(Lobby& lobby);

// Starting a match from a roster: the match's mode is chosen, nothing has ended or been voted.
void lobby_match_started(Lobby& lobby, modes::GameMode mode);

// A peer connected: the host announces its chosen mode again.
void lobby_peer_connected(Lobby& lobby);

// A peer's LobbyInfo: updates its member in place, or appends it as the newest member.
void lobby_member_announced(Lobby& lobby, const PeerId& sender, const LobbyInfo& info);

// A peer disconnected: its member goes, the others keep their order. Its vote stays.
void lobby_member_left(Lobby& lobby, const PeerId& peer);

// A peer's vote replaces any earlier one of it.
void lobby_vote_received(Lobby& lobby, const PeerId& sender, modes::GameMode mode);

// The signalling service is gone, or the room dropped this peer: the first loss sets the error
// text; the members go.
void lobby_signalling_lost(Lobby& lobby, std::string_view text = SIGNALLING_LOST_TEXT);

}  // namespace quillmere::net
