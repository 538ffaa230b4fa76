// Room names as the server accepts them from the WebSocket request's target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::signal {

constexpr std::size_t MAX_ROOM_NAME_BYTES = 64;

// The room of a request target as the client sent it: everything after the leading slash,
// percent-decoded, taken whole, with no dot segments, query or fragment read into it. So that
// every name has one form, the rest is one path segment: a "/", "?" or "#" in it must come
// percent-encoded. The name is 1 to 64 bytes of valid UTF-8 without control characters (C0,
// DEL, C1); nothing otherwise.
std::optional<std::string> room_from_path(std::string_view target);

}  // namespace quillmere::signal
