// Packing a champion into its snapshot.
#include "sim/champion_snapshots.hpp"

namespace quillmere::sim {
namespace {

// Moves one flag to its bit index: bit(true, 3) gives 8, and a false flag gives 0 at any index.
// The position must stay within 0 to 7, or the cast to a byte drops the flag.
std::uint8_t bit(bool set, unsigned position) {
  return static_cast<std::uint8_t>((set ? 1u : 0u) << position);
}

}  // namespace

net::PeerSnapshot peer_snapshot_of(const Champion& champion) {
  net::PeerSnapshot snapshot;
  snapshot.slot = champion.slot;
  snapshot.position = champion.position;
  snapshot.velocity = champion.velocity;
  snapshot.yaw = champion.yaw;
  snapshot.pitch = champion.pitch;
  snapshot.health = champion.health;
  // These positions are the layout a reader has to match: submerged, swimming and grounded
  // together give 1 + 2 + 32 = 35.
  snapshot.state_bits = bit(champion.submerged, 0) | bit(champion.swimming, 1) |
                        bit(champion.knocked_out, 2) | bit(champion.climbing, 3) |
                        bit(champion.rolling, 4) | bit(champion.grounded, 5) |
                        bit(champion.firing, 6);
  // Timers and armour shrink to on or off here; what is left of them is not sent in these bits.
  snapshot.effect_bits = bit(champion.shield_time > 0.0f, 0) | bit(champion.armour > 0.0f, 1) |
                         bit(champion.secondary_timer > 0.0f, 2) |
                         bit(champion.active_special == HOVER_SPECIAL, 3);
  snapshot.perk_flags = champion.stats.perks.flags;
  snapshot.step_distance = champion.step_distance;
  return snapshot;
}

}  // namespace quillmere::sim
