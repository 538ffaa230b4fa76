// Admission of new connections against the server's caps, and the log-once bookkeeping of
// refusals, apart from the server so the rules can be checked without sockets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace quillmere::signal {

enum class Refusal : std::size_t {
  connections,        // --max-connections
  handshakes,         // --max-handshakes
  per_address,        // --max-per-address
  handshake_timeout,  // closed at --handshake-timeout
  rooms,              // --max-rooms
  room_full,          // --room-size
};
constexpr std::size_t REFUSAL_KINDS = 6;

struct ConnectionCaps {
  std::size_t connections = 0;
  std::size_t handshakes = 0;
  std::size_t per_address = 0;
};

// Open connections, those still before their WebSocket upgrade, and those per source address.
class ConnectionCounts {
 public:
  // The cap a new connection from `host` would pass; nothing when it fits all of them.
  std::optional<Refusal> check(const std::string& host, const ConnectionCaps& caps) const;
  void opened(const std::string& host);
  void upgraded();
  void closed(const std::string& host, bool was_upgraded);

  std::size_t total() const { return total_; }
  std::size_t handshaking() const { return handshaking_; }
  std::size_t from(const std::string& host) const;
  // The most connections any one address has open.
  std::size_t busiest_address() const;

 private:
  std::size_t total_ = 0;
  std::size_t handshaking_ = 0;
  std::map<std::string, std::size_t> per_host_;
};

// A flood must not write a line per refused connection: each kind is logged when it starts
// refusing and once more, with its count, when its condition has cleared.
class RefusalLog {
 public:
  // Counts `count` refusals; true when they are the first since the kind last cleared (log then).
  bool refused(Refusal kind, std::uint64_t count = 1);
  // Called on every tick of the server's timer: a kind whose condition no longer holds and that
  // refused nothing since the previous tick ends its spell; the number refused in that spell.
  std::optional<std::uint64_t> settle(Refusal kind, bool still_refusing);

 private:
  std::array<std::uint64_t, REFUSAL_KINDS> refused_{};
  std::array<std::uint64_t, REFUSAL_KINDS> at_last_tick_{};
};

}  // namespace quillmere::signal
