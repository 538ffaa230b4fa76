// Barrier walls: short-lived team walls that stop the other team's projectiles, built on every
// peer from the same event and removed when their life runs out.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/transform/transform.hpp"

namespace quillmere::devices {

inline constexpr float BARRIER_THICKNESS = 0.3f;
inline constexpr float BARRIER_HEIGHT = 3.0f;

struct Barrier {
  // The foot of the wall at its middle, metres.
  glm::vec3 position{0.0f};
  // Extent along the long side, metres.
  float length = 0.0f;
  // Seconds left.
  float life = 0.0f;
  std::uint8_t team = 0;
  // True: the long side runs along z; false: along x.
  bool axis_z = false;
};

// Half-extents in x, y and z; the wall spans x - hx .. x + hx, y .. y + 3, z - hz .. z + hz.
glm::vec3 barrier_half_extents(const Barrier& barrier);
glm::vec3 barrier_min(const Barrier& barrier);
glm::vec3 barrier_max(const Barrier& barrier);

// A unit box scaled to the wall and centred on it.
eng::Transform barrier_transform(const Barrier& barrier);

// Spawns one wall entity, scoped to the match. A team other than 0 or 1 can only come from a
// malformed peer message; such a wall is refused.
void spawn_barrier(eng::Commands& commands, glm::vec3 position, bool axis_z, std::uint8_t team,
                   float life, float length);

void update_barriers(eng::Commands commands, eng::Res<eng::Time> time,
                     eng::Query<Barrier&> barriers);

}  // namespace quillmere::devices
