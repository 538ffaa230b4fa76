// Hitscan resolution, beam shape and beam fading.
#include "weapons/beam.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>

#include "arena/arena_queries.hpp"
#include "eng/app/state.hpp"
#include "eng/core/check.hpp"
#include "shared/app_state.hpp"

namespace quillmere::weapons {
namespace {

// About 0.04 degrees from parallel. Near the opposite direction both parts of the half-way
// quaternion shrink towards zero, and normalising it would magnify rounding errors.
constexpr float ALIGNED_COSINE = 0.99999976f;
// With the step below, a 5 m shot paints its trail at 1.0, 2.5 and 4.0 m from the muzzle.
constexpr float TRAIL_FIRST_M = 1.0f;
constexpr float TRAIL_STEP_M = 1.5f;
constexpr float HITSCAN_TRAIL_DROP = 14.0f;

// The fraction is the share of the tested segment covered before the box is met, not metres.
struct Victim {
  float fraction = 0.0f;
  std::uint8_t slot = 0;
};

// Scans each box and keeps the smallest fraction; the strict comparison leaves the earlier box in
// place on a tie. Boxes that are not enemies of the team are passed through.
std::optional<Victim> nearest_enemy_on(glm::vec3 from, glm::vec3 to, std::uint8_t team,
                                       const std::vector<sim::ChampionHitBox>& boxes) {
  std::optional<Victim> nearest;
  for (const sim::ChampionHitBox& box : boxes) {
    if (!sim::is_enemy(box, team)) continue;
    const std::optional<float> f = arena::segment_hits_box(from, to, box.min, box.max);
    if (f && (!nearest || *f < nearest->fraction)) nearest = Victim{*f, box.slot};
  }
  return nearest;
}

}  // namespace

// The wall test runs first and shortens the segment, so an enemy behind a wall is never tested
// within reach. The paint, record and beam all use the final end point and so must come after both
// tests.
glm::vec3 fire_hitscan(CombatContext& ctx, const HitscanShot& shot,
                       const std::vector<sim::ChampionHitBox>& boxes, bool local) {
  const glm::vec3 m = shot.muzzle;
  float length = shot.reach;
  if (const std::optional<SegmentHit> wall =
          nearest_segment_hit(ctx.boxes, m, shot.direction * shot.reach)) {
    // The hit distance is in metres along the segment, which fits the line below only because the
    // shot's direction has unit length.
    length = wall->distance;
  }
  glm::vec3 end = m + length * shot.direction;
  if (const std::optional<Victim> victim = nearest_enemy_on(m, end, shot.team, boxes)) {
    // The fraction refers to the segment already cut at the wall: with a reach of 20 m, a wall at
    // 12 m and a fraction of 0.5, the shot ends 6 m out.
    end = m + victim->fraction * (end - m);
    hit_champion(ctx, victim->slot, shot.slot, shot.damage, 0, local);
  }
  paint_floor_along(ctx, m, shot.direction, glm::length(end - m), TRAIL_FIRST_M, TRAIL_STEP_M,
                    HITSCAN_TRAIL_DROP, shot.trail_paint_radius, shot.team, shot.slot);
  paint_at(ctx, end, shot.end_paint_radius, shot.team, shot.slot);
  play_sound(ctx, audio::SoundCue::Beam, m);
  flash(ctx, m, shot.team);
  // The record goes out on the bus, while the entry in the spawn list becomes this world's own
  // beam entity when the spawns are flushed.
  ctx.bus->outgoing_combat.push_back(net::BeamRecord{m, end, shot.team});
  ctx.spawns.beams.push_back({m, end, shot.team});
  return end;
}

glm::quat beam_rotation(glm::vec3 u) {
  const glm::vec3 y{0.0f, 1.0f, 0.0f};
  const float cosine = glm::dot(y, u);
  if (cosine > ALIGNED_COSINE) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (cosine < -ALIGNED_COSINE) return glm::quat(0.0f, 1.0f, 0.0f, 0.0f);
  // Half-way quaternion: (1 + cos, axis x sin) normalised; a zero direction gives the identity.
  const glm::vec3 axis = glm::cross(y, u);
  // For a direction of +X the cosine is 0 and the axis (0, 0, -1), which gives a quarter turn
  // about -Z that carries +Y onto +X.
  return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

eng::Transform beam_transform(glm::vec3 from, glm::vec3 to) {
  const glm::vec3 v = to - from;
  // The minimum keeps the division below defined when both points coincide; the direction is then
  // zero and beam_rotation returns the identity.
  const float length = std::max(glm::length(v), MIN_BEAM_LENGTH);
  eng::Transform transform = eng::Transform::from_translation(from + v * 0.5f);
  transform.rotation = beam_rotation(v / length);
  transform.scale = {BEAM_THICKNESS, length, BEAM_THICKNESS};
  return transform;
}

void spawn_beam(eng::Commands& commands, glm::vec3 from, glm::vec3 to, std::uint8_t team) {
  CHECK(team <= 1, "beam team must be 0 or 1");
  commands.spawn(Beam{BEAM_LIFE, team}, beam_transform(from, to),
                 eng::StateScoped<AppState>{AppState::Match});
}

void fade_beams(eng::Commands commands, eng::Res<eng::Time> time,
                eng::Query<Beam&, eng::Transform&> beams) {
  const float dt = time->delta_secs();
  for (auto [entity, beam, transform] : beams) {
    beam.life -= dt;
    // The clamp stops a frame longer than the life left from giving a negative scale. At 0.09 s
    // left the beam is half as thick, 0.045; its length along Y is untouched.
    const float thickness = std::clamp(beam.life / BEAM_LIFE, 0.0f, 1.0f) * BEAM_THICKNESS;
    transform.scale.x = thickness;
    transform.scale.z = thickness;
    if (beam.life <= 0.0f) commands.entity(entity).despawn();
  }
}

}  // namespace quillmere::weapons
