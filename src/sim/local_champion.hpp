// Which champion is the local one: the HUD, the camera, the cues, the match end and the event
// consumer all follow the same champion, so they share this rule.
#pragma once

#include <span>

#include "eng/ecs/query.hpp"
#include "sim/champion.hpp"

namespace quillmere::sim {

// The first champion, in spawn order, that the local player controls; none in a match watched
// from outside.
const Champion* local_champion(const eng::Query<const Champion&>& champions);
const Champion* local_champion(std::span<const Champion> champions);
Champion* local_champion(std::span<Champion* const> champions);

}  // namespace quillmere::sim
