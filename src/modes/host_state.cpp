// Applying the host's state and match end, with the checks a peer's values need.
#include "modes/host_state.hpp"

#include <algorithm>
#include <cmath>

namespace quillmere::modes {

// Merges the host's periodic message into local state value by value, so one refused zone or time
// does not hold back the others, while the match-end message replaces the scores outright.
void apply_host_state(modes::ModeState& state, sim::MatchClock& clock, const HostState& host) {
  for (std::size_t team = 0; team < 2; ++team)
    state.scores[team] = std::fmax(state.scores[team], host.scores[team]);
  const std::size_t shared = std::min(state.zones.size(), host.zones.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const HostZone& zone = host.zones[i];
    // Checked before either write, so a refused zone never pairs a new progress with an old owner.
    if (!std::isfinite(zone.progress) || (zone.owner && *zone.owner > 1)) continue;
    state.zones[i].progress = zone.progress;
    state.zones[i].owner = zone.owner;
  }
  if (clock.follower && std::isfinite(host.elapsed)) clock.elapsed = host.elapsed;
}

void apply_host_match_end(modes::ModeState& state, sim::MatchClock& clock,
                          std::array<float, 2> scores) {
  state.scores = scores;
  clock.force_end = true;
}

}  // namespace quillmere::modes
