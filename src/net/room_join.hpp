// Joining and leaving a room: the room socket is made for "{signalling address}/{room}" and
// lives as a resource until the leave.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/ecs/commands.hpp"
#include "eng/net/room_socket.hpp"
#include "shared/launch_options.hpp"
#include "shared/lobby.hpp"

namespace quillmere::net {

// Used while no relay is given; only the first one is used by the transport.
inline const std::vector<std::string> PUBLIC_STUN_SERVERS{"stun:stun.l.google.com:19302",
                                                          "stun:stun1.l.google.com:19302"};

// Makes the socket of a join. Without this resource the WebRTC socket is made; tests put the
// in-process hub here.
struct RoomSocketOpener {
  std::function<std::unique_ptr<eng::RoomSocket>(eng::RoomSocketConfig)> open;
};

// "{}/{}" of the address without its trailing slashes and the room name as given.
std::string room_url(std::string_view signal, std::string_view room);

// The socket's configuration for a join: the two channels, reliable first; a relay replaces the
// public STUN servers. A signalling service on this machine means every peer is on it too, so
// only loopback candidates are gathered then and no STUN server is asked.
eng::RoomSocketConfig room_socket_config(std::string_view signal,
                                         const std::optional<TurnRelay>& relay,
                                         std::string_view room);

// Logs "joining {}", resets the lobby for the new room and queues the socket, which exists
// from the next command flush.
void open_room_socket(eng::Commands& commands, Lobby& lobby, std::string_view signal,
                      const std::optional<TurnRelay>& relay, std::string_view room);

// Queues the socket's removal and forgets the room, its votes and its match count.
void leave_room(eng::Commands& commands, Lobby& lobby);

}  // namespace quillmere::net
