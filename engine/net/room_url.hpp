// Room URLs: "ws://host:port/room" checked and turned into the HTTP URL the WebSocket
// handshake goes to, with the room percent-encoded as one path segment so any room name travels
// intact: a "/", "?", "#" or ".." in it would otherwise reach the server as another room.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// "http://host:port/<room>" for ws:, "https://..." for wss:, the room being everything after the
// host's first slash, encoded by room_path_segment; nothing when the scheme is neither or the host
// part is empty or holds characters no host has.
std::optional<std::string> websocket_handshake_url(std::string_view room_url);

// A room name as one path segment: percent_encode of all of it, and "." and ".." (which any URL
// parser on the way would take for steps in the path) as %2E and %2E%2E.
std::string room_path_segment(std::string_view room);

// Every byte except A-Z a-z 0-9 - . _ ~ and those in `keep` as %XX (upper-case hex).
std::string percent_encode(std::string_view text, std::string_view keep = {});

// %XX sequences to bytes; a '%' not followed by two hex digits makes the text invalid.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace eng
