// Projectile flight table lookups and spawning.
#include "weapons/projectile.hpp"

#include "eng/app/state.hpp"
#include "eng/core/check.hpp"
#include "eng/transform/transform.hpp"
#include "shared/app_state.hpp"

namespace quillmere::weapons {

// Picks a projectile's flight row and queues the filled-in projectile as an entity; the spawn
// reads the row for scale, and the flight step reads it again for gravity. Any byte from 5 up, 255
// included, gets the thrown row, so the array is not indexed past its end.
const ShotModel& shot_model(std::uint8_t model) {
  return model < SHOT_MODEL_COUNT ? SHOT_MODELS[model] : THROWN_SHOT_MODEL;
}

// A kind left out here takes effect the moment it touches a box.
bool sticks_on_landing(std::uint8_t secondary_kind) {
  using catalogue::SecondaryKind;
  switch (static_cast<SecondaryKind>(secondary_kind)) {
    case SecondaryKind::Splash:
    case SecondaryKind::Limpet:
    case SecondaryKind::Cluster:
    case SecondaryKind::Glare:
    case SecondaryKind::Tar:
    case SecondaryKind::Tracer:
      return true;
    default:
      return false;
  }
}

void spawn_projectile(eng::Commands& commands, const Projectile& projectile) {
  CHECK(projectile.team <= 1, "projectile team must be 0 or 1");
  eng::Transform transform = eng::Transform::from_translation(projectile.pos);
  transform.scale = glm::vec3(shot_model(projectile.model).visual_scale);
  commands.spawn(projectile, transform, eng::StateScoped<AppState>{AppState::Match});
}

}  // namespace quillmere::weapons
