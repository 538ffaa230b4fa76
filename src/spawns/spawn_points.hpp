// Where a knocked-out champion comes back: the scoring of the arena's respawn points, the choice
// with its random jitter, and the placement that resets the champion and announces the spawn.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "arena/arena.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "spawns/spawn_memory.hpp"

namespace quillmere::spawns {

// What spawn scoring knows of one champion.
struct ChampionView {
  glm::vec3 position{0.0f};
  float alive_time = 0.0f;
  // Unit look vector of yaw and pitch.
  glm::vec3 facing{0.0f, 0.0f, -1.0f};
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
  bool knocked_out = false;
};

struct SpawnContext {
  const arena::Arena& arena;
  const paint::PaintGrid& grid;
  const modes::ModeState& mode;
  const SpawnMemory& memory;
  const std::vector<ChampionView>& views;
  // The spawning champion's; the team is 0 or 1.
  std::uint8_t team = 0;
  std::uint8_t slot = 0;
};

struct SpawnChoice {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;
  std::uint8_t spawn_index = 0;
  bool trapped = false;
};

// Spawn protection after a respawn; longer for a spawn-trapped team.
inline constexpr float SPAWN_SHIELD = 2.5f;
inline constexpr float TRAPPED_SPAWN_SHIELD = 3.5f;
inline constexpr float SPAWN_SPLAT_RADIUS = 2.6f;

glm::vec3 facing_of(float yaw, float pitch);
ChampionView champion_view(const sim::Champion& champion);

// One view per champion in query order, knocked-out and remote ones included, over what the
// caller's list held (kept between frames so a steady frame allocates nothing). The champion
// must be the query's first term.
template <class ChampionQuery>
void collect_champion_views(const ChampionQuery& champions, std::vector<ChampionView>& views) {
  views.clear();
  for (auto&& item : champions) views.push_back(champion_view(std::get<1>(item)));
}

// None when a standing champion other than the spawning one is within 1.3 m of the point.
std::optional<float> spawn_point_score(const SpawnContext& context, std::size_t candidate);

// The best candidate by score plus a random jitter of up to 140; point 0 when every candidate
// is refused. Draws once per scored candidate.
SpawnChoice choose_spawn_point(const SpawnContext& context, GameRng& rng);

// Places one knocked-out champion, paints its spawn disc, pushes the Spawned event and refreshes
// its view so a second champion placed in the same frame sees it.
void place_at_spawn(sim::Champion& champion, const arena::Arena& arena,
                    const paint::PaintGrid& grid, const modes::ModeState& mode,
                    const SpawnMemory& memory, std::vector<ChampionView>& views, GameRng& rng,
                    sim::MatchClock& clock, net::EventBus& bus);

}  // namespace quillmere::spawns
