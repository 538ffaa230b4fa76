// Whether the pause overlay is open; the match itself keeps running.
#pragma once

namespace quillmere::ui {

struct Paused {
  bool value = false;
};

}  // namespace quillmere::ui
