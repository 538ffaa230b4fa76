// The mode state's own start: every match begins with the state its set-up's mode asks for.
#pragma once

#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "modes/mode_state.hpp"
#include "shared/match_setup.hpp"

namespace quillmere::modes {

// The larger team's number of slot records; records of no team count for neither.
std::uint32_t players_per_team(const MatchSetup& setup);

// On entering a match, before the champions start: the fresh state of the set-up's mode (Paint
// Control for a byte past the table), so scores never carry over from the last match.
void reset_mode_state(eng::Res<MatchSetup> setup, eng::Res<arena::Arena> arena,
                      eng::ResMut<ModeState> state);

}  // namespace quillmere::modes
