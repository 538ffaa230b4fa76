// The map dressing: turns the arena's plain boxes into an industrial yard (trim by box kind,
// fitted cover props, floor markings, fixed props and lights, glowing lift columns with rising
// rings, embers above the crucible, steam vents). Built once at start-up, after the arena world;
// nothing in the world set-up depends on it, and only its rings, embers and puffs move later.
#pragma once

#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/assets.hpp"
#include "eng/asset/image.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"

namespace quillmere::map {

// Start-up system. Every entity lives for the whole run, in every state; prop scenes load
// asynchronously and a missing file only leaves its props empty.
void build_map_dressing(eng::Commands commands, eng::Res<arena::Arena> arena,
                        eng::Res<eng::AssetServer> server,
                        eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                        eng::ResMut<eng::Assets<eng::StandardMaterial>> materials,
                        eng::ResMut<eng::Assets<eng::Image>> images);

}  // namespace quillmere::map
