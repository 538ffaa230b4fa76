// The movement systems: step every champion this machine simulates.
#include <algorithm>

#include "sim/movement.hpp"
#include "sim/paint_events.hpp"

namespace quillmere::sim {

void move_champion(eng::Res<eng::Time> time, eng::Res<arena::Arena> arena,
                   eng::Res<paint::PaintGrid> grid, eng::Res<MatchClock> clock,
                   eng::Query<Champion&, const Intent&> champions) {
  const float dt = std::min(time->delta_secs(), MAX_MOVE_STEP);
  const MoveWorld world{*arena, *grid, *clock};
  for (auto [entity, champion, intent] : champions) {
    // Remote champions follow their snapshots; knocked-out ones wait for respawn.
    if (champion.controller.is_remote() || champion.knocked_out) continue;
    move_champion_step(champion, intent, world, dt);
  }
}

void paint_under_feet(eng::Res<eng::Time> time, eng::Res<arena::Arena> arena,
                      eng::Res<paint::PaintGrid> grid, eng::ResMut<MatchClock> clock,
                      eng::ResMut<net::EventBus> bus, eng::Query<Champion&> champions) {
  // Paint cadence follows the real game frame, not the clamped movement step.
  const float t = time->delta_secs();
  for (auto [entity, champion] : champions) {
    if (champion.controller.is_remote()) continue;
    const std::optional<glm::vec3> point = feet_splat_point(champion, *arena, *grid, t);
    if (point)
      emit_paint_event(*clock, *bus, *point, FEET_SPLAT_RADIUS, champion.team, champion.slot);
  }
}

}  // namespace quillmere::sim
