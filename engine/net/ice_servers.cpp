// Conversion of "stun:"/"turn:" URLs with credentials into webrtcbin's URI forms.
#include "eng/net/ice_servers.hpp"

#include <string_view>

#include "eng/net/room_url.hpp"

namespace eng {

namespace {

struct IceUrl {
  std::string scheme;  // stun, turn or turns
  std::string host_port;
  std::string query;  // "?transport=tcp" or empty
};

// "scheme:host[:port][?query]", also with "//" after the colon. The host is a name, an IPv4
// address or a bracketed IPv6 address; the default port is added when none is given.
std::optional<IceUrl> parse_ice_url(std::string_view url) {
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  IceUrl parsed{std::string(url.substr(0, colon)), {}, {}};
  if (parsed.scheme != "stun" && parsed.scheme != "turn" && parsed.scheme != "turns") {
    return std::nullopt;
  }
  std::string_view rest = url.substr(colon + 1);
  if (rest.starts_with("//")) rest.remove_prefix(2);
  std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    parsed.query = std::string(rest.substr(question));
    rest = rest.substr(0, question);
  }
  if (rest.empty() || rest.find_first_of("@/ ") != std::string_view::npos) return std::nullopt;
  std::size_t bracket = rest.rfind(']');
  std::size_t port_colon = rest.rfind(':');
  bool has_port = port_colon != std::string_view::npos &&
                  (bracket == std::string_view::npos || port_colon > bracket);
  parsed.host_port = std::string(rest);
  if (has_port && port_colon + 1 == rest.size()) return std::nullopt;
  if (!has_port) parsed.host_port += parsed.scheme == "turns" ? ":5349" : ":3478";
  return parsed;
}

}  // namespace

WebRtcIceServers webrtc_ice_servers(const std::vector<IceServer>& servers) {
  WebRtcIceServers out;
  for (const IceServer& server : servers) {
    for (const std::string& url : server.urls) {
      auto parsed = parse_ice_url(url);
      if (!parsed) {
        out.skipped.push_back(url);
      } else if (parsed->scheme == "stun") {
        if (out.stun_server) {
          out.skipped.push_back(url);
        } else {
          out.stun_server = "stun://" + parsed->host_port;
        }
      } else {
        out.turn_servers.push_back(parsed->scheme + "://" + percent_encode(server.username) + ":" +
                                   percent_encode(server.credential) + "@" + parsed->host_port +
                                   parsed->query);
      }
    }
  }
  return out;
}

}  // namespace eng
