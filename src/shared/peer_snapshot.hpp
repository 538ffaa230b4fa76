// One champion's streamed state, as the peer that simulates it sends it to the others.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

namespace quillmere::net {

// Field order is the wire order.
struct PeerSnapshot {
  std::uint8_t slot = 0;
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float yaw = 0.0f;
  float pitch = 0.0f;
  float health = 0.0f;
  // Bit 0 submerged, 1 swimming, 2 knocked out, 3 climbing, 4 rolling, 5 grounded, 6 firing.
  std::uint8_t state_bits = 0;
  // Bit 0 shield, 1 armour, 2 pistol window, 3 hover special running.
  std::uint8_t effect_bits = 0;
  std::uint16_t perk_flags = 0;
  float step_distance = 0.0f;
};

}  // namespace quillmere::net
