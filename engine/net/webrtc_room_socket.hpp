// The room socket on GStreamer's webrtcbin (data channels only) with a libsoup WebSocket
// signalling client. All its work runs on a GLib main loop thread that the socket owns.
#pragma once

#include <memory>

#include "eng/net/room_socket.hpp"

namespace eng {

// Never fails here: a bad URL, a refused connection or a missing GStreamer plugin is reported
// as a signalling loss by the first poll that can know it.
std::unique_ptr<RoomSocket> open_webrtc_room_socket(RoomSocketConfig config);

}  // namespace eng
