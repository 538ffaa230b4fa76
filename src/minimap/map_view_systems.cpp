// The big map's reset.
#include "minimap/map_view_systems.hpp"

namespace quillmere::minimap {

void reset_map_view(eng::Res<LaunchOptions> options, eng::ResMut<MapView> view) {
  view->map_open = options->map_open;
}

}  // namespace quillmere::minimap
