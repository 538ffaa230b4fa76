// The ping button's rules.
#include "callouts/ping_input.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <vector>

#include "arena/arena_queries.hpp"
#include "input/camera_boom.hpp"
#include "shared/game_mode.hpp"

namespace quillmere::callouts {
namespace {

// Aimed at 1 m above the feet.
constexpr glm::vec3 ENEMY_AIM_RAISE{0.0f, 1.0f, 0.0f};

// Decides when a ping is sent and what it says. step_ping_press turns button presses into single
// or double pings, and admit_ping limits their rate. For a living player aim_ping gathers what
// lies under the aim and aimed_ping picks one order from it, while knocked_out_ping covers the
// other case. Active pings, callout lines and rate-limit entries are all countdowns in Pings,
// which age_pings must run down for anything to expire.
template <class T>
void age_and_drop(std::vector<T>& items, float dt, float& (*left)(T&)) {
  for (T& item : items) left(item) -= dt;
  // The negated comparison drops zero and negative times, and NaN as well.
  std::erase_if(items, [left](T& item) { return !(left(item) > 0.0f); });
}

// Picks the visible enemy closest to the view direction by comparing dot products of unit vectors,
// so angle decides and distance does not. The result is the position at the feet, not the raised
// aim target.
std::optional<glm::vec3> aimed_enemy(const sim::Champion& pinger, const input::CameraPose& pose,
                                     std::span<const sim::Champion* const> champions,
                                     const arena::Arena& arena) {
  const glm::vec3 look = input::pose_forward(pose);
  std::optional<glm::vec3> best;
  float best_dot = ENEMY_CONE_COS;
  for (const sim::Champion* c : champions) {
    // Only a swimmer in its own paint is hidden; a diver in other paint can still be called out.
    if (c->team == pinger.team || c->knocked_out || c->swimming) continue;
    const glm::vec3 target = c->position + ENEMY_AIM_RAISE;
    const float distance = glm::distance(pose.eye, target);
    // Avoids dividing by zero when the eye is exactly at the target.
    if (!(distance > 0.0f)) continue;
    const glm::vec3 u = (target - pose.eye) / distance;
    // The ray stops at the target's distance, so boxes behind the enemy do not block it.
    if (arena::nearest_box_hit(arena, pose.eye, u, distance)) continue;
    const float d = glm::dot(u, look);
    // Above the cone; on equal values the later champion wins.
    if (d > ENEMY_CONE_COS && d >= best_dot) {
      best = c->position;
      best_dot = d;
    }
  }
  return best;
}

std::optional<glm::vec3> aimed_core(const modes::ModeState& mode, glm::vec3 aim) {
  if (mode.mode != modes::GameMode::Harvest) return std::nullopt;
  std::optional<glm::vec3> best;
  // Starting at the reach makes it an exclusive limit; of two equally near cores the first in the
  // list wins.
  float best_distance = AIM_REACH;
  for (const modes::Core& core : mode.cores) {
    if (core.taken) continue;
    const float d = glm::distance(core.position, aim);
    if (d < best_distance) {
      best = core.position;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace

void age_pings(Pings& pings, float dt) {
  age_and_drop<PingRecord>(pings.active, dt,
                           [](PingRecord& p) -> float& { return p.seconds_left; });
  age_and_drop<CalloutLine>(pings.lines, dt,
                            [](CalloutLine& l) -> float& { return l.seconds_left; });
  age_and_drop<float>(pings.recent, dt, [](float& t) -> float& { return t; });
}

// A first press only starts the timer, so a single ping is reported late, once the window has run
// out without a second press. The press is tested before the timer is reduced, so one arriving on
// the step that would end the window still makes a double.
PingPress step_ping_press(float& double_press, bool pressed, float dt) {
  if (pressed) {
    if (double_press > 0.0f) {
      double_press = 0.0f;
      return PingPress::Double;
    }
    double_press = DOUBLE_PRESS_SECONDS;
    return PingPress::None;
  }
  if (!(double_press > 0.0f)) return PingPress::None;
  double_press -= dt;
  if (double_press > 0.0f) return PingPress::None;
  double_press = 0.0f;
  return PingPress::Single;
}

AimFindings aim_ping(const sim::Champion& pinger, const sim::Intent& intent,
                     std::span<const sim::Champion* const> champions, const arena::Arena& arena,
                     const paint::PaintGrid& grid, const modes::ModeState& mode) {
  AimFindings found;
  found.aim_point = intent.aim;
  const input::CameraPose pose =
      input::camera_boom_pose(arena, pinger.position, intent.yaw, intent.pitch);
  found.enemy = aimed_enemy(pinger, pose, champions, arena);
  found.core = aimed_core(mode, intent.aim);
  for (const modes::Zone& zone : mode.zones) {
    const float dx = zone.position.x - intent.aim.x;
    const float dz = zone.position.z - intent.aim.z;
    // Compares squared horizontal distances, so height is ignored. The first zone in reach wins,
    // even if a later one is nearer.
    if (dx * dx + dz * dz > AIM_REACH * AIM_REACH) continue;
    // A zone without an owner counts as not held.
    found.zone = zone.owner && *zone.owner == pinger.team ? ZoneHold::Held : ZoneHold::NotHeld;
    found.zone_position = zone.position;
    break;
  }
  // Axis y, side maximum: the upward-facing floor surfaces.
  const std::uint8_t paint = paint::paint_at(grid, arena, intent.aim, 1, 1);
  // Paint values are the team plus one, with 0 for none: for a pinger of team 1, value 2 is its
  // own paint and 1 is the enemy's.
  found.enemy_paint = paint != 0 && paint != pinger.team + 1;
  return found;
}

// The order of the tests is the priority: enemy, core, zone, then the bare aim point.
PingOrder aimed_ping(const AimFindings& f) {
  if (f.enemy) return {PingKind::Enemy, *f.enemy};
  if (f.core) return {PingKind::Core, *f.core};
  if (f.zone == ZoneHold::Held) return {PingKind::Hold, f.zone_position};
  if (f.zone == ZoneHold::NotHeld) return {PingKind::Push, f.zone_position};
  return {f.enemy_paint ? PingKind::Push : PingKind::Moving, f.aim_point};
}

PingOrder knocked_out_ping(const sim::Champion& pinger, const sim::Champion* live_killer) {
  if (live_killer != nullptr) return {PingKind::Enemy, live_killer->position};
  return {PingKind::Backup, pinger.position};
}

// Returns null when the slot's champion is absent or knocked out, which knocked_out_ping answers
// with a backup call.
const sim::Champion* find_live_champion_in_slot(std::span<const sim::Champion* const> champions,
                                                std::uint8_t slot) {
  for (const sim::Champion* c : champions)
    if (c->slot == slot && !c->knocked_out) return c;
  return nullptr;
}

// Each admitted ping adds a countdown, and a full list refuses until one expires. Refused presses
// are not recorded, so they do not lengthen the wait.
bool admit_ping(Pings& pings) {
  if (pings.recent.size() >= RECENT_PING_LIMIT) return false;
  pings.recent.push_back(RECENT_PING_SECONDS);
  return true;
}

}  // namespace quillmere::callouts
