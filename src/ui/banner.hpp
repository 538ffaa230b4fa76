// Raising the kill feed's one banner line.
#pragma once

#include <glm/vec4.hpp>
#include <string>
#include <utility>

#include "ui/kill_feed.hpp"

namespace quillmere::ui {

// A new banner always replaces the one on show, whatever time it had left.
inline void set_banner(KillFeed& feed, std::string text, glm::vec4 colour, float seconds) {
  feed.banner = Banner{std::move(text), colour, seconds};
}

}  // namespace quillmere::ui
