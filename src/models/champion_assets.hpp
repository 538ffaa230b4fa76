// The champion's model, its 18 animation clips in one blend graph and the 13 weapon models,
// loaded once at start-up for every champion, menu hero and podium figure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "eng/anim/animation.hpp"
#include "eng/app/system_param.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/assets.hpp"
#include "eng/asset/handle.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/scene/scene.hpp"
#include "shared/champion_files.hpp"

namespace quillmere::models {

// Clips 0..9 are the champion file's animations, 10..17 the motion files' in MOTION_CLIPS order.
inline constexpr std::size_t CLIP_COUNT = CHAMPION_FILE_CLIPS + MOTION_CLIPS.size();
static_assert(CLIP_COUNT == 18);

// The clips the game plays by number.
namespace clips {
inline constexpr std::uint8_t RUN = 1;
inline constexpr std::uint8_t AIM_FORWARD = 2;
inline constexpr std::uint8_t AIM_BACKWARD = 3;
inline constexpr std::uint8_t KNOCK_OUT = 6;
inline constexpr std::uint8_t CLIMB = 7;
inline constexpr std::uint8_t IDLE = 10;
inline constexpr std::uint8_t STRAFE_RIGHT = 11;
inline constexpr std::uint8_t STRAFE_LEFT = 12;
inline constexpr std::uint8_t AIR = 13;
inline constexpr std::uint8_t ROLLER = 14;
inline constexpr std::uint8_t HERO = 15;
inline constexpr std::uint8_t VICTORY = 16;
}  // namespace clips

struct ChampionAssets {
  // Scene 0 of the champion file.
  eng::Handle<eng::Scene> champion_scene;
  // One root blending the 18 clip nodes, weight 1 each, in clip order.
  eng::Handle<eng::AnimationGraph> animation_graph;
  // Index i is the graph node of clip i.
  std::array<eng::AnimationNodeIndex, CLIP_COUNT> clip_nodes{};
  // Index m is scene 0 of WEAPON_MODELS[m].
  std::array<eng::Handle<eng::Scene>, WEAPON_MODELS.size()> weapon_scenes{};
  // The file each clip comes from: the champion scene for clips 0..9, a motion file after.
  std::array<eng::Handle<eng::Scene>, CLIP_COUNT> clip_files{};
};

// The graph node of `clip`; a clip beyond the table is a broken invariant.
eng::AnimationNodeIndex clip_node(const ChampionAssets& assets, std::uint8_t clip);

// The graph with one leaf per clip under its root, no clip bound to a leaf yet, and the leaves'
// node indices in clip order.
eng::AnimationGraph champion_clip_graph(std::array<eng::AnimationNodeIndex, CLIP_COUNT>& nodes);

// Start-up system: starts every load and inserts ChampionAssets. Nothing waits for the loads.
void load_champion_assets(eng::Commands commands, eng::Res<eng::AssetServer> server,
                          eng::ResMut<eng::Assets<eng::AnimationGraph>> graphs);

// The files load on their own time, so each graph leaf gets its clip (by the scene loader's
// label "Animation{N}") once its file is stored. Every state; does nothing once all are bound.
void link_champion_clips(eng::Res<ChampionAssets> assets, eng::Res<eng::Assets<eng::Scene>> scenes,
                         eng::ResMut<eng::Assets<eng::AnimationGraph>> graphs);

}  // namespace quillmere::models
