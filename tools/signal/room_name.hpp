// Room names as the server accepts them from the WebSocket URL's path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::signal {

constexpr std::size_t MAX_ROOM_NAME_BYTES = 64;

// The percent-decoded path without its leading slash, when it is 1 to 64 bytes of valid UTF-8
// without control characters (C0, DEL, C1); nothing otherwise.
std::optional<std::string> room_from_path(std::string_view encoded_path);

}  // namespace quillmere::signal
