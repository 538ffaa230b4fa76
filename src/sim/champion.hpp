// The complete match state of one champion, and the per-tick control wish that local input and
// bots write and that movement, firing and specials read.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "catalogue/loadout_stats.hpp"
#include "shared/match_setup.hpp"

namespace quillmere::sim {

enum class Footing : std::uint8_t { Neutral = 0, OwnPaint = 1, EnemyPaint = 2 };

inline constexpr std::uint8_t NO_SPECIAL = 255;
inline constexpr float MAX_PITCH = 1.35f;

// Times marked "s" are seconds that their owner counts down by the frame time and stops at 0,
// unless noted otherwise.
struct Champion {
  Controller controller;
  // The loadout's combat numbers; the item rows it came from are kept below.
  catalogue::LoadoutStats stats;
  // Feet position, metres.
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  // 0 faces -z; the forward vector is (-sin yaw, 0, -cos yaw).
  float yaw = 0.0f;
  float pitch = 0.0f;
  float health = 100.0f;
  float ink = 100.0f;
  float respawn_timer = 0.0f;       // s
  float since_damage = 10.0f;       // s, counts up; gates regeneration
  float fire_cooldown = 0.0f;       // s
  float charge = 0.0f;              // charge, spin or draw level 0..1
  float roll_distance = 0.0f;       // metres painted while rolling
  float step_distance = 0.0f;       // grounded travel x 2.6 per metre
  float burst_timer = 0.0f;         // s
  float pellet_timer = 0.0f;        // s
  float secondary_cooldown = 0.0f;  // s
  float secondary_timer = 0.0f;     // s, the pistol secondary's firing window
  float meter = 0.0f;               // special meter 0..1
  float special_left = 0.0f;        // s
  float special_elapsed = 0.0f;     // s, counts up
  float shield_time = 0.0f;         // s, spawn protection or the shell special
  float armour = 0.0f;              // points taken off before health
  float overclock = 0.0f;           // s
  float slowed = 0.0f;              // s
  float blinded = 0.0f;             // s
  float emp = 0.0f;                 // s
  float marked = 0.0f;              // s
  float fresh_spawn = 0.0f;         // s, the after-respawn window
  float feet_timer = 0.0f;          // s, runs below 0 while not painting
  glm::vec3 feet_last{0.0f};
  // Where the champion began holding its spot.
  glm::vec3 anchor{0.0f};
  float held_time = 0.0f;   // s, counts up
  float alive_time = 0.0f;  // s, counts up
  // Last snapshot position of a Remote champion, and its age.
  glm::vec3 remote_target{0.0f};
  float snapshot_age = 0.0f;
  std::uint16_t knockouts = 0;
  std::uint16_t downs = 0;
  // Dived into paint.
  bool submerged = false;
  // Submerged in its own team's paint: hidden, fast, refilling.
  bool swimming = false;
  bool grounded = true;
  bool climbing = false;
  // The last move was stopped by a wall.
  bool against_wall = false;
  bool knocked_out = false;
  bool fire_held = false;
  bool firing = false;
  bool rolling = false;
  bool twin_side = false;
  // A knock-out grenade is pending at this champion.
  bool ko_blast = false;
  // `shield_time` is spawn protection, which acting cuts short.
  bool spawn_shield = false;
  Footing footing = Footing::Neutral;
  // SpecialKind of the running special, NO_SPECIAL for none.
  std::uint8_t active_special = NO_SPECIAL;
  // Unique among a match's champions; the player's index everywhere.
  std::uint8_t slot = 0;
  // 0 or 1: presentation indexes two-entry tables by it.
  std::uint8_t team = 0;
  // Catalogue rows: the weapon in use, the loadout last announced, the secondary and special.
  std::uint8_t primary = 0;
  std::uint8_t loadout_primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  std::uint8_t team_index = 0;
  std::uint8_t burst_left = 0;
  std::uint8_t special_charges = 0;
};

struct Intent {
  // Horizontal wish in world (x, z), length at most 1.
  glm::vec2 move{0.0f};
  float yaw = 0.0f;
  // Within -MAX_PITCH..MAX_PITCH.
  float pitch = 0.0f;
  // The world point aimed at, metres.
  glm::vec3 aim{0.0f};
  bool jump = false;
  bool dive = false;
  bool fire = false;
  bool secondary_pressed = false;
  bool secondary_held = false;
  bool special_pressed = false;
  bool ping = false;
};

// The look direction on the floor plane for a yaw.
glm::vec3 forward_of_yaw(float yaw);

}  // namespace quillmere::sim
