// The one registration table of every game system: schedule, state, run
// condition and ordering. A system appears here once it exists.
#pragma once

#include "eng/app/app.hpp"

namespace quillmere {

void register_game_systems(eng::App& app);

}  // namespace quillmere
