// A foreign program in a room with one game: it speaks the wire format through its own socket
// but may forge what it sends, and the game's match it plays in.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eng/net/fake_room_socket.hpp"
#include "net/net_msg.hpp"
#include "net/peer_order.hpp"
#include "net/room_join.hpp"
#include "net/room_socket.hpp"
#include "shared/launch_options.hpp"
#include "support/log_capture.hpp"
#include "support/room_peer.hpp"

namespace quillmere::testing {

// A foreign program in the room: it speaks the wire format through its own socket.
struct Foreign {
  std::unique_ptr<eng::RoomSocket> socket;
  explicit Foreign(eng::FakeRoomHub& hub) {
    eng::RoomSocketConfig config;
    config.room_url = net::room_url(LaunchOptions{}.signal, "ROOM");
    socket = hub.open(std::move(config));
  }
  PeerId id() const { return PeerId{*socket->own_id()}; }
  void send(const PeerId& to, net::Channel channel, const net::NetMsg& msg) {
    socket->peer_changes();
    std::vector<std::uint8_t> bytes;
    net::write_net_msg(msg, bytes);
    socket->send(net::socket_peer(to), static_cast<std::size_t>(channel), bytes);
  }
};

inline net::SimEvent splat(std::uint8_t slot, std::uint16_t radius, std::uint8_t team) {
  paint::PaintSplat s;
  s.radius = radius;
  s.team = team;
  s.stamp = (1000u << 4) | slot;
  return s;
}

// The net target's warnings, as their text.
struct NetWarnings : LogCapture {
  NetWarnings() : LogCapture("quillmere::net") {}
};

// The game drives slot 0 (team 0); the foreign peer is slot 1 (team 1, Spitfire, Splash
// Grenade and Shell) and a third peer slot 2 (team 1) of the match.
struct ForeignMatch {
  eng::FakeRoomHub hub;
  RoomPeer game{hub};
  std::unique_ptr<Foreign> foreign;

  ForeignMatch() {
    game.join("ROOM");
    game.step(2);
    foreign = std::make_unique<Foreign>(hub);
    game.step(2);
    game.setup().slots = {{Controller::local(), 0, 0, 0, 0},
                          {Controller::remote(foreign->id()), 0, 1, 1, 0},
                          {Controller::remote(PeerId{}), 0, 2, 1, 1}};
    game.set_state(AppState::Match);
    game.step();
  }
  PeerId game_id() { return *game.lobby().own_id; }
  void send(const net::NetMsg& msg, net::Channel channel = net::Channel::Reliable) {
    foreign->send(game_id(), channel, msg);
  }
  std::string peer() { return net::peer_text(foreign->id()); }
};

}  // namespace quillmere::testing
