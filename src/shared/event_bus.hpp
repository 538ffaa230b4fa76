// The lists every gameplay event and combat visual travel through: the local list the consumer
// applies, and the outgoing lists online play sends to the other peers.
#pragma once

#include <vector>

#include "shared/combat_record.hpp"
#include "shared/sim_event.hpp"

namespace quillmere::net {

struct EventBus {
  std::vector<SimEvent> local;
  std::vector<SimEvent> outgoing;
  std::vector<CombatRecord> outgoing_combat;
};

// Every emitter goes through this: an event lands on both lists, local first. Only events
// received from peers go to `local` alone.
void push_sim_event(EventBus& bus, const SimEvent& event);

// Empties all three lists, for a match that starts with nothing carried over.
void clear_event_bus(EventBus& bus);

}  // namespace quillmere::net
