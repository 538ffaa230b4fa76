// How a champion's intent becomes motion through the arena and the upkeep tied to where it
// stands: speeds by footing, collision against the arena boxes, ink, health and feet paint.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>

#include "arena/arena.hpp"
#include "paint/paint_grid.hpp"
#include "shared/event_bus.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::sim {

struct SurfaceSpeed {
  float running = 0.0f;
  float submerged = 0.0f;
};

// Metres per second, indexed by Footing.
inline constexpr std::array<SurfaceSpeed, 3> SURFACE_SPEEDS{{
    {6.0f, 3.5f},
    {7.0f, 12.0f},
    {4.8f, 2.8f},
}};

// Speed limits: a fall tops out, and the Overclock effect and the timed perk bonus speed a
// champion up on top of its footing, perks and weapon.
inline constexpr float MAX_FALL_SPEED = 30.0f;
inline constexpr float OVERCLOCK_SPEED = 1.22f;
inline constexpr float PERK_SPEED = 1.1f;
// A lift pad carries a champion across at this speed.
inline constexpr float PAD_CARRY_SPEED = 8.0f;
// Feet paint lands on the floor at most this far below the champion.
inline constexpr float FEET_GROUND_SEARCH = 8.0f;

// Movement steps at most this much per frame, so a long frame cannot tunnel through walls.
inline constexpr float MAX_MOVE_STEP = 0.05f;
inline constexpr float STANDING_HEIGHT = 1.8f;
inline constexpr float SUBMERGED_HEIGHT = 0.5f;
inline constexpr float BODY_HALF_WIDTH = 0.4f;

// The horizontal move a box stopped: axis 0 (x) or 2 (z), direction +1 or -1.
struct WallHit {
  std::uint32_t axis = 0;
  int direction = 1;

  bool operator==(const WallHit&) const = default;
};

struct SlideResult {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  bool grounded = false;
  // The last horizontal axis blocked in the call.
  std::optional<WallHit> wall;
};

// True when a champion volume of the given height at feet position p strictly overlaps a box.
bool body_overlaps_arena(const arena::Arena& arena, glm::vec3 p, float height);

// Moves the volume x first, then z, then vertically; a grounded body steps up ledges of at
// most 0.62 m.
SlideResult move_and_slide(const arena::Arena& arena, glm::vec3 position, glm::vec3 velocity,
                           float height, bool grounded, float dt);

// What one movement step reads besides the champion.
struct MoveWorld {
  const arena::Arena& arena;
  const paint::PaintGrid& grid;
  const MatchClock& clock;
};

// The timed perk bonus (opening, closing or respawn rush) is active.
bool perk_bonus_active(const Champion& champion, const MatchClock& clock);

// One step of dt seconds (already clamped) for a champion this machine simulates.
void move_champion_step(Champion& champion, const Intent& intent, const MoveWorld& world, float dt);

// One frame of feet paint with the unclamped frame time t: the point a 73 cm splat goes to,
// if one is due.
std::optional<glm::vec3> feet_splat_point(Champion& champion, const arena::Arena& arena,
                                          const paint::PaintGrid& grid, float t);
inline constexpr float FEET_SPLAT_RADIUS = 0.73f;

void move_champion(eng::Res<eng::Time> time, eng::Res<arena::Arena> arena,
                   eng::Res<paint::PaintGrid> grid, eng::Res<MatchClock> clock,
                   eng::Query<Champion&, const Intent&> champions);

void paint_under_feet(eng::Res<eng::Time> time, eng::Res<arena::Arena> arena,
                      eng::Res<paint::PaintGrid> grid, eng::ResMut<MatchClock> clock,
                      eng::ResMut<net::EventBus> bus, eng::Query<Champion&> champions);

}  // namespace quillmere::sim
