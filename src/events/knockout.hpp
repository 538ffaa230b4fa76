// The consequences of a knock-out, applied on every peer: the victim goes down, the attacker is
// credited, and the feed, recap, crowd, bots, spawn memory and mode hear of it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "events/event_world.hpp"
#include "shared/sim_event.hpp"

namespace quillmere::events {

// Every champion's loadout packed for the recap, in query order.
std::vector<std::uint32_t> collect_loadouts(std::span<sim::Champion* const> champions);

void apply_knockout(EventWorld& world, const net::Knockout& knockout);

}  // namespace quillmere::events
