// Room URL checks and percent coding.
#include "eng/net/room_url.hpp"

#include <algorithm>
#include <cstdint>

namespace eng {

namespace {

bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_host_char(char c) { return is_unreserved(c) || c == ':' || c == '[' || c == ']'; }

}  // namespace

std::optional<std::string> websocket_handshake_url(std::string_view room_url) {
  std::string_view scheme;
  std::string_view rest;
  if (room_url.starts_with("ws://")) {
    scheme = "http://";
    rest = room_url.substr(5);
  } else if (room_url.starts_with("wss://")) {
    scheme = "https://";
    rest = room_url.substr(6);
  } else {
    return std::nullopt;
  }
  std::size_t slash = rest.find('/');
  std::string_view host = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  if (host.empty() || !std::all_of(host.begin(), host.end(), is_host_char)) return std::nullopt;
  std::string url(scheme);
  url += host;
  url += '/';
  if (!path.empty()) url += room_path_segment(path.substr(1));
  return url;
}

std::string room_path_segment(std::string_view room) {
  if (room == "." || room == "..") return room.size() == 1 ? "%2E" : "%2E%2E";
  return percent_encode(room);
}

std::string percent_encode(std::string_view text, std::string_view keep) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (is_unreserved(c) || keep.find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      // A signed char above 0x7F would be negative and index before DIGITS. For '/', 0x2F splits
      // into 2 and 15: "%2F".
      auto byte = static_cast<std::uint8_t>(c);
      out.push_back('%');
      out.push_back(DIGITS[byte >> 4]);
      out.push_back(DIGITS[byte & 0xF]);
    }
  }
  return out;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // The bounds are tested first: in "a%2" the '%' is at 1 and index 3 is past the end, so low is
    // -1.
    int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

}  // namespace eng
