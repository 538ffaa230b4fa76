// The consumer's run: take the local list, check each event, dispatch it by kind.
#include "events/event_consumer.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "eng/core/log.hpp"
#include "events/event_checks.hpp"
#include "events/event_handlers.hpp"
#include "events/knockout.hpp"

namespace quillmere::events {

namespace {

// Empties the bus's local list and applies its events in order, handing each one to the handler
// for its kind. apply_sim_events gathers the champions and resources into an EventWorld, and
// apply_sim_event checks an event before Dispatch passes it on. Handlers share that world, so a
// later event sees what an earlier one changed.
struct Dispatch {
  EventWorld& world;
  void operator()(const net::Spawned& e) const { apply_spawned(world, e); }
  void operator()(const paint::PaintSplat& e) const { apply_paint_splat(world, e); }
  void operator()(const net::Hit& e) const { apply_hit(world, e); }
  void operator()(const net::Knockout& e) const { apply_knockout(world, e); }
  void operator()(const net::Status& e) const { apply_status(world, e); }
  void operator()(const net::TeamEffect& e) const { apply_team_effect(world, e); }
  void operator()(const net::Cataclysm& e) const { apply_cataclysm(world, e); }
  void operator()(const net::Ability& e) const { apply_ability(world, e); }
  void operator()(const net::Core& e) const { apply_core(world, e); }
  void operator()(const net::Ping& e) const { apply_ping(world, e); }
  void operator()(const net::LoadoutChange& e) const { apply_loadout_change(world, e); }
};

}  // namespace

void apply_sim_event(EventWorld& world, const net::SimEvent& event) {
  // The check must come before the visit, because the handlers rely on its bounds.
  if (const std::optional<std::string_view> fault = malformed_event(event)) {
    // The logged kind is the event's position in the variant, counted from 0.
    eng::log::logger("quillmere::sim")
        ->warn("dropped malformed event kind={}: {}", event.index(), *fault);
    return;
  }
  std::visit(Dispatch{world}, event);
}

void apply_sim_events(eng::Commands commands, EventLookups lookups, EventTargets targets,
                      eng::ResMut<net::EventBus> bus, EventCues cues, AppliedWriters published,
                      eng::Query<sim::Champion&> champions, eng::Local<ConsumerBuffers> buffers) {
  // Testing through read() leaves the bus unmarked as changed on a frame without events.
  if (bus.read().local.empty()) return;
  // Swapping keeps both buffers' capacity; the bus's list is empty for the events pushed below.
  std::vector<net::SimEvent>& taken = buffers->taken;
  // Whatever this buffer holds becomes the bus's list at the swap, so leftovers would be applied
  // again in the next run.
  taken.clear();
  std::swap(taken, bus->local);

  std::vector<sim::Champion*>& found = buffers->champions;
  // Pointers from the last run must go, since champions may have moved or despawned since.
  found.clear();
  for (auto [entity, champion] : champions) found.push_back(&champion);

  // The world refers to this function's parameters and spans the found list, so it must not
  // outlive the call, and the list must not grow while events are applied.
  EventWorld world{.commands = commands,
                   .arena = *lookups.arena,
                   .grid = targets.grid,
                   .clock = targets.clock,
                   .bus = bus,
                   .vfx = cues.vfx,
                   .sfx = cues.sfx,
                   .xp = targets.xp,
                   .intel = targets.intel,
                   .mode = targets.mode,
                   .names = *lookups.names,
                   .spawn_memory = targets.spawn_memory,
                   .published = published,
                   .champions = found};
  for (const net::SimEvent& event : taken) apply_sim_event(world, event);
  taken.clear();
}

}  // namespace quillmere::events
