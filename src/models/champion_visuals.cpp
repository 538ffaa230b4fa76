// Spawning champion models, their weapons and their child meshes.
#include "models/champion_visuals.hpp"

#include <glm/gtc/constants.hpp>

#include "catalogue/catalogue.hpp"
#include "eng/core/check.hpp"
#include "eng/render/material.hpp"
#include "eng/render/shadow.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "render/team_textures.hpp"

namespace quillmere::models {
namespace {

// The models face +z; the champion's forward is -z.
const glm::quat MODEL_TURN = glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));

eng::Entity spawn_weapon(eng::Commands& commands, eng::Handle<eng::Scene> scene,
                         WeaponFollow follow, std::uint8_t team) {
  eng::Transform placement;
  // At scale 0 the weapon draws nothing, so it does not appear at the owner's origin before its
  // transform is first written.
  placement.scale = glm::vec3(0.0f);
  // The weapon is a child of the owner and not of the hand bone; the bone travels along only as
  // data in follow.
  const eng::Entity weapon =
      commands.spawn_child(follow.owner, eng::SceneRoot{scene}, render::Tinted{team}, follow,
                           placement, eng::Visibility::Inherited);
  render::observe_team_textures(commands, weapon);
  return weapon;
}

}  // namespace

std::uint8_t weapon_model_of(std::uint8_t primary) {
  // Row numbers past the table wrap round, so a primary equal to the table's size reads row 0. The
  // class read from the row does not wrap: one without a model fails the check.
  const std::uint8_t weapon_class =
      catalogue::PRIMARIES[primary % catalogue::PRIMARIES.size()].weapon_class;
  CHECK(weapon_class < CLASS_WEAPON_MODEL.size(), "every weapon class has a model");
  return CLASS_WEAPON_MODEL[weapon_class];
}

bool draws_offhand_pistol(std::uint8_t secondary) {
  const std::size_t row = secondary % catalogue::SECONDARIES.size();
  // One bit per secondary row, with the shift done before the mask. Row 2 tests bit 2, so a mask
  // of binary 100 would give true for row 2 and false for row 1.
  return (PISTOL_SECONDARY_ROWS >> row & 1u) != 0;
}

eng::Entity spawn_champion_model(eng::Commands& commands, eng::Entity parent,
                                 const ChampionAssets& assets, std::uint8_t team,
                                 LoadoutWord loadout, std::uint8_t clip) {
  // Undoes pack_loadout: primary in the lowest byte, secondary in the next, special in the third.
  // The casts drop the higher bits, so 0x030201 gives 1, 2 and 3.
  const ModelLoadout items{clip, static_cast<std::uint8_t>(loadout),
                           static_cast<std::uint8_t>(loadout >> 8),
                           static_cast<std::uint8_t>(loadout >> 16), team};
  // The animation turns, squashes and hides the root every frame, so it carries its visibility.
  const eng::Entity model = commands.spawn_child(
      parent, eng::SceneRoot{assets.champion_scene}, render::Tinted{team}, render::TeamKit{}, items,
      eng::Transform::from_rotation(MODEL_TURN), eng::Visibility::Inherited);
  render::observe_team_textures(commands, model);
  // The scene becomes ready at some later time, so the rig is bound from an observer. Registering
  // it is queued behind the spawn, when the model entity exists, and the lambda holds model by
  // value because this function has returned by then.
  commands.push([model](eng::World& world) {
    world.observe<eng::SceneReady>(model, [](eng::World& w, eng::Entity e, const eng::SceneReady&) {
      bind_champion_rig(w, e);
    });
  });
  return model;
}

eng::Entity attach_champion_visuals(eng::Commands& commands, eng::Entity champion,
                                    const ChampionAssets& assets, std::uint8_t team,
                                    std::uint8_t primary, std::uint8_t secondary,
                                    std::uint8_t special, const render::SceneAssets& scene_assets) {
  // The team indexes the per-team materials below, so a wrong number must stop here.
  CHECK(team <= 1, "a champion's team is 0 or 1");
  const eng::Entity model = spawn_champion_model(
      commands, champion, assets, team, pack_loadout(primary, secondary, special), clips::IDLE);
  // Both the blob and the orb start hidden; shape_dive_blobs and show_effect_orbs decide later
  // when they show.
  eng::Transform blob = eng::Transform::from_xyz(0.0f, 0.1f, 0.0f);
  blob.scale = {1.1f, 0.26f, 1.4f};
  commands.spawn_child(champion, DiveBlob{}, eng::Mesh3d{scene_assets.orb_mesh},
                       eng::MeshMaterial3d{scene_assets.team_gloss[team]}, blob,
                       eng::Visibility::Hidden);
  eng::Transform orb = eng::Transform::from_xyz(0.0f, 0.95f, 0.0f);
  orb.scale = {1.9f, 2.5f, 1.9f};
  commands.spawn_child(champion, EffectOrb{}, eng::Mesh3d{scene_assets.orb_mesh},
                       eng::MeshMaterial3d{scene_assets.team_glass[team]}, orb,
                       eng::NotShadowCaster{}, eng::Visibility::Hidden);
  return model;
}

WeaponModels spawn_weapon_model(
    eng::Commands& commands,
    const std::array<eng::Handle<eng::Scene>, WEAPON_MODELS.size()>& weapon_scenes,
    eng::Entity hand_bone, eng::Entity owner, std::uint8_t team, LoadoutWord loadout) {
  const std::uint8_t m = weapon_model_of(static_cast<std::uint8_t>(loadout));
  CHECK(m < weapon_scenes.size(), "a weapon model within the loaded models");
  WeaponModels out;
  out.primary =
      spawn_weapon(commands, weapon_scenes[m], WeaponFollow{hand_bone, owner, m, 0}, team);
  // The second byte of the loadout is the secondary. The pistol gets the same hand bone as the
  // primary weapon and is told apart by the last follow value, 1 instead of 0. For other
  // secondaries offhand stays empty.
  if (draws_offhand_pistol(static_cast<std::uint8_t>(loadout >> 8))) {
    out.offhand = spawn_weapon(commands, weapon_scenes[PISTOL_MODEL],
                               WeaponFollow{hand_bone, owner, PISTOL_MODEL, 1}, team);
  }
  return out;
}

void attach_match_champion_visuals(
    eng::Commands commands, eng::Res<ChampionAssets> assets,
    eng::Res<render::SceneAssets> scene_assets,
    eng::Query<const sim::Champion&, eng::Without<ChampionRig>> champions) {
  // Inserting the rig takes a champion out of this query, so each one gets its visuals once.
  for (auto [entity, champion] : champions) {
    ChampionRig rig;
    // Only the model is known at this point. The bones and weapons are filled in by
    // bind_champion_rig, which reaches this rig through the model's parent.
    rig.model = attach_champion_visuals(commands, entity, *assets, champion.team, champion.primary,
                                        champion.secondary, champion.special, *scene_assets);
    // Starting at the champion's own yaw spares the model a visible turn from 0 in its first
    // frames.
    rig.body_yaw = champion.yaw;
    // The champion needs a Visibility of its own, because hide_downed_champions asks for one
    // beside the rig.
    commands.entity(entity).insert(std::move(rig), eng::Visibility::Inherited);
  }
}

}  // namespace quillmere::models
