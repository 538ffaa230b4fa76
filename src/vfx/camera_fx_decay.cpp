// Camera offset decay, shake and kick.
#include "vfx/camera_fx_decay.hpp"

#include <algorithm>

#include "render/camera_views.hpp"

namespace quillmere::vfx {
namespace {

constexpr float SHAKE_DECAY = 2.4f;  // strength per second
constexpr float KICK_DECAY = 14.0f;  // share per second
constexpr float DIP_DECAY = 9.0f;    // share per second
constexpr float HEAVY_HIT = 5.0f;    // health
constexpr float HIT_SHAKE = 0.8f;
constexpr float SHOT_KICK = 0.006f;  // radians; no limit, the decay holds it down
constexpr float SHOT_SHAKE = 0.05f;

}  // namespace

void step_camera_fx(CameraFx& fx, SeenChampion& seen, const sim::Champion* local, float dt) {
  fx.shake = std::max(fx.shake - SHAKE_DECAY * dt, 0.0f);
  fx.kick *= std::max(1.0f - KICK_DECAY * dt, 0.0f);
  fx.dip *= std::max(1.0f - DIP_DECAY * dt, 0.0f);
  if (local == nullptr) return;
  if (local->health < seen.health - HEAVY_HIT) fx.shake = std::min(fx.shake + HIT_SHAKE, MAX_SHAKE);
  if (local->fire_cooldown > seen.fire_cooldown) {
    fx.kick += SHOT_KICK;
    fx.shake = std::min(fx.shake + SHOT_SHAKE, MAX_SHAKE);
  }
  seen = {local->health, local->fire_cooldown};
}

void decay_camera_fx(eng::Res<eng::Time> time, eng::ResMut<CameraFx> fx,
                     eng::Query<const sim::Champion&> champions, eng::Local<SeenChampion> seen) {
  step_camera_fx(*fx, *seen, render::find_local_champion(champions), time->delta_secs());
}

}  // namespace quillmere::vfx
