// Device behaviour by kind, the floor drop they share with the specials, and the system.
#include "abilities/device_behaviour.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "arena/arena_queries.hpp"
#include "arena/box_grid.hpp"
#include "weapons/firing.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::abilities {
namespace {

// Advances deployed devices by one tick and removes those that are over. run_devices gathers the
// hit boxes and the combat context once, then run_device ages a device, counts its timer down and
// hands it to the function for its kind, whose false result despawns the entity. Those functions
// pose the Transform and send paint, hits, shots and droplets through the shared context. The
// timer is a countdown that a kind sets again after acting, while age against life decides the
// natural end. Queued spawns are flushed after the last device has run.
constexpr float TWO_PI = 6.28318530718f;
// Starts the search a little above the point, so a floor level with the point, or just over it, is
// still found.
constexpr float FLOOR_PROBE_RISE = 0.5f;
constexpr float ROLLER_HOVER = 0.15f;
constexpr float ROLLER_PROBE_HALF = 0.15f;
// Measured from the roller's centre, which hovers 0.15 above the floor. The probe therefore spans
// 0.45 to 0.75 above the floor, and a lower ledge does not count as a wall.
constexpr float ROLLER_PROBE_LOW = 0.3f;
constexpr float ROLLER_PROBE_HIGH = 0.6f;
constexpr float ROLLER_PAINT = 0.9f;
constexpr float SPRINKLER_SPIN = 8.0f;
constexpr float SPRINKLER_PAINT = 0.8f;
constexpr float SMOKE_SPREAD = 2.4f;
constexpr float SMOKE_SWELL_SECONDS = 0.6f;
constexpr float SMOKE_FLATNESS = 0.65f;
constexpr float CLOUD_SWAY = 0.3f;
constexpr float CLOUD_SWAY_RATE = 0.7f;
constexpr float RAIN_HEIGHT = 6.0f;
constexpr float RAIN_PAINT = 1.3f;
// The share of the device's damage dealt per pulse. It equals RAIN_SECONDS, as MIST_PULSE equals
// MIST_SECONDS, which makes damage a per-second figure: 20 gives 5 every 0.25 s in rain and 10
// every 0.5 s in mist. Change an interval and its share together.
constexpr float RAIN_PULSE = 0.25f;
constexpr float MIST_PULSE = 0.5f;
// Clouds reach a little past their radius, horizontally only.
constexpr float CLOUD_REACH_MARGIN = 0.4f;
constexpr float SENTRY_EYE = 0.8f;
constexpr float SENTRY_SPREAD = 0.03f;
constexpr float SENTRY_PAINT = 0.7f;
constexpr float STRIKE_MIN_SHARE = 0.35f;
constexpr float CATACLYSM_WOBBLE = 0.05f;
constexpr float CATACLYSM_WOBBLE_RATE = 9.0f;
constexpr float CATACLYSM_BLAST_RISE = 2.0f;
constexpr float CATACLYSM_PAINT_RISE = 6.0f;
constexpr float CATACLYSM_PAINT_SHARE = 0.8f;
// Position and team are blanks in these three templates; burst fills them in on its own copy.
constexpr vfx::DropletBurst SPRINKLER_DROPS{{}, 3, 4.5f, 0.05f, 0};
constexpr vfx::DropletBurst RAIN_DROPS{{}, 5, 2.0f, 0.06f, 0};
constexpr vfx::DropletBurst CATACLYSM_DROPS{{}, 40, 14.0f, 0.2f, 0};

glm::quat yaw_rotation(float angle) { return glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)); }

void burst(weapons::CombatContext& ctx, vfx::DropletBurst drops, glm::vec3 at, std::uint8_t team) {
  drops.position = at;
  drops.team = team;
  ctx.vfx->bursts.push_back(drops);
}

// The device's blast of its own damage and radius, only where it was deployed.
void blast(weapons::CombatContext& ctx, const devices::Device& d, glm::vec3 at,
           const DeviceFrame& frame) {
  if (!d.live) return;
  weapons::blast_at(ctx, at, d.damage, d.radius, d.radius, d.team, d.slot, d.source, frame.boxes,
                    frame.shooter.owns(d.slot));
}

// A point at an angle and distance from the centre on the floor plane, raised by rise.
glm::vec3 around(glm::vec3 centre, float angle, float distance, float rise) {
  return {centre.x + distance * std::cos(angle), centre.y + rise,
          centre.z + distance * std::sin(angle)};
}

// Searches without a range limit or sight check, so a drone homes in through walls. Returns null
// when there is no enemy; on equal distances the earlier box wins.
const sim::ChampionHitBox* nearest_enemy(const DeviceFrame& frame, std::uint8_t team,
                                         glm::vec3 from) {
  const sim::ChampionHitBox* nearest = nullptr;
  float best = 0.0f;
  for (const sim::ChampionHitBox& box : frame.boxes) {
    if (!sim::is_enemy(box, team)) continue;
    const float d = glm::distance(from, sim::hit_box_centre(box));
    if (!nearest || d < best) {
      nearest = &box;
      best = d;
    }
  }
  return nearest;
}

bool enemy_within(const DeviceFrame& frame, std::uint8_t team, glm::vec3 from, float distance) {
  return std::any_of(frame.boxes.begin(), frame.boxes.end(), [&](const sim::ChampionHitBox& box) {
    return sim::is_enemy(box, team) && glm::distance(from, sim::hit_box_centre(box)) < distance;
  });
}

bool run_mine(weapons::CombatContext& ctx, devices::Device& d, eng::Transform& t,
              const DeviceFrame& frame) {
  t.translation = d.position;
  // With a radius of 3, an enemy nearer than 2.4 sets it off once the arming time has passed,
  // while the blast uses the full 3. Arming gives those nearby a moment to get away.
  const bool set_off = d.age > MINE_ARMING_SECONDS &&
                       enemy_within(frame, d.team, d.position, MINE_TRIGGER_SHARE * d.radius);
  // An untouched mine does not fizzle out: it explodes at the end of its life.
  if (!set_off && d.age < d.life) return true;
  blast(ctx, d, d.position, frame);
  return false;
}

// Horizontal, toward the target, at the thrown speed.
glm::vec3 chase_velocity(glm::vec3 from, glm::vec3 target, float speed) {
  const glm::vec3 flat{target.x - from.x, 0.0f, target.z - from.z};
  const float length = glm::length(flat);
  // A target straight above or below leaves no horizontal direction, so it heads along +x instead
  // of dividing by zero. Written as a negation, the test catches NaN too.
  if (!(length > 0.0f)) return {speed, 0.0f, 0.0f};
  return flat / length * speed;
}

// A small box at the next spot, above the floor step a roller may climb, strictly inside a box.
bool wall_ahead(const arena::BoxGrid& boxes, float x, float z, float y) {
  const glm::vec3 lo{x - ROLLER_PROBE_HALF, y + ROLLER_PROBE_LOW, z - ROLLER_PROBE_HALF};
  const glm::vec3 hi{x + ROLLER_PROBE_HALF, y + ROLLER_PROBE_HIGH, z + ROLLER_PROBE_HALF};
  return arena::first_box_overlapping(boxes, lo, hi).has_value();
}

// Curlers and hunter drones roll along the floor, painting as they go.
bool run_roller(weapons::CombatContext& ctx, devices::Device& d, eng::Transform& t,
                const DeviceFrame& frame) {
  const bool drone = d.kind == static_cast<std::uint8_t>(devices::DeviceKind::HunterDrone);
  const glm::vec3 c = t.translation;
  // A local copy: d.velocity keeps the thrown value, so the drone's speed is the same at each
  // re-aim. With no enemy left it rolls on as thrown.
  glm::vec3 v = d.velocity;
  if (drone) {
    if (const sim::ChampionHitBox* target = nearest_enemy(frame, d.team, c)) {
      v = chase_velocity(c, sim::hit_box_centre(*target), glm::length(d.velocity));
    }
  }
  const float nx = c.x + v.x * frame.dt;
  const float nz = c.z + v.z * frame.dt;
  const bool blocked = wall_ahead(ctx.boxes, nx, nz, c.y);
  // The probe is raised by 1 and floor_below adds 0.5, so the search starts 1.5 above the next
  // height and can find a step up. From a centre at 0.15, a step with its top at 0.3 is found and
  // puts the centre at 0.45.
  const glm::vec3 probe{nx, c.y + v.y * frame.dt + 1.0f, nz};
  const std::optional<glm::vec3> floor = floor_below(ctx.boxes, probe);
  const glm::vec3 f = floor.value_or(probe);
  // Over the void it keeps its height rather than climbing with the probe.
  if (!blocked) t.translation = {nx, floor ? f.y + ROLLER_HOVER : c.y, nz};
  // Paint goes to the spot ahead, even on the tick when a wall keeps the roller from moving there.
  if (d.timer <= 0.0f && d.live) {
    d.timer = ROLLER_PAINT_SECONDS;
    weapons::paint_at(ctx, f, ROLLER_PAINT, d.team, d.slot);
  }
  // A wall ends a curler, but a drone just stays in place until an enemy comes close or its life
  // runs out. Distance and blast both use c, the centre at the start of the tick, which lies on
  // the near side of the wall.
  const bool ends =
      d.age >= d.life || (drone ? enemy_within(frame, d.team, c, DRONE_BURST_DISTANCE) : blocked);
  if (!ends) return true;
  blast(ctx, d, c, frame);
  return false;
}

bool run_sprinkler(weapons::CombatContext& ctx, devices::Device& d, eng::Transform& t) {
  t.translation = d.position;
  t.rotation = yaw_rotation(d.age * SPRINKLER_SPIN);
  if (d.timer <= 0.0f) {
    d.timer = SPRINKLER_SECONDS;
    if (d.live) {
      // Drawn in separate statements to fix their order, since the evaluation order of function
      // arguments is unspecified and would swap angle and distance between compilers.
      const float u1 = ctx.rng->uniform();
      const float u2 = ctx.rng->uniform();
      // The distance is linear in u2, so spots crowd toward the sprinkler. The height of 1 lets
      // the drop find floor slightly above the device's base.
      const glm::vec3 point = around(d.position, TWO_PI * u1, d.radius * u2, 1.0f);
      weapons::paint_at(ctx, drop_to_floor(ctx.boxes, point), SPRINKLER_PAINT, d.team, d.slot);
    }
    burst(ctx, SPRINKLER_DROPS, d.position, d.team);
  }
  return d.age < d.life;
}

bool run_smoke(devices::Device& d, eng::Transform& t) {
  // Grows to full size over 0.6 s. A radius of 2 then gives a scale of 4.8 across and 3.12 high.
  const float swell = std::min(d.age / SMOKE_SWELL_SECONDS, 1.0f);
  // Stays at 1 until the last second, then falls slowly at first and fast at the end: 0.25 s
  // before the end it is 0.5. The clamp also keeps a negative number out of the square root once
  // age has passed life.
  const float fade = std::sqrt(std::clamp(d.life - d.age, 0.0f, 1.0f));
  const float s = d.radius * SMOKE_SPREAD * swell * fade;
  t.scale = {s, SMOKE_FLATNESS * s, s};
  return d.age < d.life;
}

// Caustic mist and rain clouds hurt every enemy under them, whatever its height.
bool run_cloud(weapons::CombatContext& ctx, devices::Device& d, eng::Transform& t,
               const DeviceFrame& frame) {
  t.rotation = yaw_rotation(CLOUD_SWAY * std::sin(CLOUD_SWAY_RATE * d.age));
  // Between pulses only the sway runs, but the end of life still has to be reported.
  if (d.timer > 0.0f) return d.age < d.life;
  float pulse = MIST_PULSE;
  if (d.kind == static_cast<std::uint8_t>(devices::DeviceKind::RainCloud)) {
    d.timer = RAIN_SECONDS;
    pulse = RAIN_PULSE;
    // Drawn whether or not the device is live, unlike the sprinkler's, because the droplets are
    // placed with the same point as the paint.
    const float u1 = ctx.rng->uniform();
    const float u2 = ctx.rng->uniform();
    // The square root spreads drops evenly over the disc, as area grows with the square of the
    // distance. With a radius of 4, u2 = 0.25 lands at 2, so a quarter of the drops fall in the
    // inner quarter of the area.
    const glm::vec3 drop_point =
        around(d.position, TWO_PI * u1, d.radius * std::sqrt(u2), RAIN_HEIGHT);
    burst(ctx, RAIN_DROPS, drop_point, d.team);
    if (d.live)
      weapons::paint_at(ctx, drop_to_floor(ctx.boxes, drop_point), RAIN_PAINT, d.team, d.slot);
  } else {
    d.timer = MIST_SECONDS;
  }
  if (d.live) {
    const bool local = frame.shooter.owns(d.slot);
    for (const sim::ChampionHitBox& box : frame.boxes) {
      if (!sim::is_enemy(box, d.team)) continue;
      const glm::vec3 centre = sim::hit_box_centre(box);
      // Height is left out, so an enemy on a roof or in a pit is hit alike. A radius of 3 reaches
      // 3.4 with the margin.
      const float flat = std::hypot(centre.x - d.position.x, centre.z - d.position.z);
      if (flat < d.radius + CLOUD_REACH_MARGIN)
        weapons::hit_champion(ctx, box.slot, d.slot, d.damage * pulse, d.source, local);
    }
  }
  return d.age < d.life;
}

// The nearest enemy in range that the turret's eye can see.
const sim::ChampionHitBox* sentry_target(const DeviceFrame& frame, std::uint8_t team, glm::vec3 eye,
                                         float range) {
  const sim::ChampionHitBox* nearest = nullptr;
  float best = 0.0f;
  for (const sim::ChampionHitBox& box : frame.boxes) {
    if (!sim::is_enemy(box, team)) continue;
    const float d = glm::distance(eye, sim::hit_box_centre(box));
    // The cheap distance tests come first, so sight lines are traced just for boxes that could
    // become the target.
    if (!(d < range) || (nearest && d >= best)) continue;
    // Tested before the box is recorded as nearest, so a close enemy behind cover does not hide a
    // visible one farther away.
    if (!arena::line_of_sight_to_box(eye, frame.arena, box.min, box.max)) continue;
    nearest = &box;
    best = d;
  }
  return nearest;
}

void sentry_shot(weapons::CombatContext& ctx, const devices::Device& d, glm::vec3 eye,
                 glm::vec3 toward) {
  // One shared step, then draws from a copy, so the turret's jitter costs the match one step.
  ctx.rng->next();
  // Setting the low bit guarantees a non-zero starting state. Draws made from this copy leave the
  // shared generator where the single step put it.
  GameRng jitter{ctx.rng->state | 1u};
  const glm::vec3 direction =
      weapons::spread_direction(jitter, glm::normalize(toward), SENTRY_SPREAD);
  weapons::play_sound(ctx, audio::SoundCue::Shot, eye);
  weapons::flash(ctx, eye, d.team);
  weapons::Projectile shot;
  shot.pos = eye;
  shot.vel = direction * SENTRY_SHOT_SPEED;
  shot.damage = d.damage;
  shot.paint_radius = SENTRY_PAINT;
  shot.blast_radius = 0.0f;
  shot.trail_timer = weapons::TRAIL_START_SECONDS;
  shot.source = d.source;
  shot.slot = d.slot;
  shot.team = d.team;
  shot.model = 0;
  weapons::emit_projectile_record(ctx, shot);
}

bool run_sentry(weapons::CombatContext& ctx, devices::Device& d, eng::Transform& t,
                const DeviceFrame& frame) {
  t.translation = d.position;
  const glm::vec3 eye = d.position + glm::vec3(0.0f, SENTRY_EYE, 0.0f);
  const sim::ChampionHitBox* target = sentry_target(frame, d.team, eye, d.radius);
  if (target) {
    const glm::vec3 toward = sim::hit_box_centre(*target) - eye;
    // At zero yaw the turret faces -z, hence both minus signs: a target toward -x gives atan2(1,
    // 0), a quarter turn.
    t.rotation = yaw_rotation(std::atan2(-toward.x, -toward.z));
    // The timer keeps falling while no one is in view, so a new target is shot at on the tick it
    // is seen. Setting it afresh, rather than adding to it, prevents a burst of saved-up shots.
    if (d.timer <= 0.0f && d.live) {
      d.timer = SENTRY_SECONDS;
      sentry_shot(ctx, d, eye, toward);
    }
  }
  return d.age < d.life;
}

bool run_strike(weapons::CombatContext& ctx, devices::Device& d, eng::Transform& t,
                const DeviceFrame& frame) {
  // The marker shrinks from the full radius to 35% of it as the strike nears. With radius 10 and
  // life 2, it measures 10 * (0.35 + 0.65 * 0.5) = 6.75 at age 1. The division needs a life above
  // zero.
  const float s = d.radius * (STRIKE_MIN_SHARE +
                              (1.0f - STRIKE_MIN_SHARE) * std::max(d.life - d.age, 0.0f) / d.life);
  t.scale = {s, 1.0f, s};
  if (d.age < d.life) return true;
  blast(ctx, d, d.position, frame);
  // Not tied to d.live, so a replayed strike still shows its beam although its blast is skipped.
  ctx.spawns.beams.push_back(
      {d.position + glm::vec3(0.0f, STRIKE_BEAM_HEIGHT, 0.0f), d.position, d.team});
  return false;
}

bool run_cataclysm(weapons::CombatContext& ctx, devices::Device& d, eng::Transform& t,
                   const DeviceFrame& frame) {
  // Grows in proportion to age with a 5% wobble: a radius of 20 is about 10 at half its life, give
  // or take 0.5. The cap at 1 stops growth on a tick that overshoots the life.
  const float s = std::min(d.age / d.life, 1.0f) * d.radius *
                  (1.0f + CATACLYSM_WOBBLE * std::sin(CATACLYSM_WOBBLE_RATE * d.age));
  t.scale = {s, 1.0f, s};
  if (d.age < d.life) return true;
  const glm::vec3 centre = d.position + glm::vec3(0.0f, CATACLYSM_BLAST_RISE, 0.0f);
  blast(ctx, d, centre, frame);
  if (d.live) {
    // Painted from higher up than the blast and with a smaller reach: a radius of 20 paints 16.
    weapons::paint_at(ctx, d.position + glm::vec3(0.0f, CATACLYSM_PAINT_RISE, 0.0f),
                      CATACLYSM_PAINT_SHARE * d.radius, d.team, d.slot);
  }
  burst(ctx, CATACLYSM_DROPS, centre, d.team);
  return false;
}

}  // namespace

std::optional<glm::vec3> floor_below(const arena::BoxGrid& boxes, glm::vec3 point) {
  const glm::vec3 start = point + glm::vec3(0.0f, FLOOR_PROBE_RISE, 0.0f);
  // The distance counts from the raised start, so it is subtracted from start.y: a point at 2
  // starts at 2.5, and a drop of 2.5 puts the floor at 0. It also means the reach below the point
  // itself is 39.5.
  const std::optional<float> drop = weapons::drop_distance(boxes, start, MAX_FLOOR_DROP);
  if (!drop) return std::nullopt;
  return glm::vec3{point.x, start.y - *drop, point.z};
}

glm::vec3 drop_to_floor(const arena::BoxGrid& boxes, glm::vec3 point) {
  return floor_below(boxes, point).value_or(point);
}

bool run_device(weapons::CombatContext& ctx, devices::Device& device, eng::Transform& transform,
                const DeviceFrame& frame) {
  // Both change before the dispatch, so the functions for each kind see the state at the end of
  // the tick, and a timer that began at 0 is due on the first one.
  device.age += frame.dt;
  device.timer -= frame.dt;
  switch (static_cast<devices::DeviceKind>(device.kind)) {
    case devices::DeviceKind::Mine:
      return run_mine(ctx, device, transform, frame);
    case devices::DeviceKind::Curler:
    case devices::DeviceKind::HunterDrone:
      return run_roller(ctx, device, transform, frame);
    case devices::DeviceKind::Sprinkler:
      return run_sprinkler(ctx, device, transform);
    case devices::DeviceKind::SmokeCloud:
      return run_smoke(device, transform);
    case devices::DeviceKind::CausticMist:
    case devices::DeviceKind::RainCloud:
      return run_cloud(ctx, device, transform, frame);
    case devices::DeviceKind::SentryTurret:
      return run_sentry(ctx, device, transform, frame);
    case devices::DeviceKind::OrbitalStrike:
      return run_strike(ctx, device, transform, frame);
    case devices::DeviceKind::CataclysmCharge:
      return run_cataclysm(ctx, device, transform, frame);
  }
  // spawn_device refuses other kinds.
  return false;
}

void run_devices(eng::Res<eng::Time> time, weapons::CombatParams params, eng::Commands commands,
                 eng::Query<const sim::Champion&> champions,
                 eng::Query<devices::Device&, eng::Transform&> devices,
                 eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes) {
  if (devices.is_empty()) return;
  // A long frame is cut to this step, so after a stall devices fall behind the clock instead of
  // jumping through walls or past enemies.
  const float dt = std::min(time->delta_secs(), weapons::MAX_COMBAT_STEP);
  // Gathered once, so the devices of this tick test against the same snapshot of champions. The
  // Local vector keeps its storage from run to run.
  sim::collect_hit_boxes(champions, *hit_boxes);
  const std::vector<sim::ChampionHitBox>& boxes = *hit_boxes;
  weapons::CombatFrame combat;
  weapons::CombatContext ctx = weapons::combat_context(params, combat);
  const DeviceFrame frame{dt, *params.arena, boxes, weapons::local_shooter(champions)};
  for (auto [entity, device, transform] : devices) {
    // Removal goes through the command queue because the query is still being walked here.
    if (!run_device(ctx, device, transform, frame)) commands.entity(entity).despawn();
  }
  // Comes after the loop, when the devices have added their shots and beams to the shared list.
  weapons::flush_spawns(commands, combat.spawns);
}

}  // namespace quillmere::abilities
