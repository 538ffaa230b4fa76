// Sight, hearing, reveals and memory of enemies.
#include "bots/bot_senses.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "arena/arena_queries.hpp"
#include "bots/facing.hpp"
#include "catalogue/perk_catalogue.hpp"

namespace quillmere::bots {

namespace {

using catalogue::PerkFlag;

// Builds and reads each bot's list of what it knows about enemies, with at most one entry per
// enemy slot. A perception step in update_bot_memory fades the list, then tries sight on each
// living enemy, falls back to hearing and reveals when sight fails, and ends with the look checks.
// Hits and team reports write to the same list through remember_stimulus and
// remember_team_sighting. Sight alone makes an entry visible, and scan_stimuli picks targets from
// visible entries, while strongest_unseen searches the others. Between steps age_unseen_memory
// must run each frame, because the fade adds a single frame to unseen ages.
inline constexpr float MIN_SIGHT_SEGMENT = 0.05f;
inline constexpr float SWIMMER_SIGHT_RANGE = 16.0f;
inline constexpr float SWIMMER_VISIBLE_SPEED = 4.0f;
inline constexpr float MIN_SIGHT_SCORE = 0.08f;
inline constexpr float FORGET_CONFIDENCE = 0.08f;
// A Seen entry younger than this is re-acquired 3.5 times faster.
inline constexpr float REACQUIRE_AGE = 1.2f;
inline constexpr float REACQUIRE_FACTOR = 3.5f;
inline constexpr float HEARD_REFRESH_AGE = 0.4f;
inline constexpr float REVEAL_CONFIDENCE = 0.9f;
inline constexpr float KEEN_SENSES_RANGE = 14.0f;
inline constexpr float LOOK_CHECK_AGE = 0.5f;
inline constexpr float LOCK_ON_BONUS = 9.0f;

// The first entry of the enemy in a list of either constness, or null.
template <typename Memory>
auto* first_entry(Memory& memory, std::uint8_t enemy) {
  // The pointer leads into the container itself, so an append or erase on that vector can leave it
  // dangling.
  const auto it = std::find_if(memory.begin(), memory.end(),
                               [enemy](const EnemyMemory& entry) { return entry.enemy == enemy; });
  return it == memory.end() ? nullptr : &*it;
}

bool has_perk(const sim::Champion& champion, PerkFlag flag) {
  return catalogue::has_perk_flag(champion.stats.perks.flags, flag);
}

// A new entry goes at the end, unconfirmed.
EnemyMemory& entry_or_append(std::vector<EnemyMemory>& memory, std::uint8_t enemy,
                             MemorySource source, glm::vec3 position) {
  // An existing entry is returned untouched, and the source and position passed in are then
  // ignored. The reference holds until the vector next grows or shrinks.
  if (EnemyMemory* entry = memory_entry(memory, enemy)) return *entry;
  EnemyMemory fresh;
  fresh.position = position;
  fresh.enemy = enemy;
  fresh.source = source;
  return memory.emplace_back(fresh);
}

// A point within `spread` of (x, z) on both axes; two draws, x first.
glm::vec3 jittered(glm::vec3 point, float spread, GameRng& rng) {
  // Each draw is stretched from 0..1 to -1..1, so 0.75 moves the point by half the spread.
  const float u1 = rng.uniform();
  const float u2 = rng.uniform();
  return {point.x + (2.0f * u1 - 1.0f) * spread, point.y, point.z + (2.0f * u2 - 1.0f) * spread};
}

void fade_and_forget(std::vector<EnemyMemory>& memory, const skill::BotTuning& tuning,
                     PerceptionTime time) {
  if (memory.empty()) return;
  // Confidence drops to about 37 % for each memory_time that passes, however the time is cut into
  // steps. With a memory time of 10 s, full confidence reaches the 0.08 limit after about 25 s.
  // The floor of 0.1 keeps the division away from zero.
  const float keep = std::exp(-time.elapsed / std::max(tuning.memory_time, 0.1f));
  for (EnemyMemory& entry : memory) {
    // NEVER_SEEN is a marker rather than an age, so no time may be added to it.
    if (entry.since_seen != NEVER_SEEN)
      entry.since_seen += entry.visible ? time.elapsed : time.frame_dt;
    entry.confidence = entry.visible ? 1.0f : entry.confidence * keep;
  }
  // An entry with sight buildup left stays whatever its confidence, so an enemy being noticed
  // keeps its progress from step to step.
  std::erase_if(memory, [](const EnemyMemory& entry) {
    return entry.confidence < FORGET_CONFIDENCE && entry.sight_buildup <= 0.0f;
  });
}

// Reaction time works as a buildup: each step in sight adds to it, and position, age and
// visibility are written only once it reaches 1. With a score of 0.5, a reaction of 0.32 s and
// steps of 0.1 s, each step adds 0.156, so the seventh confirms the enemy.
void see_enemy(std::vector<EnemyMemory>& memory, const sim::Champion& enemy, float score,
               const skill::BotTuning& tuning, float elapsed) {
  EnemyMemory& entry = entry_or_append(memory, enemy.slot, MemorySource::Seen, enemy.position);
  float gain = score * elapsed / tuning.reaction;
  // Only an entry whose last news came from sight qualifies; once a sound or a hit has rewritten
  // the source, the normal rate applies.
  if (entry.source == MemorySource::Seen && entry.since_seen < REACQUIRE_AGE) {
    gain *= REACQUIRE_FACTOR;
  }
  entry.sight_buildup += gain;
  if (entry.sight_buildup < 1.0f) return;
  // The cap bounds how long the buildup takes to drain after sight is lost.
  entry.sight_buildup = 1.0f;
  // The flag still describes the previous step here, so the confirming step leaves the velocity
  // alone and later ones blend towards the real one. A step of 0.05 s takes 40 % of the new value,
  // and from 0.125 s on it takes all of it.
  if (entry.visible) {
    const float v = std::min(8.0f * elapsed, 1.0f);
    entry.velocity = enemy.velocity * v + entry.velocity * (1.0f - v);
  }
  entry.position = enemy.position;
  entry.since_seen = 0.0f;
  entry.confidence = 1.0f;
  entry.source = MemorySource::Seen;
  entry.visible = true;
  entry.checked = false;
  entry.is_protected = enemy.spawn_shield;
}

// Firing outranks rolling, and running matters only when the enemy does neither. At a hearing
// factor of 0.8, a shooter carries 28.8 m and a runner 9.6 m; an enemy making no noise gets radius
// 0.
float hearing_radius(const sim::Champion& enemy, const skill::BotTuning& tuning) {
  float radius = enemy.firing ? 36.0f : enemy.rolling ? 20.0f : 0.0f;
  const bool running = enemy.grounded && !enemy.submerged &&
                       horizontal_length(enemy.velocity) > 2.5f &&
                       !has_perk(enemy, PerkFlag::SilentSteps);
  if (running) radius = std::max(radius, 12.0f);
  return radius * tuning.hearing;
}

void hear_enemy(std::vector<EnemyMemory>& memory, const sim::Champion& enemy, glm::vec3 eye,
                const skill::BotTuning& tuning, GameRng& rng) {
  const float radius = hearing_radius(enemy, tuning);
  const float d = glm::length(eye - enemy.position);
  // Passing this test means the radius is above zero, which the division by it below relies on.
  if (!(d < radius)) return;
  EnemyMemory& entry = entry_or_append(memory, enemy.slot, MemorySource::Heard, enemy.position);
  // Falls from 1 right beside the bot to 0.25 at the edge of hearing; halfway out it is 0.625.
  const float c = (1.0f - d / radius) * 0.75f + 0.25f;
  // A sound replaces only news older than 0.4 s, and only when it is nearly as convincing: against
  // a confidence of 0.8 it needs at least 0.72. Returning here also skips the two random draws.
  if (!(entry.since_seen > HEARD_REFRESH_AGE && c >= 0.9f * entry.confidence)) return;
  // The error grows with distance: at 20 m the remembered spot is off by up to 2.4 m on each axis.
  entry.position = jittered(enemy.position, 0.12f * d, rng);
  entry.velocity = glm::vec3(0.0f);
  entry.since_seen = 0.0f;
  entry.confidence = c;
  entry.source = MemorySource::Heard;
  entry.checked = false;
}

bool is_revealed(const sim::Champion& bot, const sim::Champion& enemy, glm::vec3 eye,
                 const abilities::Intel& intel) {
  // These two conditions override every kind of reveal, marks and team intel included.
  if (bot.emp > 0.0f || has_perk(enemy, PerkFlag::Unrevealable)) return false;
  if (enemy.marked > 0.0f || intel.reveal[bot.team & 1u] > 0.0f) return true;
  return has_perk(bot, PerkFlag::SenseNearby) &&
         glm::length(enemy.position - eye) <= KEEN_SENSES_RANGE &&
         horizontal_length(enemy.velocity) > 1.0f && !enemy.swimming;
}

// Writes the exact position and velocity but leaves the visible flag alone, so a reveal by itself
// does not make the enemy a choice for scan_stimuli.
void reveal_enemy(std::vector<EnemyMemory>& memory, const sim::Champion& enemy) {
  EnemyMemory& entry = entry_or_append(memory, enemy.slot, MemorySource::Revealed, enemy.position);
  entry.position = enemy.position;
  entry.velocity = enemy.velocity;
  entry.since_seen = 0.0f;
  entry.confidence = std::max(entry.confidence, REVEAL_CONFIDENCE);
  entry.source = MemorySource::Revealed;
  entry.checked = false;
}

// An unseen enemy whose expected spot lies in plain view and is empty: halve the confidence.
void look_checks(std::vector<EnemyMemory>& memory, const sim::Champion& bot,
                 const arena::Arena& arena, const skill::BotTuning& tuning) {
  const glm::vec3 eye = eye_point(bot);
  const glm::vec3 view = aim_direction(bot);
  // Comparing cosines spares an arc cosine per entry; a larger dot product means a smaller angle.
  const float cone = std::cos(tuning.view_half_angle);
  for (EnemyMemory& entry : memory) {
    // An entry already checked waits until fresh news clears the flag, so one empty spot costs
    // confidence only once.
    if (entry.visible || entry.checked || !(entry.since_seen > LOOK_CHECK_AGE) ||
        entry.source == MemorySource::Revealed) {
      continue;
    }
    // The guess runs at most one second ahead: an enemy last moving at 4 m/s is expected no more
    // than 4 m from the remembered spot.
    const float t = std::min(entry.since_seen, 1.0f);
    const glm::vec3 expected{entry.position.x + entry.velocity.x * t, entry.position.y + 1.0f,
                             entry.position.z + entry.velocity.z * t};
    const float d = glm::length(expected - eye);
    if (!(d > 0.5f && d < 0.75f * tuning.sight_range)) continue;
    if (!(glm::dot(view, (expected - eye) / d) > cone)) continue;
    // No box along the ray within d: the arena's any-hit test stops at the first one.
    if (!arena::line_of_sight_to_box(eye, arena, expected, expected)) continue;
    entry.checked = true;
    entry.confidence *= 0.5f;
  }
}

}  // namespace

EnemyMemory* memory_entry(std::vector<EnemyMemory>& memory, std::uint8_t enemy) {
  return first_entry(memory, enemy);
}

const EnemyMemory* memory_entry(std::span<const EnemyMemory> memory, std::uint8_t enemy) {
  return first_entry(memory, enemy);
}

const EnemyMemory* strongest_unseen(std::span<const EnemyMemory> memory, bool with_team_reports) {
  const EnemyMemory* strongest = nullptr;
  for (const EnemyMemory& entry : memory) {
    // An entry at NEVER_SEEN has no confirmed position yet, such as an enemy whose sight buildup
    // has not reached 1.
    if (entry.visible || entry.since_seen == NEVER_SEEN) continue;
    if (!with_team_reports && entry.source == MemorySource::TeamReport) continue;
    if (!strongest || entry.confidence >= strongest->confidence) strongest = &entry;
  }
  return strongest;
}

bool line_of_sight(glm::vec3 from, glm::vec3 to, const arena::Arena& arena,
                   std::span<const SightBlocker> blockers) {
  const glm::vec3 span = to - from;
  const float d = glm::length(span);
  if (!(d > MIN_SIGHT_SEGMENT)) return false;
  // A degenerate box at `to` makes the arena's test the segment test itself.
  if (!arena::line_of_sight_to_box(from, arena, to, to)) return false;
  const float d_squared = std::max(d * d, 0.001f);
  return std::none_of(blockers.begin(), blockers.end(), [&](const SightBlocker& blocker) {
    // Finds the point of the segment nearest the blocker's centre. Clamping to the two ends means
    // a blocker around either end also cuts the view.
    const float t = std::clamp(glm::dot(blocker.point - from, span) / d_squared, 0.0f, 1.0f);
    return blocker.radius > glm::length(from + t * span - blocker.point);
  });
}

std::optional<float> bot_sight_score(const sim::Champion& bot, const sim::Champion& target,
                                     const arena::Arena& arena,
                                     std::span<const SightBlocker> blockers,
                                     const skill::BotTuning& tuning) {
  if (bot.blinded > 0.0f || target.knocked_out) return std::nullopt;
  const float speed = horizontal_length(target.velocity);
  // A swimmer shows only at 4 m/s or faster, and not even then with the ripple perk.
  if (target.swimming &&
      (speed < SWIMMER_VISIBLE_SPEED || has_perk(target, PerkFlag::NoSwimRipple))) {
    return std::nullopt;
  }
  const glm::vec3 body_rise{0.0f, target.submerged ? 0.25f : 1.0f, 0.0f};
  const glm::vec3 head_rise{0.0f, target.submerged ? 0.25f : 1.65f, 0.0f};
  const glm::vec3 body = target.position + body_rise;
  const glm::vec3 head = target.position + head_rise;
  const float range =
      target.swimming ? std::min(tuning.sight_range, SWIMMER_SIGHT_RANGE) : tuning.sight_range;
  const glm::vec3 eye = eye_point(bot);
  const float d = glm::length(body - eye);
  if (d > range) return std::nullopt;
  // A zero direction gives an angle of 1.57 rad, wider than the view of every skill row, so the
  // target then counts as unseen.
  const glm::vec3 direction = has_usable_inverse(d) ? (body - eye) / d : glm::vec3(0.0f);
  // Rounding can push the dot product just past 1, where acos would return NaN.
  const float angle = std::acos(std::clamp(glm::dot(aim_direction(bot), direction), -1.0f, 1.0f));
  if (angle > tuning.view_half_angle) return std::nullopt;
  // Either point is enough, so a standing target behind low cover is seen by its head.
  if (!line_of_sight(eye, body, arena, blockers) && !line_of_sight(eye, head, arena, blockers)) {
    return std::nullopt;
  }
  // Halfway to the edge of view and at half range this gives 1 - 0.275 - 0.175 = 0.55, and firing
  // lifts it to 0.9. The bonuses come before the swimming or submerged factor, so they shrink with
  // it.
  float score = 1.0f - 0.55f * angle / tuning.view_half_angle - 0.35f * d / range;
  if (speed > 2.0f) score += 0.15f;
  if (target.firing) score += 0.35f;
  if (target.swimming) {
    score *= 0.45f;
  } else if (target.submerged) {
    score *= 0.7f;
  }
  // The floor keeps even the poorest view building up: at a reaction of 0.32 s it confirms the
  // enemy in about 4 s.
  return std::clamp(score, MIN_SIGHT_SCORE, 1.0f);
}

void update_bot_memory(std::vector<EnemyMemory>& memory, const sim::Champion& bot,
                       const PerceptionScene& scene, const skill::BotTuning& tuning, GameRng& rng,
                       PerceptionTime time) {
  fade_and_forget(memory, tuning, time);
  const glm::vec3 eye = eye_point(bot);
  for (const sim::Champion* enemy : scene.champions) {
    if (enemy->team == bot.team) continue;
    // Forgetting the enemy outright keeps bots from searching for someone who is down.
    if (enemy->knocked_out) {
      std::erase_if(memory,
                    [slot = enemy->slot](const EnemyMemory& entry) { return entry.enemy == slot; });
      continue;
    }
    const std::optional<float> score =
        bot_sight_score(bot, *enemy, scene.arena, scene.sight_blockers, tuning);
    if (score) {
      see_enemy(memory, *enemy, *score, tuning, time.elapsed);
      // Hearing and reveals are skipped for an enemy in sight, even while its buildup is still
      // below 1.
      continue;
    }
    if (EnemyMemory* entry = memory_entry(memory, enemy->slot)) {
      // Visibility ends at once but the buildup drains at 2 per second, so a full one lasts half a
      // second and a brief loss of sight costs little.
      entry->sight_buildup = std::max(entry->sight_buildup - 2.0f * time.elapsed, 0.0f);
      entry->visible = false;
    }
    hear_enemy(memory, *enemy, eye, tuning, rng);
    // Runs after hearing so that the exact position replaces a jittered one.
    if (is_revealed(bot, *enemy, eye, scene.intel)) reveal_enemy(memory, *enemy);
  }
  // Comes last so that entries refreshed in this step, now at age 0, are left out.
  look_checks(memory, bot, scene.arena, tuning);
}

void age_unseen_memory(std::vector<EnemyMemory>& memory, float dt) {
  for (EnemyMemory& entry : memory) {
    if (!entry.visible && entry.since_seen != NEVER_SEEN) entry.since_seen += dt;
  }
}

std::optional<EnemyMemory> scan_stimuli(std::span<const EnemyMemory> memory,
                                        const sim::Champion& bot, bool locked_on,
                                        std::uint8_t locked_target) {
  const glm::vec3 eye = eye_point(bot);
  const glm::vec3 view = aim_direction(bot);
  const EnemyMemory* best = nullptr;
  float best_cost = 0.0f;
  for (const EnemyMemory& entry : memory) {
    if (!entry.visible || entry.is_protected) continue;
    const glm::vec3 to = entry.position + glm::vec3(0.0f, 1.0f, 0.0f) - eye;
    const float d = glm::length(to);
    const float facing = has_usable_inverse(d) ? glm::dot(view, to / d) : 0.0f;
    // The lowest cost wins: an enemy 10 m straight ahead costs 2, while one 5 m directly behind
    // costs 13.
    float cost = d - 8.0f * facing;
    if (locked_on && entry.enemy == locked_target) cost -= LOCK_ON_BONUS;
    if (!best || cost < best_cost) {
      best = &entry;
      best_cost = cost;
    }
  }
  // Returns a copy, which stays valid when the memory changes later.
  return best ? std::optional<EnemyMemory>(*best) : std::nullopt;
}

void remember_stimulus(std::vector<EnemyMemory>& memory, std::uint8_t attacker,
                       glm::vec3 attacker_position, glm::vec3 bot_position, GameRng& rng) {
  EnemyMemory& entry = entry_or_append(memory, attacker, MemorySource::HitBy, attacker_position);
  if (entry.visible) return;
  // The attacker is placed more exactly than a sound would be: from 25 m the error is at most 1.8
  // m on each axis.
  const float spread = glm::length(attacker_position - bot_position) * 0.12f * 0.6f;
  entry.position = jittered(attacker_position, spread, rng);
  entry.velocity = glm::vec3(0.0f);
  entry.since_seen = 0.0f;
  entry.confidence = std::max(entry.confidence, 0.85f);
  entry.source = MemorySource::HitBy;
  entry.checked = false;
}

void remember_team_sighting(std::vector<EnemyMemory>& memory, const SquadSighting& sighting) {
  EnemyMemory& entry =
      entry_or_append(memory, sighting.enemy, MemorySource::TeamReport, sighting.point);
  // A report exactly as old as the bot's own news changes nothing.
  if (entry.visible || !(sighting.age < entry.since_seen)) return;
  entry.position = sighting.point;
  entry.velocity = sighting.velocity;
  entry.since_seen = sighting.age;
  // Raises a weak memory to 0.6 but never lowers a stronger one.
  entry.confidence = std::max(entry.confidence, 0.6f);
  entry.source = MemorySource::TeamReport;
  entry.checked = false;
}

}  // namespace quillmere::bots
