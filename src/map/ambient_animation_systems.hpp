// The per-frame systems that move the arena's ambient pieces in every application state, so the
// arena stays alive behind the menus as well as during a match.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "map/ambient_animation.hpp"
#include "shared/main_camera.hpp"

namespace quillmere::map {

// Rings rise from the elapsed time alone; their rotation (lying flat) is left alone.
void animate_lift_rings(eng::Res<eng::Time> time,
                        eng::Query<const LiftRing&, eng::Transform&> rings);

// Embers from the elapsed time; puffs advance their timers and turn to the main camera's
// rotation of the previous frame (the camera moves later in the frame), or face +z without one.
// The exclusions keep the three sets of transforms apart.
void animate_embers_and_steam(eng::Res<eng::Time> time,
                              eng::Query<const Ember&, eng::Transform&, eng::Without<Steam>> embers,
                              eng::Query<Steam&, eng::Transform&, eng::Without<Ember>> puffs,
                              eng::Query<const eng::Transform&, eng::With<render::MainCamera>,
                                         eng::Without<Ember>, eng::Without<Steam>>
                                  camera);

}  // namespace quillmere::map
