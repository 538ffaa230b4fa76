// The short-lived effects of a match and their rules: flashes and droplets made from the frame's
// requests within fixed budgets, droplets falling and stretching, and the emitters that request
// swim wakes and muzzle drips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "eng/transform/transform.hpp"
#include "shared/game_rng.hpp"
#include "shared/vfx_queue.hpp"
#include "sim/champion.hpp"

namespace quillmere::vfx {

// At most this many droplets live at once; requests past it are dropped, never delayed.
inline constexpr std::size_t MAX_LIVE_DROPLETS = 320;
// Only the first flashes among the live ones light their surroundings.
inline constexpr std::size_t MAX_LIT_FLASHES = 5;
// Flash requests past this many live flashes are dropped, so a flood of requests (a peer's
// replayed records) cannot grow the entities without bound; eight champions firing every frame
// keep fewer than half of it alive. A dropped request still takes its draw.
inline constexpr std::size_t MAX_LIVE_FLASHES = 64;

inline constexpr float FLASH_LIFE = 0.055f;       // s, shown at full size, then removed
inline constexpr float SPRAY_LIFE = 0.33f;        // s
inline constexpr float FLASH_INTENSITY = 9.0e4f;  // lumens
inline constexpr float FLASH_RANGE = 9.0f;        // m

inline constexpr float SWIM_WAKE_INTERVAL = 0.07f;     // s
inline constexpr float MUZZLE_SPRAY_INTERVAL = 0.05f;  // s

struct Flash {
  float life = FLASH_LIFE;  // s left
};

struct Droplet {
  glm::vec3 velocity{0.0f};  // m/s
  float life = 0.0f;         // s left
  float size = 0.0f;         // radius in metres at full size
};

// Live effects counted at the start of a spawning run.
struct LiveEffects {
  std::size_t flashes = 0;
  std::size_t droplets = 0;
};

struct FlashSpawn {
  glm::vec3 position{0.0f};
  float scale = 0.0f;  // radius, metres
  std::uint8_t team = 0;
  bool lit = false;
};

struct DropletSpawn {
  glm::vec3 position{0.0f};
  Droplet droplet;
  std::uint8_t team = 0;
};

struct EffectSpawns {
  std::vector<FlashSpawn> flashes;
  std::vector<DropletSpawn> droplets;
};

// Takes the three lists out of the queue (always left empty, whatever the budgets drop) and
// draws each effect's shape from the generator: one draw per flash, three per spray droplet, six
// per burst droplet, in that order. The spawns replace what out held; the caller keeps it so a
// frame allocates nothing once its lists have grown.
void take_queued_effects(VfxQueue& queue, GameRng& rng, LiveEffects live, EffectSpawns& out);

// One frame of a droplet's fall: ages it, adds gravity, moves it, shrinks it in its last half
// second and stretches it along its flight. False when it is done (its life ran out or it was
// below the floor), and then it is left unmoved.
bool step_droplet(Droplet& droplet, eng::Transform& transform, float dt);

// The shortest turn of +Y onto the velocity; identity at rest, a half turn about Z straight down.
glm::quat droplet_rotation(glm::vec3 velocity);

// An emitter's countdown: due when it runs out, then set (not advanced) to `interval`, so a long
// frame emits once, not several times.
struct EmitTimer {
  float left = 0.0f;  // s
};
bool emission_due(EmitTimer& timer, float dt, float interval);

// The wake of a fast swimmer without the no-ripple perk.
std::optional<DropletBurst> swim_wake(const sim::Champion& champion);

// The drip below the muzzle of a champion that fires above its paint (a remote peer's champion
// drips whatever ink this peer has seen).
std::optional<SprayRequest> muzzle_spray(const sim::Champion& champion);

}  // namespace quillmere::vfx
