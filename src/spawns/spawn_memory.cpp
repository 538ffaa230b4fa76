// Spawn memory upkeep.
#include "spawns/spawn_memory.hpp"

#include <algorithm>

namespace quillmere::spawns {
namespace {

// Retention limits: the age at which each penalty reaches 0, written as the scoring computes it.
bool knockout_spot_kept(const KnockoutSpot& e) { return e.age * 100.0f < 700.0f; }
// An entry aged 7 s gives 595 and stays; at 7.1 s it gives 603.5 and goes.
bool used_point_kept(const UsedPoint& e) { return e.age * 85.0f < 600.0f; }
bool quick_knockout_kept(const QuickKnockout& e) { return e.age < 18.0f; }

template <class Entry, class Kept>
void age_list(std::vector<Entry>& list, float dt, Kept kept) {
  // Ages rise before the test, so an entry that reaches its limit in this step is dropped in the
  // same call.
  for (Entry& entry : list) entry.age += dt;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return !kept(e); }),
             list.end());
}

}  // namespace

bool spawn_trapped(const SpawnMemory& memory, std::uint8_t team) {
  // The team test comes first because it guards the array index.
  return team < 2 && memory.quick_knockouts[team].size() >= TRAPPED_QUICK_KNOCKOUTS;
}

void remember_knockout(SpawnMemory& memory, std::uint8_t team, glm::vec3 position,
                       float alive_time) {
  if (team > 1) return;
  memory.knockout_spots[team].push_back({position, 0.0f});
  // The spot is remembered either way; a life of exactly 6 s is not quick.
  if (alive_time < QUICK_KNOCKOUT_ALIVE) memory.quick_knockouts[team].push_back({0.0f});
}

void remember_spawn(SpawnMemory& memory, std::uint8_t team, std::uint8_t spawn_index) {
  if (team > 1) return;
  memory.used_points[team].push_back({spawn_index, 0.0f});
}

// The lists expire separately: 8 s after a quick knock-out its spot is gone, yet it still counts
// towards a trapped team until 18 s.
void age_spawn_memory(SpawnMemory& memory, float dt) {
  for (std::size_t team = 0; team < 2; ++team) {
    age_list(memory.knockout_spots[team], dt, knockout_spot_kept);
    age_list(memory.used_points[team], dt, used_point_kept);
    age_list(memory.quick_knockouts[team], dt, quick_knockout_kept);
  }
}

void reset_spawn_memory(eng::ResMut<SpawnMemory> memory) { *memory = SpawnMemory{}; }

}  // namespace quillmere::spawns
