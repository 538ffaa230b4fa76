// Effect budgets, droplet flight and the emitters' rules.
#include "vfx/effects.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "catalogue/perk_catalogue.hpp"
#include "weapons/beam.hpp"

namespace quillmere::vfx {
namespace {

constexpr float GRAVITY = 19.2f;  // m/s^2
// Stretch along the flight per metre per second of speed.
constexpr float STRETCH = 0.06f;
// Matches the cosine below which beam_rotation takes its own opposite case, so a droplet falling
// straight down is caught in droplet_rotation first and turns about Z instead of X.
constexpr float STRAIGHT_DOWN_COSINE = -0.99999976f;

constexpr float SPRAY_FALL = 0.6f;     // m/s
constexpr float SPRAY_SPREAD = 0.35f;  // m/s either way
constexpr float SWIM_WAKE_SPEED = 4.0f;
constexpr glm::vec3 MUZZLE_OFFSET{0.35f, 0.0f, -0.5f};
// The muzzle stands 1.3 m up; its drip starts 0.1 m below it.
constexpr float SPRAY_HEIGHT = 1.2f;

// Takes exactly one draw, the same cost as the skipped draw of a dropped flash in plan_effects; a
// second draw here would break that match. A draw of 0.5 gives a radius of 0.07 + 0.03 = 0.10 m.
FlashSpawn flash_of(const FlashRequest& request, GameRng& rng, bool lit) {
  const float u = rng.uniform();
  return {request.position, 0.07f + 0.06f * u, request.team, lit};
}

// The first draw sets the size, the other two the sideways drift in x and z; the fall speed is
// fixed. A draw of 0.5 means no drift on that axis, and 0.5 for the size gives 0.0675 m.
DropletSpawn spray_droplet(const SprayRequest& request, GameRng& rng) {
  const float u1 = rng.uniform();
  const float u2 = rng.uniform();
  const float u3 = rng.uniform();
  const glm::vec3 velocity{SPRAY_SPREAD * (2.0f * u2 - 1.0f), -SPRAY_FALL,
                           SPRAY_SPREAD * (2.0f * u3 - 1.0f)};
  return {request.position, Droplet{velocity, SPRAY_LIFE, 0.05f + 0.035f * u1}, request.team};
}

// The draws are used out of order: 0 to 2 shape the direction, 3 the size, 4 the speed and 5 the
// life. With each at 0.5 the spread is (0, 0.8, 0), so the droplet goes straight up at 0.8 of the
// burst's speed, lives 0.625 s and has 0.65 of the burst's size.
DropletSpawn burst_droplet(const DropletBurst& burst, GameRng& rng) {
  float u[6];
  for (float& draw : u) draw = rng.uniform();
  const glm::vec3 spread{2.0f * u[0] - 1.0f, 0.2f + 1.2f * u[1], 2.0f * u[2] - 1.0f};
  const float length = glm::length(spread);
  // A spread of zero length has no direction, and dividing by it would put NaN into the velocity,
  // so such a droplet goes straight up.
  const glm::vec3 direction = length > 0.0f ? spread / length : glm::vec3{0.0f, 1.0f, 0.0f};
  const Droplet droplet{direction * burst.speed * (0.4f + 0.8f * u[4]), 0.4f + 0.45f * u[5],
                        burst.size * (0.3f + 0.7f * u[3])};
  return {burst.position, droplet, burst.team};
}

// The budgets' cut of the queued requests, added to out; the caller empties the lists.
void plan_effects(const VfxQueue& queue, GameRng& rng, LiveEffects live, EffectSpawns& out) {
  // Every live flash counts against the light budget, lit or not.
  std::size_t lights = live.flashes;
  // Counted apart from the lights, since the light count stops at its smaller limit while flashes
  // go on being added.
  std::size_t flashes = live.flashes;
  for (const FlashRequest& request : queue.flashes) {
    // A dropped flash still takes its draw, so the shared generator advances as if it showed.
    if (flashes >= MAX_LIVE_FLASHES) {
      rng.next();
      continue;
    }
    // Lit is decided before this flash is counted. With 3 flashes live and 4 requests, the first
    // two are lit and the last two are not.
    out.flashes.push_back(flash_of(request, rng, lights < MAX_LIT_FLASHES));
    if (lights < MAX_LIT_FLASHES) ++lights;
    ++flashes;
  }
  // Sprays are served before bursts and both share one budget. With 318 live, one spray and a
  // burst of 2, the spray and the first burst droplet fit and the second is dropped.
  std::size_t droplets = live.droplets;
  for (const SprayRequest& request : queue.sprays) {
    // Unlike a dropped flash, a dropped droplet takes no draws, so how far the generator advances
    // here depends on the room left.
    if (droplets >= MAX_LIVE_DROPLETS) break;
    out.droplets.push_back(spray_droplet(request, rng));
    ++droplets;
  }
  for (const DropletBurst& burst : queue.bursts) {
    for (std::uint32_t i = 0; i < burst.count; ++i) {
      // A full budget ends the whole run: the rest of this burst and every later one go.
      if (droplets >= MAX_LIVE_DROPLETS) return;
      out.droplets.push_back(burst_droplet(burst, rng));
      ++droplets;
    }
  }
}

}  // namespace

void take_queued_effects(VfxQueue& queue, GameRng& rng, LiveEffects live, EffectSpawns& out) {
  // plan_effects only appends, so last run's spawns must go first or they would be spawned again.
  // Clearing keeps the vectors' capacity.
  out.flashes.clear();
  out.droplets.clear();
  plan_effects(queue, rng, live, out);
  // Cleared only after planning, which reads these lists; a request left here would be served
  // again on the next run.
  queue.flashes.clear();
  queue.sprays.clear();
  queue.bursts.clear();
}

bool step_droplet(Droplet& droplet, eng::Transform& transform, float dt) {
  droplet.life -= dt;
  // Tested before the move, so a droplet that sinks below the floor in this step still returns
  // true and is ended by the next one.
  if (droplet.life <= 0.0f || transform.translation.y < 0.0f) return false;
  // Velocity changes before position, so gravity already counts in this frame's move: from rest
  // with dt 0.05 the droplet reaches -0.96 m/s and drops 0.048 m.
  droplet.velocity.y -= GRAVITY * dt;
  transform.translation += droplet.velocity * dt;
  // Full size holds while at least 0.5 s is left; at 0.25 s it is half. A spray droplet starts
  // with 0.33 s, so it never shows more than 0.66 of its size.
  const float k = std::min(2.0f * droplet.life, 1.0f) * droplet.size;
  // Only local Y is stretched, the axis that droplet_rotation turns onto the velocity. At 10 m/s
  // the droplet is 1.6 times as long as it is wide.
  transform.scale = {k, k * (1.0f + STRETCH * glm::length(droplet.velocity)), k};
  transform.rotation = droplet_rotation(droplet.velocity);
  return true;
}

glm::quat droplet_rotation(glm::vec3 velocity) {
  const float speed = glm::length(velocity);
  if (speed == 0.0f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 direction = velocity / speed;
  if (direction.y < STRAIGHT_DOWN_COSINE) return glm::quat(0.0f, 0.0f, 0.0f, 1.0f);
  return weapons::beam_rotation(direction);
}

// A new timer starts at 0, so its first call is due at once. With an interval of 0.05 and frames
// of 0.02 s it is next due on the third frame after, at 0.06 s, as the overshoot is not carried
// over.
bool emission_due(EmitTimer& timer, float dt, float interval) {
  timer.left -= dt;
  if (timer.left > 0.0f) return false;
  timer.left = interval;
  return true;
}

std::optional<DropletBurst> swim_wake(const sim::Champion& champion) {
  if (!champion.swimming || champion.knocked_out) return std::nullopt;
  // Only horizontal speed counts, so rising or sinking makes no wake, and exactly 4 m/s is still
  // too slow.
  if (std::hypot(champion.velocity.x, champion.velocity.z) <= SWIM_WAKE_SPEED) return std::nullopt;
  if (catalogue::has_perk_flag(champion.stats.perks.flags, catalogue::PerkFlag::NoSwimRipple)) {
    return std::nullopt;
  }
  return DropletBurst{champion.position + glm::vec3{0.0f, 0.1f, 0.0f}, 2, 2.6f, 0.06f,
                      champion.team};
}

std::optional<SprayRequest> muzzle_spray(const sim::Champion& champion) {
  if (!champion.firing || champion.knocked_out || champion.submerged) return std::nullopt;
  // The ink test applies to local control only; exactly 1.0 is enough to drip.
  if (!champion.controller.is_remote() && champion.ink < 1.0f) return std::nullopt;
  const float c = std::cos(champion.yaw);
  const float s = std::sin(champion.yaw);
  // Turns the offset about the vertical by the yaw. At yaw 0 it stays (0.35, 0, -0.5); at a
  // quarter turn it becomes (-0.5, 0, -0.35). The height is added separately from SPRAY_HEIGHT.
  const glm::vec3 turned{MUZZLE_OFFSET.x * c + MUZZLE_OFFSET.z * s, 0.0f,
                         -MUZZLE_OFFSET.x * s + MUZZLE_OFFSET.z * c};
  return SprayRequest{champion.position + glm::vec3{0.0f, SPRAY_HEIGHT, 0.0f} + turned,
                      champion.team};
}

}  // namespace quillmere::vfx
