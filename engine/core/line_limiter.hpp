// Warnings that another program can trigger at will (a peer's junk packets, a client's bad
// frames) go through a limiter: one line per key a second, and the next line says how many were
// held back, so a flood cannot fill the log while every cause still shows.
#pragma once

#include <spdlog/logger.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::log {

class LineLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // Keys remembered at once; past it the key idle longest is forgotten.
  static constexpr std::size_t MAX_KEYS = 256;

  explicit LineLimiter(Clock::duration period = std::chrono::seconds(1)) : period_(period) {}

  // Whether a line for `key` may be written at `now`. When it may, the result is the number of
  // lines held back for that key since the last one written; when not, it is none and the call
  // is counted. Not thread-safe: each thread of work keeps its own limiter.
  std::optional<std::uint64_t> admit(std::string_view key, Clock::time_point now = Clock::now());

 private:
  struct Entry {
    std::string key;
    Clock::time_point last;
    std::uint64_t held = 0;
  };
  Clock::duration period_;
  std::vector<Entry> entries_;
};

// " (N more since the last line)" when lines were held back, else nothing.
std::string held_back_suffix(std::uint64_t held);

// Writes the warning when `limiter` lets a line for `key` through at `now`, with the held-back
// count.
template <class... Args>
void warn_limited_at(LineLimiter& limiter, LineLimiter::Clock::time_point now,
                     spdlog::logger& logger, std::string_view key,
                     fmt::format_string<Args...> format, Args&&... args) {
  if (!logger.should_log(spdlog::level::warn)) return;
  const std::optional<std::uint64_t> held = limiter.admit(key, now);
  if (!held) return;
  logger.warn("{}{}", fmt::format(format, std::forward<Args>(args)...), held_back_suffix(*held));
}

// The same on the wall clock.
template <class... Args>
void warn_limited(LineLimiter& limiter, spdlog::logger& logger, std::string_view key,
                  fmt::format_string<Args...> format, Args&&... args) {
  warn_limited_at(limiter, LineLimiter::Clock::now(), logger, key, format,
                  std::forward<Args>(args)...);
}

// A time point `seconds` after the clock's start: for callers that keep their own time.
inline LineLimiter::Clock::time_point line_time(double seconds) {
  return LineLimiter::Clock::time_point(std::chrono::duration_cast<LineLimiter::Clock::duration>(
      std::chrono::duration<double>(seconds)));
}

}  // namespace eng::log
