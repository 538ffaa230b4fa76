// Projectile flight, its endings, thrown-secondary landings and the system that runs them.
#include "weapons/projectile_flight.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "arena/arena_queries.hpp"
#include "shared/sim_event.hpp"

namespace quillmere::weapons {
namespace {

using catalogue::SecondaryKind;

// Moves the projectiles one step per frame and settles how each one ends. The system gathers
// champion boxes and enemy walls once, then steps each projectile through a fixed order of tests:
// fuse, gravity, barriers, champions, arena boxes, airburst, and only then the trail and the move.
// A false result means the projectile is over and its entity is despawned. Effects go out through
// the shared combat context, and `live` gates them, so a replayed projectile follows the same path
// without painting or hurting. New devices collect in the frame's spawn list and are flushed after
// the loop.
constexpr float CLUSTER_SPREAD = 2.6f;
constexpr float CLUSTER_RISE = 0.5f;
constexpr float CLUSTER_DAMAGE = 0.55f;
constexpr float CLUSTER_RADIUS = 0.7f;
constexpr float STATUS_PAINT = 0.6f;
constexpr float STATUS_REACH_MARGIN = 0.4f;
constexpr float LAND_OFFSET = 0.05f;
constexpr float DIRECT_HIT_PAINT = 0.6f;

// True when something at this distance comes before the arena box, or when no box was hit at all.
// A tie goes to the box.
bool hits_something(const std::optional<SegmentHit>& box_hit, float distance) {
  return !box_hit || distance < box_hit->distance;
}

// The first other-team barrier crossed ends the shot with no effect, if nearer than the box hit.
bool swallowed_by_barrier(const Projectile& p, glm::vec3 next, float length,
                          const std::optional<SegmentHit>& box_hit,
                          const std::vector<BarrierBox>& barriers) {
  for (const BarrierBox& barrier : barriers) {
    // A team's own barriers let its shots through.
    if (barrier.team == p.team) continue;
    const std::optional<float> f = arena::segment_hits_box(p.pos, next, barrier.min, barrier.max);
    // The crossing comes back as a fraction of the step, so it is scaled to a distance before it
    // is compared with the box hit: 0.25 of a 2 m step is 0.5 m, which beats a box at 0.8 m.
    if (f) return hits_something(box_hit, length * *f);
  }
  return false;
}

// The first enemy box (grown by the margin) the segment meets, in list order.
const sim::ChampionHitBox* first_champion_hit(const Projectile& p, glm::vec3 end,
                                              const std::vector<sim::ChampionHitBox>& boxes) {
  // The margin is added on both sides of each axis, so a box reaching x = 0.4 is hit up to x =
  // 0.55.
  const glm::vec3 margin(SHOT_HIT_MARGIN);
  for (const sim::ChampionHitBox& box : boxes) {
    if (!sim::is_enemy(box, p.team)) continue;
    if (arena::segment_hits_box(p.pos, end, box.min - margin, box.max + margin)) return &box;
  }
  return nullptr;
}

// `end` is where the tested segment stops, at the arena box or the end of the step, and not the
// point where it entered the champion's box. Blast and paint are centred there.
void champion_hit_effect(CombatContext& ctx, const Projectile& p, const sim::ChampionHitBox& victim,
                         glm::vec3 end, const std::vector<sim::ChampionHitBox>& boxes, bool local) {
  if (!p.live) return;
  // A blast shot deals its damage through the blast alone; the return keeps the victim from also
  // taking the direct hit below.
  if (p.blast_radius > 0.0f) {
    blast_at(ctx, end, p.damage, p.blast_radius, p.paint_radius, p.team, p.slot, p.source, boxes,
             local);
    return;
  }
  hit_champion(ctx, victim.slot, p.slot, p.damage, p.source, local);
  // A direct hit leaves a smaller splat than a wall hit: a paint radius of 1.0 gives 0.6 here and
  // the full 1.0 in box_hit_effect.
  paint_at(ctx, end, DIRECT_HIT_PAINT * p.paint_radius, p.team, p.slot);
}

// Returns false when the projectile is over; a grenade that sticks stays.
bool box_hit_effect(CombatContext& ctx, Projectile& p, glm::vec3 point, glm::vec3 normal,
                    const std::vector<sim::ChampionHitBox>& boxes, bool local) {
  if (p.model == THROWN_MODEL) {
    // A replayed throw has no secondary kind to look up, so a positive `damage`, which holds its
    // fuse, is what makes it stick.
    if (sticks_on_landing(p.secondary_kind) || (!p.live && p.damage > 0.0f)) {
      // Rests the grenade 0.2 m off the surface: on a floor at y = 0 it waits at y = 0.2, and its
      // later blast starts from there.
      p.pos = point + STICK_OFFSET * normal;
      p.vel = glm::vec3(0.0f);
      // From the next tick on, this value sends the projectile to fuse_step instead of flight.
      // This tick's dt is not taken from it.
      p.fuse_left = p.secondary_kind == NO_SECONDARY_KIND ? p.damage : p.secondary.fuse;
      return true;
    }
    // Kinds that don't stick act at once, from a point nudged 0.05 m out of the surface they
    // struck.
    if (p.live) apply_projectile_impact(ctx, p, point + LAND_OFFSET * normal, boxes, local);
    return false;
  }
  if (!p.live) return false;
  if (p.blast_radius > 0.0f) {
    blast_at(ctx, point, p.damage, p.blast_radius, p.paint_radius, p.team, p.slot, p.source, boxes,
             local);
  } else {
    paint_at(ctx, point, p.paint_radius, p.team, p.slot);
  }
  return false;
}

// Runs only on a step that hit nothing, so an ending shot leaves no trail splat on its last step.
void trail_step(CombatContext& ctx, Projectile& p, glm::vec3 next, float dt) {
  p.trail_timer -= dt;
  if (p.trail_timer > 0.0f || p.model == THROWN_MODEL) return;
  // The timer restarts from the full interval and drops any overshoot, so one step paints at most
  // one splat. At 60 ticks a second, 0.11 s comes to 7 ticks.
  p.trail_timer = TRAIL_INTERVAL;
  if (!p.live) return;
  // With no box within 14 m below, the splat is skipped, but the timer has already restarted.
  if (const std::optional<float> drop = drop_distance(ctx.boxes, next, MAX_TRAIL_DROP)) {
    paint_at(ctx, next - glm::vec3(0.0f, *drop, 0.0f), TRAIL_PAINT_RADIUS, p.team, p.slot);
  }
}

// A fused grenade waits; returns the projectile's fate, or nothing while it is still flying.
std::optional<bool> fuse_step(CombatContext& ctx, Projectile& p, float dt,
                              const std::vector<sim::ChampionHitBox>& boxes, bool local) {
  // The caller reads three answers: nothing lets the flight go on, true keeps the grenade resting,
  // false ends it.
  if (!p.fuse_left) return std::nullopt;
  *p.fuse_left -= dt;
  // This returns before the age limit is looked at, so a stuck grenade may wait longer than
  // PROJECTILE_MAX_AGE.
  if (*p.fuse_left > 0.0f) return true;
  if (p.live) apply_projectile_impact(ctx, p, p.pos, boxes, local);
  return false;
}

}  // namespace

BarrierBox barrier_box(const devices::Barrier& barrier) {
  return {devices::barrier_min(barrier), devices::barrier_max(barrier), barrier.team};
}

bool advance_projectile(CombatContext& ctx, Projectile& p, float dt,
                        const std::vector<sim::ChampionHitBox>& boxes,
                        const std::vector<BarrierBox>& barriers, bool local) {
  // Age grows first, so the gravity and airburst tests below see the age at the end of this step.
  p.age += dt;
  if (const std::optional<bool> fate = fuse_step(ctx, p, dt, boxes, local)) return *fate;

  const ShotModel& row = shot_model(p.model);
  // Gravity changes the velocity before the move, so it already bends this step: over 0.02 s a
  // bullet gains 0.576 m/s downward. A rocket's -1 skips this for good, while a thrown secondary's
  // 0 lets it fall from its first step.
  if (row.straight_seconds >= 0.0f && p.age > row.straight_seconds) p.vel.y -= row.gravity * dt;
  const glm::vec3 delta = p.vel * dt;
  const glm::vec3 next = p.pos + delta;
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);

  const std::optional<SegmentHit> box_hit = nearest_segment_hit(ctx.boxes, p.pos, delta);
  // Barriers are tested before champions, so a shot stopped by an enemy wall in this step harms
  // nobody.
  if (swallowed_by_barrier(p, next, length, box_hit, barriers)) return false;
  // A projectile at rest has zero length, and dividing by it would turn the hit point into NaN.
  const glm::vec3 unit = length > 0.0f ? delta / length : glm::vec3(0.0f);
  // Cutting the segment at the box hit keeps champions behind the wall from being struck in the
  // same step.
  const glm::vec3 box_point = box_hit ? p.pos + box_hit->distance * unit : next;

  // Thrown secondaries pass through champions; boxes, barriers, fuse, airburst and age can end
  // them.
  if (p.model != THROWN_MODEL) {
    if (const sim::ChampionHitBox* victim = first_champion_hit(p, box_point, boxes)) {
      champion_hit_effect(ctx, p, *victim, box_point, boxes, local);
      return false;
    }
  }
  if (box_hit) return box_hit_effect(ctx, p, box_point, box_hit->normal, boxes, local);
  // Tested after the boxes, so a shot that strikes a wall on the step it would burst takes the
  // wall ending instead.
  if (p.airburst && p.age > p.airburst_after) {
    if (p.live)
      blast_at(ctx, next, p.damage, p.blast_radius, p.paint_radius, p.team, p.slot, p.source, boxes,
               local);
    return false;
  }
  trail_step(ctx, p, next, dt);
  p.pos = next;
  // The age limit ends a projectile silently, with no blast or paint.
  return p.age <= PROJECTILE_MAX_AGE;
}

namespace {

void status_burst(CombatContext& ctx, const Projectile& p, glm::vec3 point, net::StatusKind status,
                  float duration, const std::vector<sim::ChampionHitBox>& boxes, bool local) {
  const float radius = p.secondary.radius;
  // The numbers come from `secondary`, not from the projectile's own damage and radius fields.
  // Paint covers 0.6 of the blast radius: a radius of 3 paints 1.8.
  blast_at(ctx, point, p.secondary.damage, radius, STATUS_PAINT * radius, p.team, p.slot, p.source,
           boxes, local);
  for (const sim::ChampionHitBox& box : boxes) {
    if (!sim::is_enemy(box, p.team)) continue;
    // Reach is measured to the centre of the hit box, with 0.4 m to spare: a radius of 3 affects
    // centres closer than 3.4 m.
    if (glm::length(sim::hit_box_centre(box) - point) < radius + STATUS_REACH_MARGIN) {
      net::push_sim_event(*ctx.bus, net::Status{box.slot, status, duration});
    }
  }
}

// One full blast in the middle and four weaker ones 2.6 m out along x and z, raised 0.5 m. With
// damage 100 and radius 2, each outer blast has damage 55 and radius 1.4. Each of the five gets
// the whole box list.
void cluster_burst(CombatContext& ctx, const Projectile& p, glm::vec3 point,
                   const std::vector<sim::ChampionHitBox>& boxes, bool local) {
  const float d = p.secondary.damage;
  const float r = p.secondary.radius;
  blast_at(ctx, point, d, r, r, p.team, p.slot, p.source, boxes, local);
  const glm::vec3 offsets[4] = {{CLUSTER_SPREAD, CLUSTER_RISE, 0.0f},
                                {-CLUSTER_SPREAD, CLUSTER_RISE, 0.0f},
                                {0.0f, CLUSTER_RISE, CLUSTER_SPREAD},
                                {0.0f, CLUSTER_RISE, -CLUSTER_SPREAD}};
  for (const glm::vec3& offset : offsets) {
    blast_at(ctx, point + offset, CLUSTER_DAMAGE * d, CLUSTER_RADIUS * r, CLUSTER_RADIUS * r,
             p.team, p.slot, p.source, boxes, local);
  }
}

void place_device(CombatContext& ctx, const Projectile& p, glm::vec3 point,
                  devices::DeviceKind kind) {
  const float speed = p.secondary.throw_speed;
  const glm::vec2 flat{p.vel.x, p.vel.z};
  const float flat_length = glm::length(flat);
  // The device keeps only the throw's horizontal direction and takes its speed from the stats:
  // velocity (3, -9, 4) with throw speed 10 becomes (6, 0, 8). A throw falling straight down has
  // no direction to normalise, so it heads along +x.
  const glm::vec3 velocity = flat_length > 0.0f ? glm::vec3(flat.x / flat_length * speed, 0.0f,
                                                            flat.y / flat_length * speed)
                                                : glm::vec3(speed, 0.0f, 0.0f);
  devices::Device device;
  device.position = point;
  device.velocity = velocity;
  // For a device the fuse is its lifetime, not a delay before it appears.
  device.life = p.secondary.fuse;
  device.radius = p.secondary.radius;
  device.damage = p.secondary.damage;
  device.team = p.team;
  device.slot = p.slot;
  device.kind = static_cast<std::uint8_t>(kind);
  device.source = p.source;
  // The record carries no slot, damage or source; a replay fills those in with neutral values.
  ctx.bus->outgoing_combat.push_back(net::DeviceRecord{
      device.kind, device.position, device.velocity, device.team, device.life, device.radius});
  // True marks the device as live; replayed devices are queued with false.
  ctx.spawns.devices.push_back({device, true});
}

void raise_barrier(CombatContext& ctx, const Projectile& p, glm::vec3 point) {
  net::Ability wall;
  wall.position = point;
  // Set when the throw moved more along x than along z; equal amounts leave it false.
  wall.axis_z = std::abs(p.vel.x) > std::abs(p.vel.z);
  wall.team = p.team;
  wall.life = p.secondary.fuse;
  // The stat is half the wall's length, so a radius of 2.5 gives a 5 m wall.
  wall.length = 2.0f * p.secondary.radius;
  net::push_sim_event(*ctx.bus, wall);
}

}  // namespace

void apply_projectile_impact(CombatContext& ctx, const Projectile& p, glm::vec3 point,
                             const std::vector<sim::ChampionHitBox>& boxes, bool local) {
  if (p.secondary_kind == NO_SECONDARY_KIND) return;
  const float d = p.secondary.damage;
  const float r = p.secondary.radius;
  using devices::DeviceKind;
  switch (static_cast<SecondaryKind>(p.secondary_kind)) {
    case SecondaryKind::Splash:
    case SecondaryKind::Limpet:
      // The one radius serves as both blast and paint radius.
      blast_at(ctx, point, d, r, r, p.team, p.slot, p.source, boxes, local);
      return;
    case SecondaryKind::Cluster:
      cluster_burst(ctx, p, point, boxes, local);
      return;
    case SecondaryKind::Mine:
      return place_device(ctx, p, point, DeviceKind::Mine);
    case SecondaryKind::Curler:
      return place_device(ctx, p, point, DeviceKind::Curler);
    case SecondaryKind::Hunter:
      return place_device(ctx, p, point, DeviceKind::HunterDrone);
    case SecondaryKind::Sprinkler:
      return place_device(ctx, p, point, DeviceKind::Sprinkler);
    case SecondaryKind::Glare:
      return status_burst(ctx, p, point, net::StatusKind::Blind, 2.6f, boxes, local);
    case SecondaryKind::Tar:
      return status_burst(ctx, p, point, net::StatusKind::SlowDrain, 3.5f, boxes, local);
    case SecondaryKind::Smoke:
      return place_device(ctx, p, point, DeviceKind::SmokeCloud);
    case SecondaryKind::Tracer:
      // The tracer uses its fuse twice: as the wait after it sticks, and as how long its mark
      // lasts.
      return status_burst(ctx, p, point, net::StatusKind::Marked, p.secondary.fuse, boxes, local);
    case SecondaryKind::Barrier:
      return raise_barrier(ctx, p, point);
    // Any kind without a case of its own becomes caustic mist, so a newly added kind needs a case
    // here.
    default:
      return place_device(ctx, p, point, DeviceKind::CausticMist);
  }
}

void move_projectiles(eng::Res<eng::Time> time, weapons::CombatParams params,
                      eng::Commands commands, eng::Query<const sim::Champion&> champions,
                      eng::Query<const devices::Barrier&> barriers,
                      eng::Query<Projectile&, eng::Transform&> projectiles,
                      eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes,
                      eng::Local<std::vector<BarrierBox>> kept_walls,
                      eng::Local<CombatFrame> kept_frame) {
  if (projectiles.is_empty()) return;
  // The clamp caps how far one slow frame can carry a projectile in a single step.
  const float dt = std::min(time->delta_secs(), MAX_COMBAT_STEP);
  sim::collect_hit_boxes(champions, *hit_boxes);
  const std::vector<sim::ChampionHitBox>& boxes = *hit_boxes;
  const LocalShooter shooter = local_shooter(champions);
  // Kept between frames, as the hit boxes are, so a steady frame allocates nothing.
  std::vector<BarrierBox>& walls = *kept_walls;
  // Clearing drops last frame's walls but keeps the storage.
  walls.clear();
  for (auto [entity, barrier] : barriers) walls.push_back(barrier_box(barrier));
  CombatFrame& frame = *kept_frame;
  CombatContext ctx = combat_context(params, frame);
  for (auto [entity, projectile, transform] : projectiles) {
    const bool alive =
        advance_projectile(ctx, projectile, dt, boxes, walls, shooter.owns(projectile.slot));
    // Copied for ended projectiles too, before the despawn is queued.
    transform.translation = projectile.pos;
    if (!alive) commands.entity(entity).despawn();
  }
  // Devices made by the impacts above are handed over only after the loop has finished with the
  // projectile query.
  flush_spawns(commands, frame.spawns);
}

}  // namespace quillmere::weapons
