// The stand-in for sending while there is no room.
#include "events/unsent_events.hpp"

namespace quillmere::events {

void discard_unsent_events(eng::ResMut<net::EventBus> bus) {
  // Touch the resource only when there is something to drop, so it is not marked changed idly.
  if (bus.read().outgoing.empty() && bus.read().outgoing_combat.empty()) return;
  bus->outgoing.clear();
  bus->outgoing_combat.clear();
}

}  // namespace quillmere::events
