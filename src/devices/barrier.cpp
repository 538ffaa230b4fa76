// Barrier wall shape, spawning and expiry.
#include "devices/barrier.hpp"

#include "eng/app/state.hpp"
#include "shared/app_state.hpp"

namespace quillmere::devices {

// Turns a Barrier record into a box and a transform, spawns walls and counts their life down. The
// half-extents feed both corners and the transform, so all three describe the same volume; with
// length 4 along z they are 0.15, 1.5 and 2. Expiry works on the stored life alone, so a wall
// needs no other clock.
glm::vec3 barrier_half_extents(const Barrier& b) {
  const float half_thickness = BARRIER_THICKNESS / 2.0f;
  const float half_length = b.length / 2.0f;
  return b.axis_z ? glm::vec3{half_thickness, BARRIER_HEIGHT / 2.0f, half_length}
                  : glm::vec3{half_length, BARRIER_HEIGHT / 2.0f, half_thickness};
}

glm::vec3 barrier_min(const Barrier& b) {
  const glm::vec3 h = barrier_half_extents(b);
  // The position is the wall's foot, so y is taken as it is; subtracting h.y would sink the box
  // 1.5 m.
  return {b.position.x - h.x, b.position.y, b.position.z - h.z};
}

glm::vec3 barrier_max(const Barrier& b) {
  const glm::vec3 h = barrier_half_extents(b);
  return {b.position.x + h.x, b.position.y + BARRIER_HEIGHT, b.position.z + h.z};
}

eng::Transform barrier_transform(const Barrier& b) {
  const glm::vec3 h = barrier_half_extents(b);
  eng::Transform transform =
      eng::Transform::from_translation(b.position + glm::vec3{0.0f, BARRIER_HEIGHT / 2.0f, 0.0f});
  transform.scale = {2.0f * h.x, BARRIER_HEIGHT, 2.0f * h.z};
  return transform;
}

void spawn_barrier(eng::Commands& commands, glm::vec3 position, bool axis_z, std::uint8_t team,
                   float life, float length) {
  if (team > 1) return;
  const Barrier barrier{position, length, life, team, axis_z};
  commands.spawn(barrier, barrier_transform(barrier), eng::StateScoped<AppState>{AppState::Match});
}

void update_barriers(eng::Commands commands, eng::Res<eng::Time> time,
                     eng::Query<Barrier&> barriers) {
  const float dt = time->delta_secs();
  for (auto [entity, barrier] : barriers) {
    // A wall spawned with a life of zero or less goes at its first update.
    barrier.life -= dt;
    if (barrier.life <= 0.0f) commands.entity(entity).despawn();
  }
}

}  // namespace quillmere::devices
