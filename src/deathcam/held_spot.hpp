// How long each champion has stayed alive and near one spot: the death recap names a killer
// who held a spot, and spawn scoring favours points near freshly spawned teammates.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::deathcam {

// Moving farther than this from the anchor starts the hold again.
inline constexpr float HELD_SPOT_RADIUS = 5.0f;

void step_held_spot(sim::Champion& champion, bool playing, float dt);

void track_held_spot(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                     eng::Query<sim::Champion&> champions);

}  // namespace quillmere::deathcam
