// The main menu's room code and the mode of the next practice match or room.
#pragma once

#include <array>
#include <cstdint>

namespace quillmere {

struct RoomSetup {
  // Four Unicode scalar values; the menu shows and joins this code when the
  // command line names no room.
  std::array<char32_t, 4> code{U'P', U'L', U'A', U'Y'};
  // GameMode byte 0..4.
  std::uint8_t mode = 0;
  // Position 0..3 of the code letter the next typed letter replaces.
  std::uint8_t cursor = 0;
  // Some menu button was pressed last frame: a pointer or touch press acts only on the frame
  // it begins, even when the screen is rebuilt under it.
  bool press_latch = false;
};

}  // namespace quillmere
