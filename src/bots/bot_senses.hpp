// What a bot perceives of its enemies and how it remembers them: line of sight, the sight
// score, the perception step over sight, hearing and reveals, the target choice, and what hits
// and team reports add to memory.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "abilities/intel.hpp"
#include "arena/arena.hpp"
#include "bots/bot_skill.hpp"
#include "bots/bot_view.hpp"
#include "bots/enemy_memory.hpp"
#include "bots/squads.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace quillmere::bots {

// The first entry of that enemy, or null.
EnemyMemory* memory_entry(std::vector<EnemyMemory>& memory, std::uint8_t enemy);
const EnemyMemory* memory_entry(std::span<const EnemyMemory> memory, std::uint8_t enemy);

// The unseen entry with a confirmed position and the greatest confidence, of equal ones the
// later; team reports count only when asked for. Null when there is none.
const EnemyMemory* strongest_unseen(std::span<const EnemyMemory> memory, bool with_team_reports);

// False when the points are 0.05 m apart or closer, or an arena box or a sight blocker stands
// between them.
bool line_of_sight(glm::vec3 from, glm::vec3 to, const arena::Arena& arena,
                   std::span<const SightBlocker> blockers);

// How well the bot sees the target now, 0.08..1; none when it does not see it at all.
std::optional<float> bot_sight_score(const sim::Champion& bot, const sim::Champion& target,
                                     const arena::Arena& arena,
                                     std::span<const SightBlocker> blockers,
                                     const skill::BotTuning& tuning);

// What one perception step reads besides the bot and its memory.
struct PerceptionScene {
  const arena::Arena& arena;
  std::span<const SightBlocker> sight_blockers;
  const abilities::Intel& intel;
  // Every champion of the match; the other team's are sensed, in this order.
  std::span<const sim::Champion* const> champions;
};

struct PerceptionTime {
  // Seconds since the previous perception step: fades confidence and builds up sight.
  float elapsed = 0.0f;
  // Seconds of this frame alone. Between steps every frame ages the unseen entries itself
  // (age_unseen_memory), so at the step they age by this frame only; entries that were visible
  // were not aged and take the whole interval.
  float frame_dt = 0.0f;
};

// One perception step: fade and forget, then sight, hearing and reveals for every enemy, then
// the look checks. Draws from the generator only for heard enemies (two draws each).
void update_bot_memory(std::vector<EnemyMemory>& memory, const sim::Champion& bot,
                       const PerceptionScene& scene, const skill::BotTuning& tuning, GameRng& rng,
                       PerceptionTime time);

// The frame's ageing between perception steps: every unseen entry with a finite age.
void age_unseen_memory(std::vector<EnemyMemory>& memory, float dt);

// The visible, unprotected enemy the bot should engage: nearest and most in front, the locked
// enemy counting 9 m nearer; of equal costs the first.
std::optional<EnemyMemory> scan_stimuli(std::span<const EnemyMemory> memory,
                                        const sim::Champion& bot, bool locked_on,
                                        std::uint8_t locked_target);

// The bot was hit by that enemy standing at that position; a visible attacker changes nothing.
// Draws twice unless the attacker is visible.
void remember_stimulus(std::vector<EnemyMemory>& memory, std::uint8_t attacker,
                       glm::vec3 attacker_position, glm::vec3 bot_position, GameRng& rng);

// A team-mate's sighting replaces what the bot knows when it is fresher.
void remember_team_sighting(std::vector<EnemyMemory>& memory, const SquadSighting& sighting);

}  // namespace quillmere::bots
