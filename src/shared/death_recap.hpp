// What the deathcam shows when the local champion goes down: recent damage taken, the recap
// built at the knock-out and the damage the local player dealt to each slot. The deathcam writes
// it; the camera's killer view, the pings, the minimap and the death screenshot read it.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::deathcam {

struct DamageRecord {
  float amount = 0.0f;
  // Match clock's elapsed seconds when the hit was applied.
  float time = 0.0f;
  std::uint8_t attacker = 0;
  // 0 primary, 1 secondary, 2 special.
  std::uint8_t kind = 0;
};

struct Recap {
  std::string headline;
  // Lines separated by "\n".
  std::string detail;
};

struct DeathRecap {
  // Oldest first, only the last 10 s.
  std::vector<DamageRecord> damage_log;
  // Present while the local player is down after a knock-out.
  std::optional<Recap> recap;
  float killer_health = 0.0f;
  std::uint8_t killer_team = 0;
  // Indexed by slot & 15: damage the local player dealt since the last recap.
  std::array<float, 16> damage_dealt{};
  glm::vec3 fall_position{0.0f};
  float time_down = 0.0f;
  bool has_killer = false;
  std::uint8_t killer_slot = 0;
  // The death camera is looking at the recap.
  bool viewing = false;
};

}  // namespace quillmere::deathcam
