// The bus rules shared by every emitter.
#include "shared/event_bus.hpp"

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

}  // namespace quillmere::net
