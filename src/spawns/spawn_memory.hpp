// The short-lived per-team memory spawn scoring reads: recent knock-out spots, recently used
// spawn points and quick knock-outs after spawning.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "eng/app/system_param.hpp"

namespace quillmere::spawns {

struct KnockoutSpot {
  glm::vec3 position{0.0f};
  float age = 0.0f;
};

struct UsedPoint {
  // Index into the arena's spawn points.
  std::uint8_t spawn_index = 0;
  float age = 0.0f;
};

struct QuickKnockout {
  float age = 0.0f;
};

// Each list is kept while its entry's scoring penalty is above 0; quick knock-outs for 18 s.
struct SpawnMemory {
  std::array<std::vector<KnockoutSpot>, 2> knockout_spots;
  std::array<std::vector<UsedPoint>, 2> used_points;
  std::array<std::vector<QuickKnockout>, 2> quick_knockouts;
};

// A knock-out within this long of respawning counts as quick.
inline constexpr float QUICK_KNOCKOUT_ALIVE = 6.0f;
// This many quick knock-outs make a team spawn-trapped.
inline constexpr std::size_t TRAPPED_QUICK_KNOCKOUTS = 2;

bool spawn_trapped(const SpawnMemory& memory, std::uint8_t team);

// For the event consumer: a knock-out of a champion of `team`, alive for `alive_time` s. Teams
// other than 0 and 1 (a malformed peer event) are ignored.
void remember_knockout(SpawnMemory& memory, std::uint8_t team, glm::vec3 position,
                       float alive_time);
// For the event consumer: a Spawned event.
void remember_spawn(SpawnMemory& memory, std::uint8_t team, std::uint8_t spawn_index);

// Ages every entry by dt and drops the expired ones, keeping the order of the others.
void age_spawn_memory(SpawnMemory& memory, float dt);

// Runs once on entering the match state.
void reset_spawn_memory(eng::ResMut<SpawnMemory> memory);

}  // namespace quillmere::spawns
