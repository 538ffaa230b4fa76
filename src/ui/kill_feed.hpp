// The short-lived announcements the match hands the HUD: kill-feed rows and one banner line.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::ui {

inline constexpr std::size_t KILL_FEED_ROWS = 5;

struct FeedEntry {
  std::string killer;
  std::string victim;
  // Display time left; 5.0 when pushed.
  float seconds_left = 5.0f;
  // Row of the arena's places where the knock-out happened.
  std::uint64_t place = 0;
};

struct Banner {
  std::string text;
  // sRGB with opacity.
  glm::vec4 colour{1.0f};
  float seconds_left = 0.0f;
};

struct KillFeed {
  // Oldest first, at most KILL_FEED_ROWS after a push.
  std::vector<FeedEntry> entries;
  std::optional<Banner> banner;
};

// Drops every row and the banner.
inline void clear_kill_feed(KillFeed& feed) {
  feed.entries.clear();
  feed.banner.reset();
}

}  // namespace quillmere::ui
