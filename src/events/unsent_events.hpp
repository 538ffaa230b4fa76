// Dropping what nobody sends: without a room socket the outgoing lists would grow for ever and
// flood a room joined later.
#pragma once

#include "eng/app/system_param.hpp"
#include "shared/event_bus.hpp"

namespace quillmere::events {

// Registered only while no room socket exists.
void discard_unsent_events(eng::ResMut<net::EventBus> bus);

}  // namespace quillmere::events
