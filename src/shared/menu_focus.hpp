// The focus order of the focused menu button, shared by every screen's buttons.
#pragma once

#include <cstdint>

namespace quillmere::ui {

// A button is focused when its focus order equals `order`.
struct MenuFocus {
  std::uint8_t order = 0;

  bool operator==(const MenuFocus&) const = default;
};

}  // namespace quillmere::ui
