// The bots' per-frame inboxes: what the event consumer saw happen, which the bot brain reads and
// empties every frame.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "shared/ping_kind.hpp"

namespace quillmere::bots {

struct SlotPair {
  std::uint8_t victim = 0;
  std::uint8_t attacker = 0;

  bool operator==(const SlotPair&) const = default;
};

struct PingStimulus {
  callouts::PingKind kind = callouts::PingKind::Enemy;
  // The pinging champion.
  std::uint8_t slot = 0;
  // The team the ping addresses; bots filter by it.
  std::uint8_t team = 0;
  // Metres.
  glm::vec3 point{0.0f};
};

// Every peer fills every list, whichever team an event concerns.
struct Stimuli {
  std::vector<SlotPair> hits;
  std::vector<SlotPair> knockouts;
  std::vector<PingStimulus> pings;
};

}  // namespace quillmere::bots
