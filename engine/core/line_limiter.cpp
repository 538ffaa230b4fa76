// The per-key line limiter.
#include "eng/core/line_limiter.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace eng::log {

// Decides which log lines pass, one key at a time. admit() searches the remembered entries
// linearly, and the count it returns is worded by held_back_suffix().
std::optional<std::uint64_t> LineLimiter::admit(std::string_view key, Clock::time_point now) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& entry) { return entry.key == key; });
  if (it == entries_.end()) {
    if (entries_.size() >= MAX_KEYS) {
      // Forgetting a key costs at most one early line for it.
      auto oldest =
          std::min_element(entries_.begin(), entries_.end(),
                           [](const Entry& a, const Entry& b) { return a.last < b.last; });
      entries_.erase(oldest);
    }
    entries_.push_back(Entry{std::string(key), now, 0});
    return std::uint64_t{0};
  }
  // Held calls leave `last` alone, so a steady flood still gets through once per period. With a
  // one-second period, calls at 0, 0.4, 0.9 and 1.0 s give 0, none, none and 2.
  if (now - it->last < period_) {
    ++it->held;
    return std::nullopt;
  }
  it->last = now;
  return std::exchange(it->held, 0);
}

std::string held_back_suffix(std::uint64_t held) {
  if (held == 0) return {};
  return fmt::format(" ({} more since the last line)", held);
}

}  // namespace eng::log
