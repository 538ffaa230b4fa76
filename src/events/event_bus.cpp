// The bus rules shared by every emitter.
#include "events/event_bus.hpp"

namespace quillmere::net {

void push_sim_event(EventBus& bus, const SimEvent& event) {
  bus.local.push_back(event);
  bus.outgoing.push_back(event);
}

void clear_event_bus(EventBus& bus) {
  bus.local.clear();
  bus.outgoing.clear();
  bus.outgoing_combat.clear();
}

void discard_unsent_events(eng::ResMut<EventBus> bus) {
  // Touch the resource only when there is something to drop, so it is not marked changed idly.
  if (bus.read().outgoing.empty() && bus.read().outgoing_combat.empty()) return;
  bus->outgoing.clear();
  bus->outgoing_combat.clear();
}

}  // namespace quillmere::net
