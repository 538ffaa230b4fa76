// The signalling server's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillmere::signal {

// The client links to at most 15 others, so no room can usefully hold more than 16.
constexpr std::size_t MAX_ROOM_SIZE = 16;
// The room socket takes relayed messages up to 256 KiB, so a larger cap would only relay what
// the receiver drops.
constexpr std::size_t MAX_MESSAGE_CAP = 256u << 10;

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 3536;                  // 0: any free port, printed at start
  std::optional<std::uint64_t> id_base;       // test option: fixed high half of the first id - 1
  double idle_timeout_s = 30.0;               // test option
  std::size_t output_cap_bytes = 1u << 20;    // test option
  std::size_t max_message_bytes = 64u << 10;  // one client message, however fragmented
  std::optional<int> backlog;                 // absent: the system's largest
  double handshake_timeout_s = 5.0;           // from accept to the finished WebSocket upgrade
  std::size_t max_handshakes = 64;            // connections not yet upgraded, all sources
  std::size_t max_connections = 512;          // about 10 KB each once joined
  // Each source address (an IPv6 /64 as one) gets a small share, so a few cannot lock the rest
  // out; the shares still let a room of 8 on one machine meet.
  std::size_t max_per_address = 16;
  std::size_t max_handshakes_per_address = 8;
  std::size_t max_rooms = 128;
  std::size_t max_rooms_per_address = 4;
  std::size_t room_size = 8;  // the game's room
};

// The option table of --help.
extern const char* const SERVER_USAGE;

// The options of SERVER_USAGE; the error text on anything else. "--help" gives the empty text.
std::variant<ServerOptions, std::string> parse_server_options(const std::vector<std::string>& args);

}  // namespace quillmere::signal
