// The application's screens as one engine state; every screen and the match hang off it.
#pragma once

#include <cstdint>

namespace quillmere {

enum class AppState : std::uint8_t {
  Menu = 0,
  Lobby = 1,
  Armory = 2,
  Options = 3,
  Match = 4,
  Results = 5
};

}  // namespace quillmere
