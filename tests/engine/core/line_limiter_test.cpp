// One line per key a second, with the count of what was held back.
#include "eng/core/line_limiter.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <string>

#include "eng/core/log.hpp"

namespace {

using namespace std::chrono_literals;
using eng::log::LineLimiter;

TEST(LineLimiter, OneLinePerKeyAPeriodCountingWhatItHeldBack) {
  LineLimiter limiter;
  const LineLimiter::Clock::time_point t0{};
  EXPECT_EQ(limiter.admit("junk|a", t0), 0u);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(limiter.admit("junk|a", t0 + 100ms));
  // Another key has a second of its own.
  EXPECT_EQ(limiter.admit("junk|b", t0 + 200ms), 0u);
  EXPECT_FALSE(limiter.admit("junk|a", t0 + 999ms));
  EXPECT_EQ(limiter.admit("junk|a", t0 + 1s), 6u);
  // The count starts again after each line.
  EXPECT_FALSE(limiter.admit("junk|a", t0 + 1500ms));
  EXPECT_EQ(limiter.admit("junk|a", t0 + 2s), 1u);
  EXPECT_EQ(limiter.admit("junk|a", t0 + 10s), 0u);
}

TEST(LineLimiter, ForgetsTheIdlestKeyPastItsBound) {
  LineLimiter limiter;
  const LineLimiter::Clock::time_point t0{};
  for (std::size_t i = 0; i < LineLimiter::MAX_KEYS; ++i)
    limiter.admit("key" + std::to_string(i), t0 + std::chrono::milliseconds(i));
  EXPECT_FALSE(limiter.admit("key1", t0 + 300ms));
  // A new key pushes out key0, the idlest; key1 is still held.
  EXPECT_EQ(limiter.admit("new", t0 + 300ms), 0u);
  EXPECT_EQ(limiter.admit("key0", t0 + 300ms), 0u);
  EXPECT_FALSE(limiter.admit("key2", t0 + 300ms));
}

TEST(LineLimiter, WarnLimitedWritesTheHeldBackCountOnTheNextLine) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  sink->set_pattern("%v");
  auto logger = eng::log::logger("limitertest");
  logger->sinks().push_back(sink);
  LineLimiter limiter(0ms);
  eng::log::warn_limited(limiter, *logger, "k", "dropping {} from {}", "junk", "peer");
  LineLimiter slow;
  for (int i = 0; i < 3; ++i) eng::log::warn_limited(slow, *logger, "k", "held {}", i);
  const std::vector<std::string> lines = sink->last_formatted();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "dropping junk from peer\n");
  EXPECT_EQ(lines[1], "held 0\n");
  EXPECT_EQ(eng::log::held_back_suffix(2), " (2 more since the last line)");
  eng::log::drop("limitertest");
}

}  // namespace
