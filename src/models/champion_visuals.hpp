// What a champion looks like: its skinned model in the team's skin, the weapon models in its
// hand, and the dive blob and effect orb around it. The spawn operations serve the match's
// champions, the menu hero and the podium figures alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/entity.hpp"
#include "eng/ecs/query.hpp"
#include "models/champion_assets.hpp"
#include "models/champion_rig.hpp"
#include "render/scene_assets.hpp"
#include "sim/champion.hpp"

namespace quillmere::models {

// On a champion model root: the clip it starts with and the items and team it was made for.
struct ModelLoadout {
  std::uint8_t clip = clips::IDLE;
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  std::uint8_t team = 0;
};

// On a weapon model root, a child of `owner`, placed at the hand bone every frame.
struct WeaponFollow {
  eng::Entity bone;
  // The champion, menu hero or podium figure.
  eng::Entity owner;
  // Index into WEAPON_MODELS.
  std::uint8_t model = 0;
  // 0 the primary weapon, 1 the off-hand pistol of a pistol secondary.
  std::uint8_t offhand = 0;
};

// The two child meshes of a match champion.
struct DiveBlob {};
struct EffectOrb {};

// The weapon model of each weapon class.
inline constexpr std::array<std::uint8_t, 17> CLASS_WEAPON_MODEL{0, 0, 3, 12, 4, 4,  5,  6, 7,
                                                                 1, 8, 2, 2,  9, 10, 11, 6};
inline constexpr std::uint8_t PISTOL_MODEL = 12;
// Bit r set: secondary row r draws the off-hand pistol (rows 1, 3 and 11).
inline constexpr std::uint32_t PISTOL_SECONDARY_ROWS = 0x80A;

// Catalogue rows packed as primary | secondary << 8 | special << 16.
using LoadoutWord = std::uint32_t;
constexpr LoadoutWord pack_loadout(std::uint8_t primary, std::uint8_t secondary,
                                   std::uint8_t special) {
  return LoadoutWord{primary} | LoadoutWord{secondary} << 8 | LoadoutWord{special} << 16;
}

// The model of a primary row (taken modulo the table).
std::uint8_t weapon_model_of(std::uint8_t primary);
// Whether a secondary row (taken modulo the table) draws the off-hand pistol.
bool draws_offhand_pistol(std::uint8_t secondary);

// The champion model as a child of `parent`, re-skinned and rigged once its scene is ready.
eng::Entity spawn_champion_model(eng::Commands& commands, eng::Entity parent,
                                 const ChampionAssets& assets, std::uint8_t team,
                                 LoadoutWord loadout, std::uint8_t clip);

// The model (starting on idle), the dive blob and the effect orb under a match champion; returns
// the model root. A team other than 0 or 1 is a broken invariant.
eng::Entity attach_champion_visuals(eng::Commands& commands, eng::Entity champion,
                                    const ChampionAssets& assets, std::uint8_t team,
                                    std::uint8_t primary, std::uint8_t secondary,
                                    std::uint8_t special, const render::SceneAssets& scene_assets);

struct WeaponModels {
  eng::Entity primary;
  std::optional<eng::Entity> offhand;
};

// The primary's model and, for a pistol secondary, the off-hand pistol, both children of
// `owner` at scale 0 until they are first placed at `hand_bone`.
WeaponModels spawn_weapon_model(
    eng::Commands& commands,
    const std::array<eng::Handle<eng::Scene>, WEAPON_MODELS.size()>& weapon_scenes,
    eng::Entity hand_bone, eng::Entity owner, std::uint8_t team, LoadoutWord loadout);

// On entering Match, after the match start has spawned the champions: each new champion's
// visuals and its rig, facing its spawn yaw.
void attach_match_champion_visuals(
    eng::Commands commands, eng::Res<ChampionAssets> assets,
    eng::Res<render::SceneAssets> scene_assets,
    eng::Query<const sim::Champion&, eng::Without<ChampionRig>> champions);

}  // namespace quillmere::models
