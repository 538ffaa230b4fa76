// Flying ink shots, rockets, arrows, knives and thrown secondaries, with the per-model flight
// table; live projectiles paint and hurt, replayed ones only fly.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>

#include "catalogue/catalogue.hpp"
#include "eng/ecs/commands.hpp"

namespace quillmere::weapons {

inline constexpr std::uint8_t THROWN_MODEL = 255;
inline constexpr std::uint8_t NO_SECONDARY_KIND = 255;
inline constexpr std::uint8_t SHOT_MODEL_COUNT = 5;
inline constexpr float TRAIL_START_SECONDS = 0.1f;
// Longer than any projectile lives: no trail.
inline constexpr float NO_TRAIL_SECONDS = 10.0f;
inline constexpr float AIRBURST_SECONDS = 0.42f;
inline constexpr float PROJECTILE_MAX_AGE = 4.0f;

struct Projectile {
  bool airburst = false;
  float airburst_after = 0.0f;
  // Absent while flying; set when a grenade sticks.
  std::optional<float> fuse_left;
  // SecondaryKind of a thrown secondary, NO_SECONDARY_KIND otherwise.
  std::uint8_t secondary_kind = NO_SECONDARY_KIND;
  // A thrown secondary's numbers; zero otherwise.
  catalogue::SecondaryStats secondary;
  glm::vec3 pos{0.0f};
  glm::vec3 vel{0.0f};
  float age = 0.0f;
  // Direct-hit or blast-centre damage; a replayed throw keeps its fuse here.
  float damage = 0.0f;
  float paint_radius = 0.0f;
  // 0: no blast.
  float blast_radius = 0.0f;
  float trail_timer = TRAIL_START_SECONDS;
  // Effects apply; false for a visual replay.
  bool live = true;
  // Damage source: 0 primary, 1 secondary, 2 special.
  std::uint8_t source = 0;
  // Shot model 0..4, or THROWN_MODEL.
  std::uint8_t model = 0;
  // 255 in replays.
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
};

struct ShotModel {
  float visual_scale = 1.0f;
  // Seconds of straight flight before gravity; negative: never.
  float straight_seconds = 0.0f;
  float gravity = 0.0f;  // m/s^2
};

// Index = shot model 0..4 (bullet, shell, rocket, knife, arrow).
inline constexpr std::array<ShotModel, SHOT_MODEL_COUNT> SHOT_MODELS{{
    {1.0f, 0.22f, 28.8f},
    {2.6f, 0.0f, 24.0f},
    {2.4f, -1.0f, 0.0f},
    {0.9f, 0.3f, 28.8f},
    {0.75f, 0.6f, 28.8f},
}};
inline constexpr ShotModel THROWN_SHOT_MODEL{0.2f, 0.0f, 28.8f};

// The flight row of a model byte; anything not 0..4 flies as a thrown secondary.
const ShotModel& shot_model(std::uint8_t model);

// Kinds that stick where they land and wait for their fuse.
bool sticks_on_landing(std::uint8_t secondary_kind);

// Queues one projectile entity at its position with its model's scale, scoped to the match.
// A team above 1 is a broken invariant.
void spawn_projectile(eng::Commands& commands, const Projectile& projectile);

}  // namespace quillmere::weapons
