// What the menus ask of the room: the menus stand below online play, so they publish the
// request and online play carries it out in the same frame.
#pragma once

#include <cstdint>
#include <string>

namespace quillmere::net {

enum class RoomRequestKind : std::uint8_t { Join, Leave, HostStart };

struct RoomRequest {
  RoomRequestKind kind = RoomRequestKind::Join;
  // Join: the room name.
  std::string room;
};

}  // namespace quillmere::net
