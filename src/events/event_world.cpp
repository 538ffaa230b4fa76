// Lookups and cue helpers shared by the event handlers.
#include "events/event_world.hpp"

#include <utility>

#include "profile/loadouts.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::events {

// Finds champions for the event handlers and turns their sounds and banners into queued requests
// or messages. The helpers keep no state and work through the EventWorld they are given. Lookups
// may return null, which callers must test.
sim::Champion* champion_in_slot(const EventWorld& world, std::uint8_t slot) {
  for (sim::Champion* champion : world.champions) {
    if (champion->slot == slot) return champion;
  }
  return nullptr;
}

sim::Champion* local_champion(const EventWorld& world) {
  return sim::local_champion(world.champions);
}

void queue_cue(EventWorld& world, audio::SoundCue cue) {
  world.sfx->requests.push_back(audio::SfxRequest{cue, false, glm::vec3{0.0f}});
}

void queue_cue_at(EventWorld& world, audio::SoundCue cue, glm::vec3 position) {
  world.sfx->requests.push_back(audio::SfxRequest{cue, true, position});
}

void raise_banner(EventWorld& world, std::string text, glm::vec4 colour, float seconds) {
  world.published.banners.write(ui::BannerRequest{std::move(text), colour, seconds});
}

std::string slot_display_name(const EventWorld& world, std::uint8_t slot) {
  // The mask keeps the index within 0 to 15, while the name is built from the full slot.
  return profile::champion_display_name(slot, world.names.reforges[slot & 15]);
}

float knockout_wait(const sim::Champion& champion, modes::GameMode mode) {
  // A respawn perk of 0.8 gives 4 s in Paint Control and 2.8 s in other modes.
  return champion.stats.perks.respawn * (mode == modes::GameMode::PaintControl ? 5.0f : 3.5f);
}

}  // namespace quillmere::events
