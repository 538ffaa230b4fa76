// Hitscan shots resolved at once along a line, and the short-lived beam that shows them.
#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "sim/hit_boxes.hpp"
#include "weapons/combat_context.hpp"

namespace quillmere::weapons {

inline constexpr float BEAM_LIFE = 0.18f;
inline constexpr float BEAM_THICKNESS = 0.09f;
inline constexpr float MIN_BEAM_LENGTH = 0.01f;

struct Beam {
  // Seconds left.
  float life = BEAM_LIFE;
  // 0 or 1: presentation draws the beam in this team's colour.
  std::uint8_t team = 0;
};

struct HitscanShot {
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
  glm::vec3 muzzle{0.0f};
  // Unit length.
  glm::vec3 direction{0.0f, 0.0f, -1.0f};
  float damage = 0.0f;
  float reach = 0.0f;
  float end_paint_radius = 0.0f;
  float trail_paint_radius = 0.0f;
};

// Where the shot ends after walls and the nearest enemy; the Hit, trail and end splats, the cue,
// flash, Beam record and beam follow. Returns the end point.
glm::vec3 fire_hitscan(CombatContext& ctx, const HitscanShot& shot,
                       const std::vector<sim::ChampionHitBox>& boxes, bool local);

// The shortest turn of +Y onto a unit direction; identity when aligned (or degenerate), a half
// turn about X when opposite.
glm::quat beam_rotation(glm::vec3 unit_direction);

// A unit-length shape along local Y stretched from one point to the other.
eng::Transform beam_transform(glm::vec3 from, glm::vec3 to);

// Queues one beam entity, scoped to the match. A team above 1 is a broken invariant.
void spawn_beam(eng::Commands& commands, glm::vec3 from, glm::vec3 to, std::uint8_t team);

// Thins each beam as its life runs down by the frame time and removes it at 0.
void fade_beams(eng::Commands commands, eng::Res<eng::Time> time,
                eng::Query<Beam&, eng::Transform&> beams);

}  // namespace quillmere::weapons
