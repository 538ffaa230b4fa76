// Match-object looks from the shared scene assets.
#include "render/object_looks.hpp"

#include "eng/render/material.hpp"
#include "eng/render/shadow.hpp"
#include "eng/scene/scene.hpp"
#include "render/team_textures.hpp"

namespace quillmere::render {
namespace {

// A model wears its owner team's copies of its materials once its scene is ready.
void attach(eng::Commands& commands, eng::Entity entity, const ObjectLook& look,
            std::uint8_t team) {
  // The four systems for projectiles, beams, devices and barriers all end here, so a new kind of
  // look needs a branch in this function.
  eng::EntityCommands e = commands.entity(entity);
  if (const auto* mesh = std::get_if<MeshLook>(&look)) {
    e.insert(eng::Mesh3d{mesh->mesh}, eng::MeshMaterial3d{mesh->material});
    // Shadows are switched off by adding a marker; a look that casts them gets no extra component.
    if (!mesh->casts_shadows) e.insert(eng::NotShadowCaster{});
  } else {
    // The team is stored on the entity along with the scene, before observe_team_textures is
    // called for it.
    e.insert(eng::SceneRoot{std::get<SceneLook>(look).scene}, Tinted{team});
    observe_team_textures(commands, entity);
  }
}

}  // namespace

// Model numbers below SHOT_MODEL_COUNT share one glowing mesh; the rest show the bomb scene. The
// team indexes team_glow directly, so it must be a valid index.
ObjectLook projectile_look(const SceneAssets& a, const weapons::Projectile& projectile) {
  if (projectile.model < weapons::SHOT_MODEL_COUNT) {
    return MeshLook{a.projectile_mesh, a.team_glow[projectile.team]};
  }
  return SceneLook{a.bomb_scene};
}

ObjectLook device_look(const SceneAssets& a, const devices::Device& device) {
  using devices::DeviceKind;
  // The kind is stored as a plain value, so it is cast first; a kind without a case of its own
  // falls to the bomb scene. Smoke and rain look the same for both sides, while mist and the
  // strike rings take the owner's colour.
  switch (static_cast<DeviceKind>(device.kind)) {
    case DeviceKind::SmokeCloud:
      return MeshLook{a.orb_mesh, a.grey_glass, false};
    case DeviceKind::CausticMist:
      return MeshLook{a.orb_mesh, a.team_glass[device.team], false};
    case DeviceKind::RainCloud:
      return MeshLook{a.orb_mesh, a.dark_glass, false};
    case DeviceKind::OrbitalStrike:
    case DeviceKind::CataclysmCharge:
      return MeshLook{a.ring_mesh, a.team_glow[device.team], false};
    default:
      return SceneLook{a.bomb_scene};
  }
}

MeshLook beam_look(const SceneAssets& a, std::uint8_t team) {
  return MeshLook{a.block_mesh, a.team_glow[team]};
}

// The same block as a beam, but in glass and without a shadow.
MeshLook barrier_look(const SceneAssets& a, std::uint8_t team) {
  return MeshLook{a.block_mesh, a.team_glass[team], false};
}

// The Added filter passes a projectile only when its component is new, so a later change of model
// or team does not change its look.
void attach_projectile_looks(
    eng::Commands commands, eng::Res<SceneAssets> assets,
    eng::Query<const weapons::Projectile&, eng::Added<weapons::Projectile>> projectiles) {
  for (auto [entity, projectile] : projectiles) {
    attach(commands, entity, projectile_look(*assets, projectile), projectile.team);
  }
}

void attach_beam_looks(eng::Commands commands, eng::Res<SceneAssets> assets,
                       eng::Query<const weapons::Beam&, eng::Added<weapons::Beam>> beams) {
  for (auto [entity, beam] : beams) {
    attach(commands, entity, beam_look(*assets, beam.team), beam.team);
  }
}

// The look follows the kind the device has when this system first sees it.
void attach_device_looks(eng::Commands commands, eng::Res<SceneAssets> assets,
                         eng::Query<const devices::Device&, eng::Added<devices::Device>> devices) {
  for (auto [entity, device] : devices) {
    attach(commands, entity, device_look(*assets, device), device.team);
  }
}

void attach_barrier_looks(
    eng::Commands commands, eng::Res<SceneAssets> assets,
    eng::Query<const devices::Barrier&, eng::Added<devices::Barrier>> barriers) {
  for (auto [entity, barrier] : barriers) {
    attach(commands, entity, barrier_look(*assets, barrier.team), barrier.team);
  }
}

// Only the material is inserted here, in the colour of the core's team as the mode state gives it.
void attach_core_looks(eng::Commands commands, eng::Res<SceneAssets> assets,
                       eng::Res<modes::ModeState> state,
                       eng::Query<const TagVisual&, eng::Added<TagVisual>> cores) {
  for (auto [entity, core] : cores) {
    // A core gone already loses its visual in the next animation step.
    const std::optional<std::uint8_t> team = modes::core_team(*state, core.id);
    // This tests whether a team is present, not its number, so team 0 gets its material too.
    if (team) commands.entity(entity).insert(eng::MeshMaterial3d{assets->team_glow[*team]});
  }
}

}  // namespace quillmere::render
