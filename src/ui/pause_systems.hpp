// The pause flag's owner: each match opens paused only when the command line asks for it.
#pragma once

#include "eng/app/system_param.hpp"
#include "shared/launch_options.hpp"
#include "shared/paused.hpp"

namespace quillmere::ui {

// On entering a match: paused exactly when "--paused" was given.
void reset_paused(eng::Res<LaunchOptions> options, eng::ResMut<Paused> paused);

}  // namespace quillmere::ui
