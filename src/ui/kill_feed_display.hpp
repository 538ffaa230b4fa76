// How the HUD ages and shows the kill feed: the banner and the rows count down by the frame time
// while a match runs, and what has run out is dropped.
#pragma once

#include <string>

#include "ui/kill_feed.hpp"

namespace quillmere::ui {

// The banner first, then every row; a banner or row at 0 s or less after the step is dropped,
// the other rows keep their order.
void age_kill_feed(KillFeed& feed, float dt);

// The rows oldest first, "{killer} KO'd {victim}  -  {place}" joined by line breaks; empty with
// no rows. A row whose place is not a row of the arena's places stops the program.
std::string feed_text(const KillFeed& feed);

}  // namespace quillmere::ui
