// The connection caps and the refusal log.
#include "signal/connection_limits.hpp"

#include <algorithm>

namespace quillmere::signal {

std::optional<Refusal> ConnectionCounts::check(const std::string& host,
                                               const ConnectionCaps& caps) const {
  if (total_ >= caps.connections) return Refusal::connections;
  if (handshaking_ >= caps.handshakes) return Refusal::handshakes;
  if (from(host) >= caps.per_address) return Refusal::per_address;
  return std::nullopt;
}

void ConnectionCounts::opened(const std::string& host) {
  ++total_;
  ++handshaking_;
  ++per_host_[host];
}

void ConnectionCounts::upgraded() {
  if (handshaking_ > 0) --handshaking_;
}

void ConnectionCounts::closed(const std::string& host, bool was_upgraded) {
  if (total_ > 0) --total_;
  if (!was_upgraded) upgraded();
  auto it = per_host_.find(host);
  if (it == per_host_.end()) return;
  if (--it->second == 0) per_host_.erase(it);
}

std::size_t ConnectionCounts::from(const std::string& host) const {
  auto it = per_host_.find(host);
  return it == per_host_.end() ? 0 : it->second;
}

std::size_t ConnectionCounts::busiest_address() const {
  std::size_t most = 0;
  for (const auto& [host, count] : per_host_) most = std::max(most, count);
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
