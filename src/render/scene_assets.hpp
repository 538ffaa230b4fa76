// The shared meshes, materials and model scene that every object spawned during a match wears:
// made once by the world setup, read by the systems that give match objects their looks.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "eng/asset/asset_server.hpp"
#include "eng/asset/assets.hpp"
#include "eng/asset/handle.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "eng/scene/scene.hpp"
#include "render/team_colours.hpp"

namespace quillmere::render {

// Two handles of one kind, team 0 first.
template <class T>
struct TeamPair {
  std::array<eng::Handle<T>, 2> handles{};
  eng::Handle<T> operator[](std::uint8_t team) const { return handles[team_index(team)]; }
};

struct SceneAssets {
  eng::Handle<eng::Mesh> projectile_mesh;         // icosphere 0.13 m, ink shots (scaled per model)
  eng::Handle<eng::Mesh> effect_mesh;             // icosphere 1 m, flashes and droplets
  eng::Handle<eng::Mesh> block_mesh;              // 1 m cube: barriers, beams (length along y)
  eng::Handle<eng::Mesh> orb_mesh;                // icosphere 0.5 m: cloud devices, dive blob, orb
  TeamPair<eng::StandardMaterial> team_glow;      // ink, beams, ring markers, Harvest cores
  TeamPair<eng::StandardMaterial> team_gloss;     // dive blob
  TeamPair<eng::StandardMaterial> team_flash;     // flashes
  TeamPair<eng::StandardMaterial> team_glass;     // barriers, effect orb, caustic mist
  eng::Handle<eng::StandardMaterial> grey_glass;  // smoke cloud
  eng::Handle<eng::StandardMaterial> dark_glass;  // rain cloud
  eng::Handle<eng::Mesh> ring_mesh;               // flat ring lying face up, radius 1 m
  eng::Handle<eng::Scene> bomb_scene;             // thrown grenades and device models
};

// The material makers; each adds its material and returns the handle.
eng::Handle<eng::StandardMaterial> team_material(eng::Assets<eng::StandardMaterial>& materials,
                                                 std::uint8_t team, float emission);
eng::Handle<eng::StandardMaterial> team_gloss_material(
    eng::Assets<eng::StandardMaterial>& materials, std::uint8_t team);
eng::Handle<eng::StandardMaterial> team_glass_material(
    eng::Assets<eng::StandardMaterial>& materials, std::uint8_t team);
// `srgba`: sRGB colour with alpha.
eng::Handle<eng::StandardMaterial> tinted_glass_material(
    eng::Assets<eng::StandardMaterial>& materials, glm::vec4 srgba);

// Builds every field in its order and starts loading the bomb model.
SceneAssets build_scene_assets(eng::Assets<eng::Mesh>& meshes,
                               eng::Assets<eng::StandardMaterial>& materials,
                               const eng::AssetServer& server);

}  // namespace quillmere::render
