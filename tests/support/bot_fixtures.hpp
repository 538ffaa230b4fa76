// Champions, tuning and generator helpers for the tests of the bots' rules.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "arena/arena.hpp"
#include "bots/bot_skill.hpp"
#include "bots/enemy_memory.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace quillmere::testing {

// A champion standing at `position`; yaw 0 faces -z.
inline sim::Champion bot_champion(std::uint8_t slot, std::uint8_t team, glm::vec3 position,
                                  float yaw = 0.0f) {
  sim::Champion champion;
  champion.slot = slot;
  champion.team = team;
  champion.position = position;
  champion.yaw = yaw;
  return champion;
}

// Level 0 Recruit .. 3 Elite, skill scale 1.
inline bots::skill::BotTuning tuning_at(std::uint8_t level) {
  return bots::skill::bot_tuning(bots::skill::BotSettings{{level, level}}, 0, 1.0f);
}

// An unseen memory of an enemy at the origin.
inline bots::EnemyMemory remembered(std::uint8_t enemy, bots::MemorySource source, float since_seen,
                                    float confidence) {
  bots::EnemyMemory entry;
  entry.enemy = enemy;
  entry.source = source;
  entry.since_seen = since_seen;
  entry.confidence = confidence;
  return entry;
}

// The number of draws that lead from one generator state to the other; -1 beyond `limit`.
inline int draws_between(GameRng from, const GameRng& to, int limit = 10000) {
  for (int draws = 0; draws <= limit; ++draws) {
    if (from.state == to.state) return draws;
    from.next();
  }
  return -1;
}

// An arena of bare boxes (centimetres) for line tests; no faces or atlas.
inline arena::Arena boxes_only(std::vector<arena::ArenaBox> boxes) {
  arena::Arena arena;
  arena.boxes = std::move(boxes);
  return arena;
}

inline arena::ArenaBox wall_box(glm::ivec3 min, glm::ivec3 max) {
  return {min, max, glm::vec3(0.5f), arena::BoxKind::Block, false, true};
}

}  // namespace quillmere::testing
