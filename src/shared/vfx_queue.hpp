// The frame's visual effect requests: gameplay pushes, the effects presentation spawns and empties.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace quillmere::vfx {

// Team-coloured droplets thrown in all upward directions.
struct DropletBurst {
  glm::vec3 position{0.0f};
  std::uint32_t count = 0;
  // Metres per second and metres, before each droplet's own factor.
  float speed = 0.0f;
  float size = 0.0f;
  std::uint8_t team = 0;
};

// A short team-coloured flash with a point light.
struct FlashRequest {
  glm::vec3 position{0.0f};
  std::uint8_t team = 0;
};

// One drip of ink below a muzzle.
struct SprayRequest {
  glm::vec3 position{0.0f};
  std::uint8_t team = 0;
};

struct VfxQueue {
  std::vector<DropletBurst> bursts;
  std::vector<FlashRequest> flashes;
  std::vector<SprayRequest> sprays;
};

}  // namespace quillmere::vfx
