// Encoding and broadcasting room messages.
#include "net/room_send.hpp"

#include <fmt/format.h>

#include <string>

#include "eng/core/line_limiter.hpp"
#include "eng/core/log.hpp"
#include "net/peer_order.hpp"

namespace quillmere::net {

// Turns a message into bytes once and hands that same buffer to the link, for one peer or for each
// connected one. Both send functions call encode_net_msg first and return before touching the link
// when it yields nothing, so an oversized message reaches nobody rather than some of the peers.
std::optional<std::vector<std::uint8_t>> encode_net_msg(const NetMsg& msg) {
  std::vector<std::uint8_t> packet;
  write_net_msg(msg, packet);
  // The size is known only after writing; a packet of exactly MAX_PACKET_BYTES still passes.
  if (packet.size() > eng::MAX_PACKET_BYTES) {
    eng::log::logger("quillmere::net")
        ->warn("could not encode message: {}", fmt::format("{} bytes exceed the packet limit of {}",
                                                           packet.size(), eng::MAX_PACKET_BYTES));
    return std::nullopt;
  }
  return packet;
}

void broadcast_on_channel(RoomSocket& socket, Channel channel, const NetMsg& msg) {
  const std::optional<std::vector<std::uint8_t>> packet = encode_net_msg(msg);
  if (!packet) return;
  for (const eng::PeerId& peer : socket.link->connected_peers()) {
    // The link takes the channel as a number, so renumbering Channel changes where messages
    // travel. A failed status does not end the loop: later peers still get their copy.
    const eng::SendStatus status =
        socket.link->send(peer, static_cast<std::size_t>(channel), *packet);
    if (status != eng::SendStatus::Sent) {
      // A peer that cannot keep up fails every send: a line a second per peer and cause.
      const std::string to = peer_text(peer_from_socket(peer));
      eng::log::warn_limited(socket.warnings, *eng::log::logger("quillmere::net"),
                             fmt::format("{}|send|{}", to, eng::send_status_text(status)),
                             "send to {} failed: {}", to, eng::send_status_text(status));
    }
  }
}

void send_to_peer(RoomSocket& socket, const PeerId& peer, Channel channel, const NetMsg& msg) {
  const std::optional<std::vector<std::uint8_t>> packet = encode_net_msg(msg);
  if (!packet) return;
  socket.link->send(socket_peer(peer), static_cast<std::size_t>(channel), *packet);
}

}  // namespace quillmere::net
