// Per-team recon: while a team's timer runs, that team sees every enemy. It sits with the match
// core because match start resets it and the abilities that set it build on the core.
#pragma once

#include <array>

namespace quillmere::abilities {

struct Intel {
  // Seconds of reveal left, indexed by team.
  std::array<float, 2> reveal{};
};

}  // namespace quillmere::abilities
