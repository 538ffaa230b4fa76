// The bots' inbox reader.
#include "bots/stimuli_systems.hpp"

namespace quillmere::bots {

// Appends the unread hit, knock-out and ping messages to the matching Stimuli lists. Nothing is
// emptied here, so entries pile up until the lists' consumer clears them.
void read_stimuli(eng::MessageReader<events::HitApplied> hits,
                  eng::MessageReader<events::KnockoutApplied> knockouts,
                  eng::MessageReader<events::PingApplied> pings, eng::ResMut<Stimuli> stimuli) {
  // With nothing to read, stimuli is not touched at all.
  if (hits.is_empty() && knockouts.is_empty() && pings.is_empty()) return;
  hits.read([&](const events::HitApplied& h) {
    stimuli->hits.push_back(SlotPair{h.victim, h.attacker});
  });
  knockouts.read([&](const events::KnockoutApplied& ko) {
    stimuli->knockouts.push_back(SlotPair{ko.victim, ko.attacker});
  });
  pings.read([&](const events::PingApplied& p) {
    stimuli->pings.push_back(PingStimulus{p.kind, p.sender, p.team, p.position});
  });
}

}  // namespace quillmere::bots
