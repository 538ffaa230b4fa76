// The mode state of a new match, made from its set-up before anything else enters the match.
#pragma once

#include <cstdint>

#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "modes/mode_state.hpp"
#include "shared/match_setup.hpp"

namespace quillmere::modes {

// The larger team's number of slot records; records of no team count for neither.
std::uint32_t players_per_team(const MatchSetup& setup);

// On entering a match: the fresh mode state of the set-up's mode (Paint Control for a byte past
// the table). Runs first, so scores never carry over from the last match and the objectives'
// owners find this match's zones.
void start_mode(eng::Res<MatchSetup> setup, eng::Res<arena::Arena> arena,
                eng::ResMut<ModeState> state);

}  // namespace quillmere::modes
