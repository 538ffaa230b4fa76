// One remembered enemy of a bot: where it was last known, how sure the bot is, and how it knows.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <limits>

namespace quillmere::bots {

enum class MemorySource : std::uint8_t {
  Seen = 0,
  Heard = 1,
  HitBy = 2,
  TeamReport = 3,
  Revealed = 4,
};

// The largest finite float: never confirmed.
inline constexpr float NEVER_SEEN = std::numeric_limits<float>::max();

struct EnemyMemory {
  // Feet, last known or estimated.
  glm::vec3 position{0.0f};
  // Zero while the position is an estimate.
  glm::vec3 velocity{0.0f};
  // Seconds since the position was last confirmed.
  float since_seen = NEVER_SEEN;
  // 0..1; the enemy becomes visible at 1.
  float sight_buildup = 0.0f;
  // 0..1; 1 while visible, fading otherwise.
  float confidence = 0.0f;
  std::uint8_t enemy = 0;
  MemorySource source = MemorySource::Seen;
  bool visible = false;
  // The bot looked at the expected spot and found it empty.
  bool checked = false;
  // The enemy had spawn protection when last seen.
  bool is_protected = false;

  bool operator==(const EnemyMemory&) const = default;
};

}  // namespace quillmere::bots
