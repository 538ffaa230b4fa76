// Plain references to what one combat step touches, and the spawns it asks for, so the firing,
// flight and hitscan rules run without a world and the systems only fetch and flush.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "arena/arena.hpp"
#include "arena/box_grid.hpp"
#include "devices/device.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/hit_boxes.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"
#include "weapons/combat_params.hpp"
#include "weapons/hit_marker.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::weapons {

// Every combat timer steps by the frame time clamped to this, seconds.
inline constexpr float MAX_COMBAT_STEP = 0.05f;

struct BeamSpawn {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  std::uint8_t team = 0;
};

struct DeviceSpawn {
  devices::Device device;
  bool live = true;
};

// Entities a step wants; spawned after the step so rules stay free of commands.
struct CombatSpawns {
  std::vector<Projectile> projectiles;
  std::vector<BeamSpawn> beams;
  std::vector<DeviceSpawn> devices;
};

struct SegmentHit {
  // Metres from the start.
  float distance = 0.0f;
  glm::vec3 normal{0.0f};
};

// The nearest box entered by the segment start..start + delta (on equal distances the earlier
// box), as a slab test; a degenerate segment hits only a box it lies in.
std::optional<SegmentHit> nearest_segment_hit(const arena::BoxGrid& boxes, glm::vec3 start,
                                              glm::vec3 delta);

// Distance straight down from a point to the nearest box top within max_drop.
std::optional<float> drop_distance(const arena::BoxGrid& boxes, glm::vec3 point, float max_drop);

// The resources are marked changed only when a rule writes to them, never when the context is
// built: an idle frame leaves every resource unchanged for the readers that react to changes.
struct CombatContext {
  const arena::BoxGrid& boxes;
  eng::ResMut<sim::MatchClock> clock;
  eng::ResMut<net::EventBus> bus;
  eng::ResMut<GameRng> rng;
  eng::ResMut<HitMarker> marker;
  eng::ResMut<audio::SfxQueue> sfx;
  eng::ResMut<vfx::VfxQueue> vfx;
  eng::ResMut<sim::MatchXp> xp;
  CombatSpawns& spawns;
};

// Holds what a system needs to build a context from its parameters; a system may keep one
// between runs, as each context rebuilds or drops the grid and a flush empties the spawns.
struct CombatFrame {
  // A grid of the arena's boxes, only for an arena whose boxes were set by hand.
  std::optional<arena::BoxGrid> own_boxes;
  CombatSpawns spawns;
};

CombatContext combat_context(weapons::CombatParams& params, CombatFrame& frame);

// Queues every spawn the step asked for and empties the lists.
void flush_spawns(eng::Commands& commands, CombatSpawns& spawns);

void play_sound(CombatContext& ctx, audio::SoundCue cue, glm::vec3 position);
void flash(CombatContext& ctx, glm::vec3 position, std::uint8_t team);
void paint_at(CombatContext& ctx, glm::vec3 position, float radius, std::uint8_t team,
              std::uint8_t slot);
// Splats on the floor below start + k direction for k = first, first + step, ... while k < length,
// wherever a box top lies within max_drop below; a unit direction keeps k in metres.
void paint_floor_along(CombatContext& ctx, glm::vec3 start, glm::vec3 direction, float length,
                       float first, float step, float max_drop, float radius, std::uint8_t team,
                       std::uint8_t slot);
void blast_at(CombatContext& ctx, glm::vec3 position, float damage, float radius,
              float paint_radius, std::uint8_t team, std::uint8_t slot, std::uint8_t source,
              const std::vector<sim::ChampionHitBox>& boxes, bool local);
// Appends the Shot record of a projectile with a shot model and queues its spawn; a thrown
// secondary (THROWN_MODEL) has its own record and does nothing here.
void emit_projectile_record(CombatContext& ctx, const Projectile& projectile);

// A direct Hit on both lists, confirmed to the local player when local.
void hit_champion(CombatContext& ctx, std::uint8_t victim, std::uint8_t attacker, float damage,
                  std::uint8_t source, bool local);

}  // namespace quillmere::weapons
