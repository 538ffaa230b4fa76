// The local player's ping button: the timers that age pings out, the double-press window, the
// choice of kind and point from what the camera is aimed at, and the rate limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>

#include "arena/arena.hpp"
#include "callouts/pings.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "sim/champion.hpp"

namespace quillmere::callouts {

// A second press within this many seconds asks for backup instead.
inline constexpr float DOUBLE_PRESS_SECONDS = 0.25f;
// The local player sends at most RECENT_PING_LIMIT pings within RECENT_PING_SECONDS.
inline constexpr float RECENT_PING_SECONDS = 8.0f;
inline constexpr std::size_t RECENT_PING_LIMIT = 4;
// Cosine of the crosshair cone (about 7.25 degrees) inside which an enemy is pinged.
inline constexpr float ENEMY_CONE_COS = 0.992f;
// Metres from the aim point: a zone counts at this distance, a core only nearer.
inline constexpr float AIM_REACH = 4.0f;

// Ages every active ping, callout line and recent-ping timer by dt; what runs out is dropped, the
// rest keep their order.
void age_pings(Pings& pings, float dt);

enum class PingPress : std::uint8_t { None, Single, Double };

// One playing frame of the double-press window: a press opens it (or, while open, is a double
// press); a single press fires only when the window runs out.
PingPress step_ping_press(float& double_press, bool pressed, float dt);

struct PingOrder {
  PingKind kind = PingKind::Moving;
  // Metres.
  glm::vec3 position{0.0f};
};

enum class ZoneHold : std::uint8_t { NoZone, NotHeld, Held };

struct AimFindings {
  std::optional<glm::vec3> enemy;
  std::optional<glm::vec3> core;
  ZoneHold zone = ZoneHold::NoZone;
  glm::vec3 zone_position{0.0f};
  glm::vec3 aim_point{0.0f};
  // The floor paint under the aim point is the other team's.
  bool enemy_paint = false;
};

// What the pinging champion's camera is aimed at; `champions` in query order.
AimFindings aim_ping(const sim::Champion& pinger, const sim::Intent& intent,
                     std::span<const sim::Champion* const> champions, const arena::Arena& arena,
                     const paint::PaintGrid& grid, const modes::ModeState& mode);

// Enemy, then core, then zone (HOLD when held, else PUSH), then the aim point (PUSH on enemy
// paint, else MOVING).
PingOrder aimed_ping(const AimFindings& findings);

// A knocked-out player calls out its killer while that one is up, else asks for backup.
PingOrder knocked_out_ping(const sim::Champion& pinger, const sim::Champion* live_killer);

// The first champion in the given order in that slot that is not knocked out.
const sim::Champion* find_live_champion_in_slot(std::span<const sim::Champion* const> champions,
                                                std::uint8_t slot);

// False when the limit of recent pings is reached (the ping is dropped); otherwise the ping
// counts from now.
bool admit_ping(Pings& pings);

}  // namespace quillmere::callouts
