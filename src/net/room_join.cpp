// Room join and leave.
#include "net/room_join.hpp"

#include <utility>

#include "eng/core/log.hpp"
#include "eng/ecs/world.hpp"
#include "eng/net/webrtc_room_socket.hpp"
#include "net/room_socket.hpp"
#include "net/room_state.hpp"

namespace quillmere::net {
namespace {

constexpr std::string_view TURN_SCHEME = "turn:";
constexpr std::string_view STUN_SCHEME = "stun:";

// The host part of "ws://host:port/..." names this machine.
bool loopback_address(std::string_view signal) {
  // An address without "://" counts as remote, whatever host it names.
  const std::size_t scheme = signal.find("://");
  if (scheme == std::string_view::npos) return false;
  const std::string_view rest = signal.substr(scheme + 3);
  for (const std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
    if (rest.starts_with(host) &&
        (rest.size() == host.size() || rest[host.size()] == ':' || rest[host.size()] == '/'))
      return true;
  }
  return false;
}

// The relay is asked as a STUN server as well: its first "turn:" becomes "stun:".
eng::IceServer relay_server(const TurnRelay& relay) {
  // Edited as a copy, because the relay's own URL is still needed next to it: "turn:relay:3478"
  // yields "stun:relay:3478".
  std::string stun = relay.url;
  if (const std::size_t at = stun.find(TURN_SCHEME); at != std::string::npos)
    stun.replace(at, TURN_SCHEME.size(), STUN_SCHEME);
  return eng::IceServer{{stun, relay.url}, relay.user, relay.credential};
}

}  // namespace

std::string room_url(std::string_view signal, std::string_view room) {
  while (signal.ends_with('/')) signal.remove_suffix(1);
  std::string url(signal);
  url += '/';
  url += room;
  return url;
}

eng::RoomSocketConfig room_socket_config(std::string_view signal,
                                         const std::optional<TurnRelay>& relay,
                                         std::string_view room) {
  eng::RoomSocketConfig config;
  config.room_url = room_url(signal, room);
  // The position here is the index that later receives use, so the order must match the values of
  // Channel: reliable 0, unreliable 1.
  config.channels = {eng::RELIABLE_CHANNEL, eng::UNRELIABLE_CHANNEL};
  config.loopback_only = loopback_address(signal);
  // A given relay is used even when signalling is on loopback. With neither a relay nor a remote
  // address, the server list keeps its default.
  if (relay) {
    config.ice_servers = {relay_server(*relay)};
  } else if (!config.loopback_only) {
    config.ice_servers = {eng::IceServer{PUBLIC_STUN_SERVERS, {}, {}}};
  }
  return config;
}

void open_room_socket(eng::Commands& commands, Lobby& lobby, std::string_view signal,
                      const std::optional<TurnRelay>& relay, std::string_view room) {
  eng::RoomSocketConfig config = room_socket_config(signal, relay, room);
  eng::log::logger("quillmere::net")->info("joining {}", config.room_url);
  // The lobby changes at once while the socket waits for the flush, so the two are briefly out of
  // step.
  lobby_join(lobby, std::string(room));
  // Made at the flush, where the opener of the world (a test's hub) is known.
  commands.push([config = std::move(config)](eng::World& world) mutable {
    const RoomSocketOpener* opener = world.resource<RoomSocketOpener>();
    RoomSocket socket;
    // Just one branch runs, so the configuration is moved out of the closure once; that move is
    // why the lambda is mutable.
    socket.link =
        opener ? opener->open(std::move(config)) : eng::open_webrtc_room_socket(std::move(config));
    world.insert_resource(std::move(socket));
  });
}

void leave_room(eng::Commands& commands, Lobby& lobby) {
  // Only queued: the socket resource stays until the flush, although the lobby has already left
  // the room.
  commands.remove_resource<RoomSocket>();
  lobby_leave(lobby);
}

}  // namespace quillmere::net
