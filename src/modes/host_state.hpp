// Bringing this peer's mode state and clock in line with the host's periodic state and its
// match-end message. The values come from another peer, so bad ones are refused here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "modes/mode_state.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::modes {

struct HostZone {
  float progress = 0.0f;
  std::optional<std::uint8_t> owner;
};

struct HostState {
  std::array<float, 2> scores{};
  // In zone list order.
  std::vector<HostZone> zones;
  float elapsed = 0.0f;
};

// Scores rise to the host's (a NaN leaves ours); every zone both lists have takes the host's
// progress and owner; a follower's clock takes the host's elapsed time. A zone whose owner is
// not 0, 1 or none, or whose progress is not finite, is left as it is, and so is the clock for a
// non-finite time: an owner past the two scores would index out of them.
void apply_host_state(modes::ModeState& state, sim::MatchClock& clock, const HostState& host);

// The host ended the match: its scores stand and the clock ends play.
void apply_host_match_end(modes::ModeState& state, sim::MatchClock& clock,
                          std::array<float, 2> scores);

}  // namespace quillmere::modes
