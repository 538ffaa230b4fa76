// Room URLs: "ws://host:port/room" checked and turned into the HTTP URL the WebSocket
// handshake goes to, with the room percent-encoded so any room name travels intact.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// "http://host:port/<encoded path>" for ws:, "https://..." for wss:; nothing when the scheme is
// neither or the host part is empty or holds characters no host has.
std::optional<std::string> websocket_handshake_url(std::string_view room_url);

// Every byte except A-Z a-z 0-9 - . _ ~ and those in `keep` as %XX (upper-case hex).
std::string percent_encode(std::string_view text, std::string_view keep = {});

// %XX sequences to bytes; a '%' not followed by two hex digits makes the text invalid.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace eng
