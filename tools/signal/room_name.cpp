// Decoding and checking of room names.
#include "signal/room_name.hpp"

#include <glib.h>

#include "eng/net/room_url.hpp"

namespace quillmere::signal {

std::optional<std::string> room_from_path(std::string_view target) {
  if (!target.starts_with('/')) return std::nullopt;
  std::string_view segment = target.substr(1);
  if (segment.find_first_of("/?#") != std::string_view::npos) return std::nullopt;
  auto room = eng::percent_decode(segment);
  if (!room || room->empty() || room->size() > MAX_ROOM_NAME_BYTES) return std::nullopt;
  if (!g_utf8_validate(room->data(), static_cast<gssize>(room->size()), nullptr)) {
    return std::nullopt;
  }
  for (const char* p = room->c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
  }
  // An embedded NUL ends the walk above early; it is a control character too.
  if (room->find('\0') != std::string::npos) return std::nullopt;
  return room;
}

}  // namespace quillmere::signal
