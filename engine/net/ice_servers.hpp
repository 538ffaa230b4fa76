// ICE server entries in the forms webrtcbin takes: one "stun://host:port" and any number of
// "turn://user:pass@host:port" with percent-escaped credentials.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "eng/net/room_socket.hpp"

namespace eng {

struct WebRtcIceServers {
  std::optional<std::string> stun_server;  // webrtcbin uses only one: the first given
  std::vector<std::string> turn_servers;
  std::vector<std::string> skipped;  // URLs not used (later STUN servers, unknown forms)
};

WebRtcIceServers webrtc_ice_servers(const std::vector<IceServer>& servers);

}  // namespace eng
