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
  connections,             // --max-connections
  handshakes,              // --max-handshakes
  per_address,             // --max-per-address
  handshakes_per_address,  // --max-handshakes-per-address
  handshake_timeout,       // closed at --handshake-timeout
  rooms,                   // --max-rooms
  rooms_per_address,       // --max-rooms-per-address
  room_full,               // --room-size
};
constexpr std::size_t REFUSAL_KINDS = 8;

// What one source counts as for the per-address shares: an IPv4 address as it is (also when
// mapped into IPv6), an IPv6 address by its /64, which one subscriber usually holds whole.
// `host` is an address as text, IPv6 with or without brackets; anything else is kept as it is.
std::string address_share_key(const std::string& host);

struct ConnectionCaps {
  std::size_t connections = 0;
  std::size_t handshakes = 0;
  std::size_t per_address = 0;
  std::size_t handshakes_per_address = 0;
};

// Open connections, those still before their WebSocket upgrade, and both per source address
// (a share key of address_share_key).
class ConnectionCounts {
 public:
  // The cap a new connection from `source` would pass; nothing when it fits all of them.
  std::optional<Refusal> check(const std::string& source, const ConnectionCaps& caps) const;
  void opened(const std::string& source);
  void upgraded(const std::string& source);
  void closed(const std::string& source, bool was_upgraded);

  std::size_t total() const { return total_; }
  std::size_t handshaking() const { return handshaking_; }
  std::size_t from(const std::string& source) const;
  std::size_t handshaking_from(const std::string& source) const;
  // The most connections, and the most unfinished upgrades, any one source has open.
  std::size_t busiest_address() const;
  std::size_t busiest_handshaker() const;

 private:
  struct Source {
    std::size_t open = 0;
    std::size_t handshaking = 0;
  };
  std::size_t total_ = 0;
  std::size_t handshaking_ = 0;
  std::map<std::string, Source> per_source_;
};

// The rooms each source has peers in: a source may be in only so many rooms at once, so a few
// sources cannot take every room the server allows.
class RoomShares {
 public:
  // Whether a peer from `source` may join `room` with at most `cap` rooms per source.
  bool fits(const std::string& source, const std::string& room, std::size_t cap) const;
  void joined(const std::string& source, const std::string& room);
  void left(const std::string& source, const std::string& room);
  std::size_t rooms_of(const std::string& source) const;
  // The most rooms any one source is in.
  std::size_t busiest() const;

 private:
  std::map<std::string, std::map<std::string, std::size_t>> peers_;  // source -> room -> peers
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
