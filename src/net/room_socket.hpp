// The room socket as a game resource: present from joining a room until leaving it, so every
// network system runs only while it exists.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "eng/core/line_limiter.hpp"
#include "eng/net/room_socket.hpp"
#include "net/net_msg.hpp"
#include "net/sender_checks.hpp"
#include "shared/peer_id.hpp"

namespace quillmere::net {

// A reliable message of the host's from the peer that hosts once this peer sees the host's
// drop, and since when it waits for that.
struct HeldHostMessage {
  PeerId sender;
  NetMsg msg;
  double since = 0.0;
};

struct RoomSocket {
  std::unique_ptr<eng::RoomSocket> link;
  // A start that came while this peer's match was ending, applied once the match is left. It
  // goes with the socket, so a start of a room left behind never applies.
  std::optional<MatchStart> held_start;
  // The sender of a held start that this peer's view does not yet name host: a new host can
  // start before the old host's leave reaches here. The start waits for the view to agree.
  std::optional<PeerId> held_from;
  // Each sender's events that wait for a later frame: a peer that catches up after a stall
  // sends seconds of play at once, and those apply over the next frames, in order.
  std::vector<HeldEvents> held_events;
  std::vector<HeldHostMessage> held_host;
  // What the match's senders and slots have made so far, judged against what their items make.
  MatchLedger match;
  // Every warning a peer can set off, at most a line a second per sender and cause.
  eng::log::LineLimiter warnings;
};

// The socket hands ids as 16 bytes, most significant first, as the game holds them.
inline PeerId peer_from_socket(const eng::PeerId& id) { return PeerId{id}; }
inline eng::PeerId socket_peer(const PeerId& peer) { return peer.bytes; }

}  // namespace quillmere::net
