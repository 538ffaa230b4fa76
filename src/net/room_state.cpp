// The lobby record's writes per room operation.
#include "net/room_state.hpp"

#include <algorithm>
#include <utility>

namespace quillmere::net {

// Keeps the lobby record in step with the room by resetting or updating the fields that one event
// touches. Members and votes are separate lists matched by peer id, and the functions here keep at
// most one entry per peer in each. Joining clears the error, which lets the next loss record its
// own text.
void lobby_join(Lobby& lobby, std::string room) {
  lobby.room = std::move(room);
  lobby.own_id.reset();
  lobby.members.clear();
  lobby.error.reset();
  lobby.sent_entry.reset();
}

void lobby_leave(Lobby& lobby) {
  lobby.own_id.reset();
  lobby.members.clear();
  lobby.room.clear();
  lobby.votes.clear();
  lobby.voting = false;
  lobby.my_vote = NO_MODE;
  lobby.sent_vote = NO_MODE;
  lobby.match_count = 0;
}

void lobby_match_started(Lobby& lobby, modes::GameMode mode) {
  lobby.chosen_mode = static_cast<std::uint8_t>(mode);
  lobby.end_sent = false;
  lobby.voting = false;
  lobby.my_vote = NO_MODE;
  lobby.sent_vote = NO_MODE;
  lobby.votes.clear();
}

void lobby_peer_connected(Lobby& lobby) { lobby.sent_mode = NO_MODE; }

void lobby_member_announced(Lobby& lobby, const PeerId& sender, const LobbyInfo& info) {
  const LobbyMember member{sender,       info.level,     info.reforges,
                           info.primary, info.secondary, info.special};
  // A repeated announcement must not append, or the peer would be listed twice.
  const auto known = std::find_if(lobby.members.begin(), lobby.members.end(),
                                  [&](const LobbyMember& m) { return m.peer == sender; });
  if (known != lobby.members.end()) {
    *known = member;
  } else {
    lobby.members.push_back(member);
  }
}

void lobby_member_left(Lobby& lobby, const PeerId& peer) {
  std::erase_if(lobby.members, [&](const LobbyMember& m) { return m.peer == peer; });
}

void lobby_vote_received(Lobby& lobby, const PeerId& sender, modes::GameMode mode) {
  // Erasing before appending moves a changed vote to the end: votes from A, B, then A again leave
  // B, A. The sender is not looked up among the members, so a vote may precede its LobbyInfo.
  std::erase_if(lobby.votes, [&](const LobbyVote& v) { return v.peer == sender; });
  lobby.votes.push_back(LobbyVote{sender, static_cast<std::uint8_t>(mode)});
}

void lobby_signalling_lost(Lobby& lobby, std::string_view text) {
  if (!lobby.error) lobby.error = std::string(text);
  lobby.members.clear();
}

}  // namespace quillmere::net
