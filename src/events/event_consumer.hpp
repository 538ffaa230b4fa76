// The one consumer of gameplay events: once per frame it applies every event of the bus's local
// list, on every peer alike, changing only what this machine simulates.
#pragma once

#include <vector>

#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "events/applied_events.hpp"
#include "events/event_world.hpp"
#include "shared/event_bus.hpp"
#include "sim/champion.hpp"

namespace quillmere::events {

// Applies one event; a malformed one (possible only from a peer) is dropped with a log line.
void apply_sim_event(EventWorld& world, const net::SimEvent& event);

// Buffers the consumer keeps between runs, so a frame allocates nothing of its own.
struct ConsumerBuffers {
  std::vector<net::SimEvent> taken;
  std::vector<sim::Champion*> champions;
};

// Takes the whole local list at the start: events pushed while it runs (knock-outs with their
// splats, pings and marks) wait in the emptied list for the next run. What owners above the
// match show or react to is published through `published`.
void apply_sim_events(eng::Commands commands, EventLookups lookups, EventTargets targets,
                      eng::ResMut<net::EventBus> bus, EventCues cues, AppliedWriters published,
                      eng::Query<sim::Champion&> champions, eng::Local<ConsumerBuffers> buffers);

}  // namespace quillmere::events
