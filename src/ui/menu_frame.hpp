// What the menu systems hand on to each other within one frame: the frame's inputs, the focus
// as it is being worked out and the one action taken. Rewritten by the first of them each frame.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>

#include "ui/menu_button.hpp"

namespace quillmere::ui {

// This frame's menu inputs.
struct MenuInput {
  glm::ivec2 step{0};
  bool tab = false;
  bool confirm = false;
  bool back = false;
};

struct MenuFrame {
  MenuInput input;
  // The focus after this frame's steps, hover and press; MenuFocus takes it once it is final.
  std::uint8_t order = 0;
  // At most one action a frame.
  std::optional<MenuButton> chosen;
};

}  // namespace quillmere::ui
