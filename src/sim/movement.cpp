// Movement rules: the per-step champion update, the collision slide and the feet paint.
#include "sim/movement.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "arena/arena_queries.hpp"
#include "catalogue/perk_catalogue.hpp"

namespace quillmere::sim {
namespace {

// In metres per second squared: reaching 6 m/s from rest takes 0.1 s on the ground and 0.375 s in
// the air.
constexpr float GROUND_ACCELERATION = 60.0f;
constexpr float AIR_ACCELERATION = 16.0f;
// With a jump perk factor of 1 the jump peaks at about 9.5 * 9.5 / (2 * 24) = 1.9 m.
constexpr float JUMP_SPEED = 9.5f;
constexpr float GRAVITY = 24.0f;
constexpr float CLIMB_SPEED = 7.5f;
constexpr float CLIMB_EXIT_HOP = 5.0f;
constexpr float PERK_REFILL = 1.3f;
constexpr float SLOWED_SPEED = 0.55f;
constexpr float STEP_UP_HEIGHT = 0.62f;
// Keeps a stopped body just off the face, so that rounding does not leave it overlapping the box
// it ran into.
constexpr float WALL_CLEARANCE = 0.001f;
constexpr float PAD_RISE_SPEED = 9.0f;
constexpr float PAD_CEILING = 1.5f;
constexpr float PAD_CARRY_HEIGHT = 0.15f;
constexpr float PAD_CARRY_RISE = 2.0f;
constexpr float HOVER_HEIGHT = 4.0f;
constexpr float HOVER_SEARCH = 30.0f;
constexpr float HOVER_GAIN = 3.0f;
constexpr float HOVER_MIN_SPEED = -4.0f;
constexpr float HOVER_MAX_SPEED = 7.0f;
constexpr float SWIM_REFILL = 36.0f;
constexpr float IDLE_REFILL = 7.0f;
constexpr float STATUS_DRAIN = 6.0f;
constexpr float SWIM_REGEN = 60.0f;
constexpr float IDLE_REGEN = 18.0f;
constexpr float HEAL_DELAY = 1.5f;
constexpr float ENEMY_PAINT_DAMAGE = 18.0f;
constexpr float ENEMY_PAINT_FLOOR = 40.0f;
constexpr float SHIELD_CUT = 2.1f;
constexpr float STEP_DISTANCE_FACTOR = 2.6f;
constexpr float RUSH_WINDOW = 30.0f;
// Vectors this short are taken as already at their target.
constexpr float MIN_DIRECTION = 0.0001f;
constexpr float FEET_INTERVAL = 0.06f;
constexpr float FEET_SKIP_DISTANCE = 0.5f;
constexpr float CLIMB_PROBE_RISE = 0.25f;
constexpr float CLIMB_PROBE_REACH = 0.4f;
// These index glm::vec3 components and also name the face axis passed to paint_at, so the values
// must suit both.
constexpr std::uint32_t AXIS_X = 0;
constexpr std::uint32_t AXIS_Y = 1;
constexpr std::uint32_t AXIS_Z = 2;

struct Volume {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
};

Volume body_volume(glm::vec3 p, float height) {
  return {{p.x - BODY_HALF_WIDTH, p.y, p.z - BODY_HALF_WIDTH},
          {p.x + BODY_HALF_WIDTH, p.y + height, p.z + BODY_HALF_WIDTH}};
}

// The first box in arena order that the volume overlaps.
const arena::ArenaBox* first_overlap(const arena::Arena& arena, glm::vec3 p, float height) {
  const Volume v = body_volume(p, height);
  const std::optional<std::size_t> box = arena::first_box_overlapping(arena, v.min, v.max);
  return box ? &arena.boxes[*box] : nullptr;
}

// Distance to the nearest box straight below origin within reach; a later box replaces only
// when strictly nearer.
std::optional<float> ground_distance(const arena::Arena& arena, glm::vec3 origin, float reach) {
  const auto hit = arena::nearest_box_hit(arena, origin, {0.0f, -1.0f, 0.0f}, reach);
  if (!hit) return std::nullopt;
  return hit->t;
}

// Tries the axis move in one piece: a free end position is taken, a low ledge is stepped onto, and
// otherwise the body stops at the box's face. Only the end position is tested, so dt must be small
// enough that a step cannot jump across a box.
void slide_axis(const arena::Arena& arena, std::uint32_t axis, float height, bool grounded,
                float dt, SlideResult& r) {
  const float d = r.velocity[axis] * dt;
  if (d == 0.0f) return;
  glm::vec3 candidate = r.position;
  candidate[axis] += d;
  const arena::ArenaBox* box = first_overlap(arena, candidate, height);
  if (box == nullptr) {
    r.position = candidate;
    return;
  }
  const glm::vec3 box_min = arena::box_min_m(*box);
  const glm::vec3 box_max = arena::box_max_m(*box);
  // Measured from the feet: at height 1.0, a box top at 1.5 is a rise of 0.5 and can be stepped
  // onto, while a top at 1.7 is a wall.
  const float rise = box_max.y - r.position.y;
  if (grounded && rise > 0.0f && rise <= STEP_UP_HEIGHT) {
    const glm::vec3 stepped{candidate.x, box_max.y, candidate.z};
    // The raised position is tested against the whole arena again, since another box may stand on
    // the ledge or hang above it. If it is blocked, the ledge acts as a wall.
    if (first_overlap(arena, stepped, height) == nullptr) {
      r.position = stepped;
      return;
    }
  }
  const int direction = d > 0.0f ? 1 : -1;
  r.position[axis] = direction > 0 ? box_min[axis] - BODY_HALF_WIDTH - WALL_CLEARANCE
                                   : box_max[axis] + BODY_HALF_WIDTH + WALL_CLEARANCE;
  r.velocity[axis] = 0.0f;
  // A later axis overwrites an earlier hit, so in a corner the Z wall is the one reported.
  r.wall = WallHit{axis, direction};
}

void slide_vertical(const arena::Arena& arena, float height, float dt, SlideResult& r) {
  glm::vec3 candidate = r.position;
  candidate.y += r.velocity.y * dt;
  const arena::ArenaBox* box = first_overlap(arena, candidate, height);
  if (box == nullptr) {
    r.position = candidate;
    r.grounded = false;
    return;
  }
  // Gravity pulls a standing champion slightly into the floor each step, and this branch puts it
  // back on top and renews grounded. Zero speed counts as falling, so a resting body is also set
  // on the box's top.
  if (r.velocity.y <= 0.0f) {
    r.position.y = arena::box_max_m(*box).y;
    r.grounded = true;
  } else {
    r.position.y = arena::box_min_m(*box).y - height - WALL_CLEARANCE;
    r.grounded = false;
  }
  r.velocity.y = 0.0f;
}

// All factors multiply, so a slowed champion with the perk bonus moves at 0.55 * PERK_SPEED of its
// surface speed. The weapon's mobility counts only while running, but mobility_firing applies
// submerged too, and once even if firing and charging coincide.
float champion_speed(const Champion& c, bool bonus) {
  const catalogue::PerkModifiers& perks = c.stats.perks;
  // Footing is the table index, so the rows must stay in the order of the enum's values.
  const SurfaceSpeed& surface = SURFACE_SPEEDS[static_cast<std::size_t>(c.footing)];
  float s = c.submerged ? perks.swim * surface.submerged
                        : perks.run * surface.running * c.stats.primary.mobility;
  if (c.footing == Footing::EnemyPaint) s *= perks.enemy_paint_speed;
  if (c.firing || c.charge > 0.0f) s *= c.stats.primary.mobility_firing;
  if (c.overclock > 0.0f) s *= OVERCLOCK_SPEED;
  if (bonus) s *= PERK_SPEED;
  if (c.slowed > 0.0f) s *= SLOWED_SPEED;
  return s;
}

// Acting ends spawn protection only in its last 2.1 s: with 2.5 s left nothing changes, with 2.0 s
// left it drops to 0 at once. The flag is also cleared once the time has run out, so that a later
// shield from another source is not cut short.
void cut_spawn_shield(Champion& c, const Intent& intent) {
  if (!c.spawn_shield) return;
  const bool acting = intent.fire || intent.secondary_pressed || intent.special_pressed;
  if (!acting) {
    if (c.shield_time <= 0.0f) c.spawn_shield = false;
    return;
  }
  if (c.shield_time <= 0.0f) {
    c.spawn_shield = false;
  } else if (c.shield_time < SHIELD_CUT) {
    c.shield_time = 0.0f;
    c.spawn_shield = false;
  }
}

void dive_or_surface(Champion& c, const Intent& intent, const arena::Arena& arena, bool playing) {
  // Outside the playing phase a held dive counts as released, so a submerged champion comes up as
  // soon as there is room.
  const bool wants_dive = playing && intent.dive;
  if (wants_dive) {
    c.submerged = true;
    return;
  }
  // Coming up needs standing room.
  if (c.submerged && !body_overlaps_arena(arena, c.position, STANDING_HEIGHT)) c.submerged = false;
}

// Moves the horizontal velocity straight towards the target by at most a * dt: on the ground with
// dt = 0.02 that is 1.2 m/s, and a smaller gap is closed exactly. The wish's length scales the
// target speed, so a half-length wish asks for half speed.
void accelerate(Champion& c, glm::vec2 wish, float speed, float dt) {
  const glm::vec2 target = speed * wish;
  const float a = (c.grounded || c.climbing) ? GROUND_ACCELERATION : AIR_ACCELERATION;
  const glm::vec2 current{c.velocity.x, c.velocity.z};
  const glm::vec2 delta = target - current;
  const float gap = glm::length(delta);
  glm::vec2 next = target;
  // The second test keeps the division away from a gap near zero when a * dt is zero too.
  if (gap > a * dt && gap > MIN_DIRECTION) next = current + (a * dt / gap) * delta;
  c.velocity.x = next.x;
  c.velocity.z = next.y;
}

void vertical_speed(Champion& c, const arena::Arena& arena, float dt) {
  // Still the result of the previous step, since climb runs after the slide.
  if (c.climbing) {
    c.velocity.y = CLIMB_SPEED;
  } else if (c.active_special == static_cast<std::uint8_t>(catalogue::SpecialKind::Jet)) {
    const glm::vec3 origin = c.position + glm::vec3{0.0f, 0.1f, 0.0f};
    const std::optional<float> d = ground_distance(arena, origin, HOVER_SEARCH);
    // The origin's height less the distance is the ground height, so ground at y = 2 gives a
    // target of 6. With nothing below within reach the target is y = 4.
    const float target = d ? origin.y - *d + HOVER_HEIGHT : HOVER_HEIGHT;
    // Speed is three times the remaining gap: 1 m too low rises at 3 m/s, while 3 m too low would
    // give 9 and is held to 7.
    c.velocity.y =
        std::clamp(HOVER_GAIN * (target - c.position.y), HOVER_MIN_SPEED, HOVER_MAX_SPEED);
  } else {
    c.velocity.y = std::max(c.velocity.y - GRAVITY * dt, -MAX_FALL_SPEED);
  }
}

// Runs after vertical_speed so that the pad overrides gravity, climbing and hovering. The first
// matching pad in arena order wins.
void ride_lift_pads(Champion& c, const arena::Arena& arena) {
  const glm::vec3 p = c.position;
  for (const arena::LiftPad& pad : arena.pads) {
    const bool over = p.x >= pad.area_min.x && p.x <= pad.area_max.x && p.z >= pad.area_min.z &&
                      p.z <= pad.area_max.z && p.y < pad.target.y + PAD_CEILING;
    if (!over) continue;
    c.velocity.y = PAD_RISE_SPEED;
    // Also turns off stepping up ledges in the slide that follows.
    c.grounded = false;
    // For a target at y = 5 the champion rises at 9 m/s until its feet reach 5.15, then is carried
    // towards the target while rising at 2 m/s; from 6.5 up the pad no longer acts.
    if (p.y >= pad.target.y + PAD_CARRY_HEIGHT) {
      const glm::vec2 toward{pad.target.x - p.x, pad.target.z - p.z};
      const float length = glm::length(toward);
      const glm::vec2 carry =
          length > MIN_DIRECTION ? (PAD_CARRY_SPEED / length) * toward : glm::vec2{0.0f};
      c.velocity.x = carry.x;
      c.velocity.z = carry.y;
      c.velocity.y = PAD_CARRY_RISE;
    }
    return;
  }
}

// Paint on the face a wall probe touches; side is the face looking back at the champion.
bool own_paint_on_wall(const Champion& c, const paint::PaintGrid& grid, const arena::Arena& arena,
                       std::uint32_t axis, int direction) {
  glm::vec3 probe = c.position + glm::vec3{0.0f, CLIMB_PROBE_RISE, 0.0f};
  probe[axis] += CLIMB_PROBE_REACH * static_cast<float>(direction);
  // Moving in the positive direction meets a box's low face, side 0; moving in the negative
  // direction meets its high face, side 1, just as floor tops are read with side 1.
  const std::uint32_t side = direction > 0 ? 0 : 1;
  return paint::paint_at(grid, arena, probe, axis, side) == c.team + 1;
}

// A climb starts only from a wall hit in this step's slide, but may go on without one while the
// wish still points at own paint. Letting go of the stick or surfacing ends it.
void climb(Champion& c, glm::vec2 wish, const std::optional<WallHit>& wall,
           const MoveWorld& world) {
  const bool was_climbing = c.climbing;
  c.climbing = false;
  if (c.submerged && (wish.x != 0.0f || wish.y != 0.0f)) {
    if (wall) {
      c.climbing = own_paint_on_wall(c, world.grid, world.arena, wall->axis, wall->direction);
    } else if (was_climbing) {
      // With no hit to name the face, the larger wish component picks it: a wish of (0.3, -0.8)
      // probes along z in the negative direction.
      const bool along_x = std::fabs(wish.x) > std::fabs(wish.y);
      const float component = along_x ? wish.x : wish.y;
      c.climbing = own_paint_on_wall(c, world.grid, world.arena, along_x ? AXIS_X : AXIS_Z,
                                     component > 0.0f ? 1 : -1);
    }
  }
  // Leaving the wall at its top hops the champion over the edge.
  if (!c.climbing && was_climbing) c.velocity.y = std::max(c.velocity.y, CLIMB_EXIT_HOP);
}

// In the air the footing keeps its last value, so a submerged champion leaving its own paint still
// counts as swimming until it lands elsewhere.
void update_footing(Champion& c, const MoveWorld& world) {
  if (c.climbing) {
    c.footing = Footing::OwnPaint;
  } else if (c.grounded) {
    const std::uint8_t paint = paint::paint_at(world.grid, world.arena, c.position, AXIS_Y, 1);
    // Paint cells hold 0 for bare and team + 1 for painted, so team 0 owns the 1s and team 1 the
    // 2s.
    c.footing = paint == 0            ? Footing::Neutral
                : paint == c.team + 1 ? Footing::OwnPaint
                                      : Footing::EnemyPaint;
  }
  c.swimming = c.submerged && c.footing == Footing::OwnPaint;
}

// With a perk factor of 1 and no bonus, swimming fills an empty tank in about 2.8 s and idling in
// about 14.3 s. Being slowed and hit by emp together still drains 6 per second once, which leaves
// an idle champion a gain of 1.
void refill_ink(Champion& c, const Intent& intent, bool bonus, float dt) {
  const float rate = c.swimming ? SWIM_REFILL : (intent.fire && !c.submerged) ? 0.0f : IDLE_REFILL;
  const float drain = (c.slowed > 0.0f || c.emp > 0.0f) ? STATUS_DRAIN : 0.0f;
  const float refill = c.stats.perks.refill * rate * (bonus ? PERK_REFILL : 1.0f);
  c.ink = std::clamp(c.ink + (refill - drain) * dt, 0.0f, 100.0f);
}

// Enemy paint alone cannot take health below 40, and each hurting step restarts the healing delay.
// At 40 or less it stops hurting, so the healing branch can be reached even there.
void update_health(Champion& c, bool playing, float dt) {
  const catalogue::PerkModifiers& perks = c.stats.perks;
  if (c.grounded && playing && c.footing == Footing::EnemyPaint && c.health > ENEMY_PAINT_FLOOR &&
      c.shield_time <= 0.0f) {
    c.health =
        std::max(c.health - perks.enemy_paint_damage * ENEMY_PAINT_DAMAGE * dt, ENEMY_PAINT_FLOOR);
    c.since_damage = 0.0f;
  } else if (c.since_damage > perks.heal_delay * HEAL_DELAY) {
    c.health = std::min(c.health + (c.swimming ? SWIM_REGEN : IDLE_REGEN) * dt, 100.0f);
  }
}

}  // namespace

bool body_overlaps_arena(const arena::Arena& arena, glm::vec3 p, float height) {
  return first_overlap(arena, p, height) != nullptr;
}

SlideResult move_and_slide(const arena::Arena& arena, glm::vec3 position, glm::vec3 velocity,
                           float height, bool grounded, float dt) {
  // Each axis starts from where the one before ended, so a blocked X still lets Z slide along the
  // wall. Both horizontal passes use the grounded state from before the step; the vertical pass,
  // last, decides the new one.
  SlideResult r{position, velocity, grounded, std::nullopt};
  slide_axis(arena, AXIS_X, height, grounded, dt, r);
  slide_axis(arena, AXIS_Z, height, grounded, dt, r);
  slide_vertical(arena, height, dt, r);
  return r;
}

bool perk_bonus_active(const Champion& champion, const MatchClock& clock) {
  const catalogue::PerkFlags flags = champion.stats.perks.flags;
  using catalogue::PerkFlag;
  // With a duration of 180 s the opening window is elapsed below 30 and the closing one above 150.
  // In a match shorter than 60 s they overlap, but the result is a single yes or no, so the bonus
  // does not double.
  return (catalogue::has_perk_flag(flags, PerkFlag::OpeningRush) && clock.elapsed < RUSH_WINDOW) ||
         (catalogue::has_perk_flag(flags, PerkFlag::ClosingRush) &&
          std::max(clock.duration - clock.elapsed, 0.0f) < RUSH_WINDOW) ||
         (catalogue::has_perk_flag(flags, PerkFlag::RespawnRush) && champion.fresh_spawn > 0.0f);
}

// One simulation step, in an order the helpers rely on: stance before speed and body height,
// velocities before the slide, and the slide before climbing, footing, ink and health. Speed
// therefore uses the footing of the previous step. Outside the playing phase the wish is zero, yet
// gravity, pads, refilling and healing go on.
void move_champion_step(Champion& c, const Intent& intent, const MoveWorld& world, float dt) {
  const bool playing = world.clock.phase == MatchPhase::Playing;
  c.yaw = intent.yaw;
  c.pitch = intent.pitch;
  c.since_damage += dt;
  cut_spawn_shield(c, intent);
  c.fire_cooldown = std::max(c.fire_cooldown - dt, 0.0f);
  dive_or_surface(c, intent, world.arena, playing);
  const glm::vec2 wish = playing ? intent.move : glm::vec2{0.0f};
  const bool bonus = perk_bonus_active(c, world.clock);
  accelerate(c, wish, champion_speed(c, bonus), dt);
  // Comes before vertical_speed, which takes the first bit of gravity off the jump and replaces it
  // altogether while climbing or hovering.
  if (playing && c.grounded && intent.jump) {
    c.velocity.y = JUMP_SPEED * c.stats.perks.jump;
    c.grounded = false;
  }
  vertical_speed(c, world.arena, dt);
  ride_lift_pads(c, world.arena);

  const glm::vec3 before = c.position;
  const float height = c.submerged ? SUBMERGED_HEIGHT : STANDING_HEIGHT;
  const SlideResult slid =
      move_and_slide(world.arena, c.position, c.velocity, height, c.grounded, dt);
  c.position = slid.position;
  c.velocity = slid.velocity;
  c.grounded = slid.grounded;
  c.against_wall = slid.wall.has_value();
  // Counts the distance really covered, so pushing against a wall adds nothing; 1 m on the ground
  // adds 2.6.
  if (c.grounded) {
    c.step_distance += STEP_DISTANCE_FACTOR *
                       glm::length(glm::vec2{c.position.x - before.x, c.position.z - before.z});
  }

  // Climbing decides the footing, and the footing decides swimming, refill, healing and paint
  // damage, so these four calls must keep their order.
  climb(c, wish, slid.wall, world);
  update_footing(c, world);
  refill_ink(c, intent, bonus, dt);
  update_health(c, playing, dt);
}

std::optional<glm::vec3> feet_splat_point(Champion& c, const arena::Arena& arena,
                                          const paint::PaintGrid& grid, float t) {
  // Counted down even when nothing is painted, so after a pause the timer is already below 0 and
  // the first firing step can paint at once.
  c.feet_timer -= t;
  if (!c.firing || c.knocked_out || c.submerged || c.feet_timer > 0.0f || c.ink < 1.0f)
    return std::nullopt;
  glm::vec3 point = c.position;
  // In the air the splat goes to the ground straight below, and there is none if no box lies
  // within FEET_GROUND_SEARCH.
  if (!c.grounded) {
    const std::optional<float> d = ground_distance(arena, c.position, FEET_GROUND_SEARCH);
    if (!d) return std::nullopt;
    point.y -= *d;
  }
  // Already ours and barely moved: another splat would change nothing.
  if (paint::paint_at(grid, arena, point, AXIS_Y, 1) == c.team + 1 &&
      glm::distance(point, c.feet_last) < FEET_SKIP_DISTANCE) {
    return std::nullopt;
  }
  // Set only when a point is returned, so a skipped spot is tried again on the next call. The
  // point is remembered as painted from here on, so the caller has to emit the splat.
  c.feet_timer = FEET_INTERVAL;
  c.feet_last = point;
  return point;
}

}  // namespace quillmere::sim
