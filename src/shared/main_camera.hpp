// The marker of the single 3-D camera that draws the game: the world presentation spawns and
// moves it, and the HUD, pings and death recap project world points through it.
#pragma once

namespace quillmere::render {

struct MainCamera {};

}  // namespace quillmere::render
