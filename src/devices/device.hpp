// Deployed devices: mines, curlers, drones, sprinklers, clouds, turrets, strikes and the
// cataclysm charge that stand in the arena and act on their own for a while.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "eng/ecs/commands.hpp"
#include "eng/transform/transform.hpp"

namespace quillmere::devices {

enum class DeviceKind : std::uint8_t {
  Mine = 0,
  Curler = 1,
  HunterDrone = 2,
  Sprinkler = 3,
  SmokeCloud = 4,
  CausticMist = 5,
  RainCloud = 6,
  SentryTurret = 7,
  OrbitalStrike = 8,
  CataclysmCharge = 9,
};

inline constexpr std::uint8_t DEVICE_KIND_COUNT = 10;

// The first nine fields are the device description that deploying and replaying hand over.
struct Device {
  // Where the device stands or starts, metres.
  glm::vec3 position{0.0f};
  // Launch velocity of moving devices, m/s.
  glm::vec3 velocity{0.0f};
  // Seconds the device lasts (an orbital strike's delay).
  float life = 0.0f;
  // Effect radius, metres.
  float radius = 0.0f;
  float damage = 0.0f;
  // 0 or 1.
  std::uint8_t team = 0;
  // Owner's slot; 255 for a replayed device.
  std::uint8_t slot = 0;
  // DeviceKind byte 0..9.
  std::uint8_t kind = 0;
  // Damage source: 1 secondary, 2 special.
  std::uint8_t source = 1;
  float age = 0.0f;
  float timer = 0.0f;
  // This machine deployed it and computes its effects; false for a replay.
  bool live = true;
};

// The device's transform when it appears, by kind.
eng::Transform device_start_transform(const Device& device);

// Spawns one device entity, scoped to the match, with age and timer 0. A team above 1 or a kind
// above 9 can only come from a malformed peer record; such a device is refused.
void spawn_device(eng::Commands& commands, const Device& description, bool live);

}  // namespace quillmere::devices
