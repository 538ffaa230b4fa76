// The big map's owner: each match opens the big map only when the command line asks for it.
#pragma once

#include "eng/app/system_param.hpp"
#include "shared/launch_options.hpp"
#include "shared/map_view.hpp"

namespace quillmere::minimap {

// On entering a match: open exactly when "--map-open" was given.
void reset_map_view(eng::Res<LaunchOptions> options, eng::ResMut<MapView> view);

}  // namespace quillmere::minimap
