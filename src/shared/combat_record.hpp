// The look of one projectile, throw, beam or device, sent beside the events so other peers can
// replay it as a visual that cannot hit, paint or hurt.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <variant>

namespace quillmere::net {

// Field order in every variant is the wire order.

struct ShotRecord {
  glm::vec3 origin{0.0f};
  glm::vec3 velocity{0.0f};
  std::uint8_t team = 0;
  // Shot model 0..4.
  std::uint8_t model = 0;
};

struct ThrowRecord {
  glm::vec3 origin{0.0f};
  glm::vec3 velocity{0.0f};
  std::uint8_t team = 0;
  // Seconds; 0 for secondaries without a fuse.
  float fuse = 0.0f;
};

struct BeamRecord {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  std::uint8_t team = 0;
};

struct DeviceRecord {
  // Device kind 0..9.
  std::uint8_t kind = 0;
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  std::uint8_t team = 0;
  float life = 0.0f;
  float radius = 0.0f;
};

// The alternative index is the wire variant index: keep the order.
using CombatRecord = std::variant<ShotRecord, ThrowRecord, BeamRecord, DeviceRecord>;

}  // namespace quillmere::net
