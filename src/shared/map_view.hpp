// The minimap's big-map flags, written by local input and match start, read by the minimap HUD.
#pragma once

namespace quillmere::minimap {

struct MapView {
  // The big-map control is held this frame.
  bool map_held = false;
  // The big map is toggled open.
  bool map_open = false;
};

}  // namespace quillmere::minimap
