// Kill feed ageing and its text.
#include "ui/kill_feed_display.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "arena/places.hpp"
#include "eng/core/check.hpp"

namespace quillmere::ui {

// Ages the feed in place by taking dt off each time and dropping what has run out, then renders
// the remaining rows as text. A row with 0.01 s left is gone after a 0.016 s step.
void age_kill_feed(KillFeed& feed, float dt) {
  if (feed.banner) {
    feed.banner->seconds_left -= dt;
    if (feed.banner->seconds_left <= 0.0f) feed.banner.reset();
  }
  for (FeedEntry& entry : feed.entries) entry.seconds_left -= dt;
  std::erase_if(feed.entries, [](const FeedEntry& entry) { return entry.seconds_left <= 0.0f; });
}

std::string feed_text(const KillFeed& feed) {
  std::string text;
  for (const FeedEntry& entry : feed.entries) {
    // Checked before the table is indexed below, which has no bounds check of its own.
    CHECK(entry.place < arena::PLACES.size(), "a kill-feed row names no place of the arena");
    if (!text.empty()) text += '\n';
    text += fmt::format("{} KO'd {}  -  {}", entry.killer, entry.victim,
                        arena::PLACES[entry.place].display_name);
  }
  return text;
}

}  // namespace quillmere::ui
