// Adding a row to the kill feed, keeping only the newest rows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "ui/kill_feed.hpp"

namespace quillmere::ui {

inline constexpr float KILL_FEED_ROW_SECONDS = 5.0f;

inline void push_kill_feed(KillFeed& feed, std::string killer, std::string victim,
                           std::uint64_t place) {
  feed.entries.push_back(
      FeedEntry{std::move(killer), std::move(victim), KILL_FEED_ROW_SECONDS, place});
  if (feed.entries.size() > KILL_FEED_ROWS) feed.entries.erase(feed.entries.begin());
}

}  // namespace quillmere::ui
