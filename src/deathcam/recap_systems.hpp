// The death recap's systems: it keeps the local champion's damage and builds the recap from what
// the match applied, in that order, and starts each match empty.
#pragma once

#include "eng/app/system_param.hpp"
#include "events/applied_events.hpp"
#include "shared/death_recap.hpp"
#include "shared/match_setup.hpp"

namespace quillmere::deathcam {

void read_applied_damage(eng::MessageReader<events::RecapEntry> entries,
                         eng::Res<ChampionNames> names, eng::ResMut<DeathRecap> recap);

// On entering a match: damage log empty, no recap, no killer, nothing dealt, not viewing.
void reset_death_recap(eng::ResMut<DeathRecap> recap);

}  // namespace quillmere::deathcam
