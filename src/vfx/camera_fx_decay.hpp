// The camera offsets over time: shake, kick and dip decay every frame; the local champion's
// heavy hits shake the view and its shots kick it.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "shared/camera_fx.hpp"
#include "sim/champion.hpp"

namespace quillmere::vfx {

inline constexpr float MAX_SHAKE = 1.5f;

// The local champion as the last frame saw it.
struct SeenChampion {
  float health = 0.0f;
  float fire_cooldown = 0.0f;
};

// One frame: decays the three offsets, then, with a local champion, shakes on a loss of more
// than 5 health and kicks on a shot (its weapon cooldown rose) and remembers what it saw.
void step_camera_fx(CameraFx& fx, SeenChampion& seen, const sim::Champion* local, float dt);

void decay_camera_fx(eng::Res<eng::Time> time, eng::ResMut<CameraFx> fx,
                     eng::Query<const sim::Champion&> champions, eng::Local<SeenChampion> seen);

}  // namespace quillmere::vfx
