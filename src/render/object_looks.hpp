// The looks of the objects the match spawns (projectiles, thrown secondaries, beams, devices,
// barrier walls and Harvest cores): presentation gives each new one its mesh and team material, or
// its model, from the shared SceneAssets; the entity's own transform places it. Models are Tinted
// with the owner's team.
#pragma once

#include <variant>

#include "devices/barrier.hpp"
#include "devices/device.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "modes/mode_state.hpp"
#include "render/objective_visuals.hpp"
#include "render/scene_assets.hpp"
#include "weapons/beam.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::render {

struct MeshLook {
  eng::Handle<eng::Mesh> mesh;
  eng::Handle<eng::StandardMaterial> material;
  bool casts_shadows = true;
};
struct SceneLook {
  eng::Handle<eng::Scene> scene;
};
using ObjectLook = std::variant<MeshLook, SceneLook>;

// Shot models 0..4: the ink sphere in the team's glow; thrown secondaries: the bomb model.
ObjectLook projectile_look(const SceneAssets& assets, const weapons::Projectile& projectile);
// Kinds 0..3 and 7: the bomb model; 4..6: the orb in grey, team or dark glass; 8 and 9: the
// ring in the team's glow. Only the models cast shadows.
ObjectLook device_look(const SceneAssets& assets, const devices::Device& device);
// The unit cube stretched along y in the team's glow.
MeshLook beam_look(const SceneAssets& assets, std::uint8_t team);
// The unit cube in the team's glass, casting no shadow.
MeshLook barrier_look(const SceneAssets& assets, std::uint8_t team);

void attach_projectile_looks(
    eng::Commands commands, eng::Res<SceneAssets> assets,
    eng::Query<const weapons::Projectile&, eng::Added<weapons::Projectile>> projectiles);
void attach_beam_looks(eng::Commands commands, eng::Res<SceneAssets> assets,
                       eng::Query<const weapons::Beam&, eng::Added<weapons::Beam>> beams);
void attach_device_looks(eng::Commands commands, eng::Res<SceneAssets> assets,
                         eng::Query<const devices::Device&, eng::Added<devices::Device>> devices);
void attach_barrier_looks(
    eng::Commands commands, eng::Res<SceneAssets> assets,
    eng::Query<const devices::Barrier&, eng::Added<devices::Barrier>> barriers);

// A core visual already wears the shared core mesh; it takes its core's team glow.
void attach_core_looks(eng::Commands commands, eng::Res<SceneAssets> assets,
                       eng::Res<modes::ModeState> state,
                       eng::Query<const TagVisual&, eng::Added<TagVisual>> cores);

}  // namespace quillmere::render
