// The one main camera of the run and the look it is made with: the arena's projection and its
// post stack (tonemapping, bloom, sky, environment light, fog, anti-aliasing, occlusion).
#pragma once

#include "eng/asset/handle.hpp"
#include "eng/asset/image.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/entity.hpp"
#include "shared/main_camera.hpp"

namespace quillmere::render {

// Spawns the main camera at (0, 30, 40) looking at the arena centre, with `sky` as its skybox
// and environment light. Its placement from the first frame on is the camera behaviour's.
eng::Entity spawn_main_camera(eng::Commands& commands, eng::Handle<eng::Image> sky);

}  // namespace quillmere::render
