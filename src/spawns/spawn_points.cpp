// Spawn point scoring, choice and placement.
#include "spawns/spawn_points.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "arena/arena_queries.hpp"
#include "arena/places.hpp"
#include "eng/core/check.hpp"
#include "eng/core/log.hpp"
#include "sim/paint_events.hpp"

namespace quillmere::spawns {
namespace {

// Scores the arena's spawn points for one team, chooses the best and resets a champion there. A
// score starts from a base, gains from nearby allies, own paint and the objective, and loses from
// enemies that are near or can see the point and from recent spawn memory. The choice adds a
// random amount to each score, and placement then announces the result through paint and Spawned
// events.
constexpr float ARENA_HALF_LENGTH = 36.0f;
constexpr float ARENA_LENGTH = 72.0f;
constexpr float REFUSE_DISTANCE = 1.3f;
constexpr float ALLY_REACH = 15.0f;
constexpr float ALLY_WEIGHT = 500.0f;
constexpr float FRESH_ALLY_TIME = 7.0f;
constexpr float FRESH_ALLY_FACTOR = 1.5f;
constexpr float ALLY_CAP = 800.0f;
constexpr float ENEMY_REACH = 22.0f;
constexpr float ENEMY_WEIGHT = 800.0f;
constexpr float ENEMY_CLOSE = 10.0f;
constexpr float ENEMY_CLOSE_PENALTY = 2600.0f;
constexpr float SIGHT_REACH = 45.0f;
constexpr float SEEN_PENALTY = 700.0f;
constexpr float FACED_PENALTY = 500.0f;
constexpr float FACED_DOT = 0.6f;
constexpr float EYE_HEIGHT = 1.4f;
constexpr float AIM_HEIGHT = 1.2f;
constexpr float MIN_SIGHT_LENGTH = 0.1f;
constexpr float KNOCKOUT_REACH = 11.0f;
constexpr float OWN_PAINT_BONUS = 120.0f;
constexpr float ENEMY_PAINT_PENALTY = 260.0f;
constexpr float ZONE_NEAR = 8.0f;
constexpr float ZONE_FAR = 24.0f;
constexpr float ZONE_BONUS = 220.0f;
constexpr float MIDDLE_FROM = 0.28f;
constexpr float MIDDLE_TO = 0.62f;
constexpr float DEFICIT_WEIGHT = 320.0f;
constexpr float CENTROID_WEIGHT = 900.0f;
constexpr float CENTROID_FULL = 60.0f;
constexpr float JITTER = 140.0f;

// Guards a division by the length: 0 has an infinite inverse, and an infinite or NaN length fails
// as well.
bool usable_inverse(float length) {
  const float inverse = 1.0f / length;
  return std::isfinite(inverse) && inverse > 0.0f;
}

// The enemy's part of the base: nearness and sight of the point.
float enemy_penalty(const SpawnContext& ctx, const ChampionView& enemy, glm::vec3 point, float d) {
  float penalty = 0.0f;
  // Falls off linearly and stacks with the close penalty: an enemy at 5.5 m costs 600 + 2600 =
  // 3200.
  if (d < ENEMY_REACH) penalty += ENEMY_WEIGHT * (1.0f - d / ENEMY_REACH);
  if (d < ENEMY_CLOSE) penalty += ENEMY_CLOSE_PENALTY;
  if (!(d < SIGHT_REACH)) return penalty;
  const glm::vec3 eye = enemy.position + glm::vec3{0.0f, EYE_HEIGHT, 0.0f};
  const glm::vec3 aim = point + glm::vec3{0.0f, AIM_HEIGHT, 0.0f};
  const float length = glm::length(aim - eye);
  // A zero direction gives a dot product of 0, so an enemy without a usable direction never adds
  // the facing penalty.
  const glm::vec3 direction = usable_inverse(length) ? (aim - eye) / length : glm::vec3{0.0f};
  // Below the minimum length no ray is cast and the point counts as seen.
  const bool blocked =
      length >= MIN_SIGHT_LENGTH && arena::nearest_box_hit(ctx.arena, eye, direction, length);
  if (blocked) return penalty;
  penalty += SEEN_PENALTY;
  // Both vectors have unit length when the dot is meaningful, so 0.6 means within about 53 degrees
  // of the enemy's look, pitch included.
  if (glm::dot(direction, enemy.facing) > FACED_DOT) penalty += FACED_PENALTY;
  return penalty;
}

float memory_penalty(const SpawnContext& ctx, std::size_t candidate, glm::vec3 point) {
  float penalty = 0.0f;
  for (const KnockoutSpot& spot : ctx.memory.knockout_spots[ctx.team]) {
    // Knock-outs add up: two spots in reach, each 2 s old, cost 500 apiece.
    if (glm::distance(spot.position, point) < KNOCKOUT_REACH)
      penalty += std::max(700.0f - 100.0f * spot.age, 0.0f);
  }
  for (const UsedPoint& used : ctx.memory.used_points[ctx.team]) {
    if (used.spawn_index == candidate) penalty += std::max(600.0f - 85.0f * used.age, 0.0f);
  }
  return penalty;
}

float objective_bonus(const SpawnContext& ctx, glm::vec3 point, float depth) {
  float bonus = 0.0f;
  if (ctx.mode.mode != modes::GameMode::PaintControl) {
    // With no zones this stays at the maximum and fails the range test below, so no bonus is
    // given.
    float nearest = std::numeric_limits<float>::max();
    for (const modes::Zone& zone : ctx.mode.zones)
      nearest = std::min(nearest, glm::distance(point, zone.position));
    if (nearest >= ZONE_NEAR && nearest < ZONE_FAR) bonus += ZONE_BONUS;
  }
  if (depth >= MIDDLE_FROM && depth < MIDDLE_TO) {
    const std::uint8_t other = ctx.team ^ 1;
    // A team that is behind is drawn forward.
    const float deficit =
        ctx.mode.target != 0
            ? (ctx.mode.scores[other] - ctx.mode.scores[ctx.team]) /
                  (static_cast<float>(ctx.mode.target) * 0.5f)
            : (paint::floor_coverage(ctx.grid, other) - paint::floor_coverage(ctx.grid, ctx.team)) *
                  4.0f;
    // With a target of 100, trailing by 25 gives 25 / 50 = 0.5, worth 160. Without a target, a
    // coverage gap of 0.25 already earns the full 320. A negative deficit clamps to 0.
    bonus += DEFICIT_WEIGHT * std::clamp(deficit, 0.0f, 1.0f);
  }
  return bonus;
}

// The inverse of facing_of at pitch 0, which is why both components are negated. When the two
// points share x and z, the result is the yaw that looks along +x.
float yaw_toward(glm::vec3 from, glm::vec3 target) {
  const float dx = target.x - from.x;
  const float dz = target.z - from.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (!usable_inverse(length)) return std::atan2(-1.0f, -0.0f);
  return std::atan2(-dx / length, -dz / length);
}

}  // namespace

glm::vec3 facing_of(float yaw, float pitch) {
  return {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
}

ChampionView champion_view(const sim::Champion& c) {
  return {c.position, c.alive_time, facing_of(c.yaw, c.pitch), c.slot, c.team, c.knocked_out};
}

// Gives no score when another standing champion, ally or enemy, is within 1.3 m of the point.
std::optional<float> spawn_point_score(const SpawnContext& ctx, std::size_t candidate) {
  CHECK(ctx.team < 2, "spawn scoring for a team other than 0 or 1");
  const glm::vec3 point = ctx.arena.spawn_points.at(candidate);
  // Depth runs from 0 at the team's own end to 1 at the far end: x = -18 is 0.25 for team 0 and
  // 0.75 for team 1.
  const float depth = ctx.team == 0 ? (point.x + ARENA_HALF_LENGTH) / ARENA_LENGTH
                                    : (ARENA_HALF_LENGTH - point.x) / ARENA_LENGTH;
  const bool trapped = spawn_trapped(ctx.memory, ctx.team);
  // A trapped team loses the extra 300 for its own half, which otherwise draws spawns back there.
  float base = trapped ? 1000.0f : depth < 0.5f ? 1300.0f : 1000.0f;
  float ally = 0.0f;
  glm::vec2 enemy_sum{0.0f};
  std::uint32_t enemy_count = 0;
  for (const ChampionView& view : ctx.views) {
    if (view.knocked_out || view.slot == ctx.slot) continue;
    const float d = glm::distance(view.position, point);
    if (d < REFUSE_DISTANCE) return std::nullopt;
    if (view.team == ctx.team) {
      if (d < ALLY_REACH) {
        // An ally at 7.5 m adds 250, or 375 if it has been alive for less than 7 s.
        ally += ALLY_WEIGHT * (1.0f - d / ALLY_REACH) *
                (view.alive_time < FRESH_ALLY_TIME ? FRESH_ALLY_FACTOR : 1.0f);
      }
      continue;
    }
    base -= enemy_penalty(ctx, view, point, d);
    enemy_sum += glm::vec2{view.position.x, view.position.z};
    ++enemy_count;
  }
  // The cap limits only the allies' sum; enemy penalties in the base have no limit and can make
  // the score negative.
  float score = std::min(ally, ALLY_CAP) + base;
  score -= memory_penalty(ctx, candidate, point);
  const std::uint8_t paint = paint::paint_at(ctx.grid, ctx.arena, point, 1, 1);
  // Paint is matched as team number plus 1, so for team 1 a 2 is its own and a 1 the enemy's;
  // other values change nothing.
  if (paint == ctx.team + 1) {
    score += OWN_PAINT_BONUS;
  } else if (paint == (ctx.team ^ 1) + 1) {
    score -= ENEMY_PAINT_PENALTY;
  }
  score += objective_bonus(ctx, point, depth);
  if (trapped && enemy_count > 0) {
    // A trapped team spawns away from the enemy.
    const glm::vec2 centroid = enemy_sum / static_cast<float>(enemy_count);
    // Being 30 m from the enemies' centre adds 450, and 60 m or more adds the full 900.
    const float away = glm::length(glm::vec2{point.x, point.z} - centroid);
    score += CENTROID_WEIGHT * std::min(away / CENTROID_FULL, 1.0f);
  }
  return score;
}

SpawnChoice choose_spawn_point(const SpawnContext& ctx, GameRng& rng) {
  std::optional<std::size_t> best;
  float best_score = 0.0f;
  for (std::size_t i = 0; i < ctx.arena.spawn_points.size(); ++i) {
    const std::optional<float> score = spawn_point_score(ctx, i);
    // A refused point uses no random draw, so the number of draws depends on where champions
    // stand.
    if (!score) continue;
    const float jittered = *score + rng.uniform() * JITTER;
    // The first scored point is taken even when its score is negative; on a tie the lower index
    // stays.
    if (!best || jittered > best_score) {
      best = i;
      best_score = jittered;
    }
  }
  SpawnChoice choice;
  // If every point is refused, point 0 is used regardless of who stands there. The arena needs at
  // least one spawn point, and indices must fit in 8 bits.
  choice.spawn_index = static_cast<std::uint8_t>(best.value_or(0));
  choice.position = ctx.arena.spawn_points.at(choice.spawn_index);
  const glm::vec3 target =
      ctx.mode.zones.empty() ? glm::vec3{0.0f} : ctx.mode.zones.front().position;
  choice.yaw = yaw_toward(choice.position, target);
  choice.trapped = spawn_trapped(ctx.memory, ctx.team);
  return choice;
}

void place_at_spawn(sim::Champion& c, const arena::Arena& arena, const paint::PaintGrid& grid,
                    const modes::ModeState& mode, const SpawnMemory& memory,
                    std::vector<ChampionView>& views, GameRng& rng, sim::MatchClock& clock,
                    net::EventBus& bus) {
  const SpawnContext ctx{arena, grid, mode, memory, views, c.team, c.slot};
  const SpawnChoice choice = choose_spawn_point(ctx, rng);
  eng::log::logger("quillmere::sim")
      ->info("SPAWN slot={} at {} point={} trapped={}", c.slot,
             arena::PLACES[arena::place_index_at(choice.position)].key, choice.spawn_index,
             choice.trapped);
  c.knocked_out = false;
  c.position = choice.position;
  c.velocity = glm::vec3{0.0f};
  c.yaw = choice.yaw;
  c.pitch = 0.0f;
  c.health = 100.0f;
  c.ink = 100.0f;
  c.submerged = false;
  c.swimming = false;
  c.charge = 0.0f;
  c.since_damage = 10.0f;
  c.armour = 0.0f;
  c.fresh_spawn = 20.0f;
  c.ko_blast = false;
  // Restarting this also makes the champion a fresh ally, weighted 1.5 times in teammates' scores
  // for 7 s.
  c.alive_time = 0.0f;
  c.shield_time = choice.trapped ? TRAPPED_SPAWN_SHIELD : SPAWN_SHIELD;
  c.spawn_shield = true;
  // Outside play the splat is dropped, but the Spawned event below is still pushed.
  sim::emit_paint_event(clock, bus, choice.position, SPAWN_SPLAT_RADIUS, c.team, c.slot);
  net::push_sim_event(bus, net::Spawned{c.slot, c.team, choice.spawn_index});
  // Runs after the fields above are set, because the view copies position, look, alive time and
  // knocked_out.
  for (ChampionView& view : views) {
    if (view.slot == c.slot) view = champion_view(c);
  }
}

}  // namespace quillmere::spawns
