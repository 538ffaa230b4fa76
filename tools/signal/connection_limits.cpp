// The connection caps, the per-source shares and the refusal log.
#include "signal/connection_limits.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <array>

namespace quillmere::signal {

std::string address_share_key(const std::string& host) {
  std::string bare = host;
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
    bare = bare.substr(1, bare.size() - 2);
  }
  GInetAddress* address = g_inet_address_new_from_string(bare.c_str());
  if (!address) return host;
  std::string key = host;
  if (g_inet_address_get_family(address) == G_SOCKET_FAMILY_IPV6) {
    std::array<guint8, 16> bytes{};
    std::copy_n(g_inet_address_to_bytes(address), bytes.size(), bytes.begin());
    constexpr std::array<guint8, 12> V4_MAPPED{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    GInetAddress* masked = nullptr;
    if (std::equal(V4_MAPPED.begin(), V4_MAPPED.end(), bytes.begin())) {
      masked = g_inet_address_new_from_bytes(bytes.data() + 12, G_SOCKET_FAMILY_IPV4);
    } else {
      std::fill(bytes.begin() + 8, bytes.end(), guint8{0});
      masked = g_inet_address_new_from_bytes(bytes.data(), G_SOCKET_FAMILY_IPV6);
    }
    gchar* text = g_inet_address_to_string(masked);
    bool v4 = g_inet_address_get_family(masked) == G_SOCKET_FAMILY_IPV4;
    key = v4 ? std::string(text) : "[" + std::string(text) + "]/64";
    g_free(text);
    g_object_unref(masked);
  }
  g_object_unref(address);
  return key;
}

std::optional<Refusal> ConnectionCounts::check(const std::string& source,
                                               const ConnectionCaps& caps) const {
  if (total_ >= caps.connections) return Refusal::connections;
  if (handshaking_ >= caps.handshakes) return Refusal::handshakes;
  if (from(source) >= caps.per_address) return Refusal::per_address;
  if (handshaking_from(source) >= caps.handshakes_per_address) {
    return Refusal::handshakes_per_address;
  }
  return std::nullopt;
}

void ConnectionCounts::opened(const std::string& source) {
  ++total_;
  ++handshaking_;
  Source& counts = per_source_[source];
  ++counts.open;
  ++counts.handshaking;
}

void ConnectionCounts::upgraded(const std::string& source) {
  if (handshaking_ > 0) --handshaking_;
  auto it = per_source_.find(source);
  if (it != per_source_.end() && it->second.handshaking > 0) --it->second.handshaking;
}

void ConnectionCounts::closed(const std::string& source, bool was_upgraded) {
  if (total_ > 0) --total_;
  if (!was_upgraded) upgraded(source);
  auto it = per_source_.find(source);
  if (it == per_source_.end()) return;
  if (--it->second.open == 0) per_source_.erase(it);
}

std::size_t ConnectionCounts::from(const std::string& source) const {
  auto it = per_source_.find(source);
  return it == per_source_.end() ? 0 : it->second.open;
}

std::size_t ConnectionCounts::handshaking_from(const std::string& source) const {
  auto it = per_source_.find(source);
  return it == per_source_.end() ? 0 : it->second.handshaking;
}

std::size_t ConnectionCounts::busiest_address() const {
  std::size_t most = 0;
  for (const auto& [source, counts] : per_source_) most = std::max(most, counts.open);
  return most;
}

std::size_t ConnectionCounts::busiest_handshaker() const {
  std::size_t most = 0;
  for (const auto& [source, counts] : per_source_) most = std::max(most, counts.handshaking);
  return most;
}

bool RoomShares::fits(const std::string& source, const std::string& room, std::size_t cap) const {
  auto it = peers_.find(source);
  if (it == peers_.end()) return cap > 0;
  return it->second.contains(room) || it->second.size() < cap;
}

void RoomShares::joined(const std::string& source, const std::string& room) {
  ++peers_[source][room];
}

void RoomShares::left(const std::string& source, const std::string& room) {
  auto it = peers_.find(source);
  if (it == peers_.end()) return;
  auto in_room = it->second.find(room);
  if (in_room == it->second.end()) return;
  if (--in_room->second == 0) it->second.erase(in_room);
  if (it->second.empty()) peers_.erase(it);
}

std::size_t RoomShares::rooms_of(const std::string& source) const {
  auto it = peers_.find(source);
  return it == peers_.end() ? 0 : it->second.size();
}

std::size_t RoomShares::busiest() const {
  std::size_t most = 0;
  for (const auto& [source, rooms] : peers_) most = std::max(most, rooms.size());
  return most;
}

bool RefusalLog::refused(Refusal kind, std::uint64_t count) {
  std::uint64_t& refused = refused_[static_cast<std::size_t>(kind)];
  bool first = refused == 0 && count > 0;
  refused += count;
  return first;
}

std::optional<std::uint64_t> RefusalLog::settle(Refusal kind, bool still_refusing) {
  auto index = static_cast<std::size_t>(kind);
  std::uint64_t spell = refused_[index];
  if (spell == 0) return std::nullopt;
  if (still_refusing || spell != at_last_tick_[index]) {
    at_last_tick_[index] = spell;
    return std::nullopt;
  }
  refused_[index] = at_last_tick_[index] = 0;
  return spell;
}

}  // namespace quillmere::signal
