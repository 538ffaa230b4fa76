// Everything this peer knows about the online room it is in. It exists for
// the whole run and is reset in parts when a room is joined or left.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/peer_id.hpp"

namespace quillmere::net {

inline constexpr std::uint8_t NO_MODE = 0xFF;

// The error when the other peers stopped hearing this one and dropped it: its socket left the
// room, and the room screen tells the player how to come back.
inline constexpr std::string_view ROOM_LOST_TEXT =
    "Lost the room: the other players dropped this game";

struct LobbyMember {
  PeerId peer;
  std::uint32_t level = 0;
  std::uint32_t reforges = 0;
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  friend bool operator==(const LobbyMember&, const LobbyMember&) = default;
};

// An announced loadout as catalogue rows.
struct LobbyEntry {
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  friend bool operator==(const LobbyEntry&, const LobbyEntry&) = default;
};

struct LobbyVote {
  PeerId peer;
  std::uint8_t mode = 0;
  friend bool operator==(const LobbyVote&, const LobbyVote&) = default;
};

struct Lobby {
  std::optional<PeerId> own_id;
  std::vector<LobbyMember> members;  // in the order they first announced themselves
  std::string room;
  std::vector<LobbyVote> votes;  // at most one per other peer
  std::optional<std::string> error;
  // Present while the local player takes part in a room.
  std::optional<LobbyEntry> local_entry;
  std::optional<LobbyEntry> sent_entry;
  std::uint32_t level = 0;
  std::uint32_t reforges = 0;
  float snapshot_timer = 0.0f;  // s
  float host_timer = 0.0f;      // s
  float vote_timer = 0.0f;      // s
  std::uint32_t match_count = 0;
  bool end_sent = false;
  bool voting = false;
  std::uint8_t chosen_mode = 0;
  std::uint8_t sent_mode = NO_MODE;
  std::uint8_t my_vote = NO_MODE;
  std::uint8_t sent_vote = NO_MODE;
  friend bool operator==(const Lobby&, const Lobby&) = default;
};

// This peer hosts when its id is known and smaller than every member's; with
// no members it hosts; while its id is unknown it never does.
inline bool is_host(const Lobby& lobby) {
  if (!lobby.own_id) return false;
  for (const LobbyMember& m : lobby.members) {
    if (!(*lobby.own_id < m.peer)) return false;
  }
  return true;
}

// The votes that count: those of peers still in the room, in the order of `votes`, then this
// peer's own. A departed peer's vote stays in `votes` but never counts.
inline std::vector<std::uint8_t> valid_votes(const Lobby& lobby) {
  std::vector<std::uint8_t> modes;
  for (const LobbyVote& v : lobby.votes) {
    const bool member = std::any_of(lobby.members.begin(), lobby.members.end(),
                                    [&](const LobbyMember& m) { return m.peer == v.peer; });
    if (member) modes.push_back(v.mode);
  }
  if (lobby.my_vote != NO_MODE) modes.push_back(lobby.my_vote);
  return modes;
}

}  // namespace quillmere::net
