// Per-team recon: while a team's timer runs, that team sees every enemy.
#pragma once

#include <array>

#include "eng/app/system_param.hpp"

namespace quillmere::abilities {

struct Intel {
  // Seconds of reveal left, indexed by team.
  std::array<float, 2> reveal{};
};

// On entering a match: no team starts with recon.
void reset_intel(eng::ResMut<Intel> intel);

}  // namespace quillmere::abilities
