// The pings' systems: the team's pings the match applied are placed on show, and each match
// starts with none.
#pragma once

#include "callouts/pings.hpp"
#include "eng/app/system_param.hpp"
#include "events/applied_events.hpp"
#include "shared/match_setup.hpp"

namespace quillmere::callouts {

// Places every ping shown to this machine's team, named after its sender.
void read_applied_pings(eng::MessageReader<events::PingApplied> applied,
                        eng::Res<ChampionNames> names, eng::ResMut<Pings> pings);

// On entering a match: every list empty, every timer 0.
void reset_pings(eng::ResMut<Pings> pings);

}  // namespace quillmere::callouts
