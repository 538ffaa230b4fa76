// The one send path of online play: a message is encoded once and copied to every connected
// peer of the room on one channel.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "net/net_msg.hpp"
#include "net/room_socket.hpp"
#include "shared/peer_id.hpp"

namespace quillmere::net {

// The message's bytes in a fresh buffer; nothing, with a warning, when they cannot travel as
// one packet (above the data channel's packet limit).
std::optional<std::vector<std::uint8_t>> encode_net_msg(const NetMsg& msg);

// Sends a copy to every connected peer; a failed send is logged and that copy dropped. Peers
// not connected are skipped, and nothing is kept for later.
void broadcast_on_channel(RoomSocket& socket, Channel channel, const NetMsg& msg);

// Sends to one peer; a failure is dropped without a log line (the greeting of a new peer,
// which its own connect notice repeats if the link comes back).
void send_to_peer(RoomSocket& socket, const PeerId& peer, Channel channel, const NetMsg& msg);

}  // namespace quillmere::net
