// The shared match-object meshes and materials.
#include "render/scene_assets.hpp"

#include <glm/gtc/constants.hpp>

#include "eng/core/check.hpp"
#include "eng/render/color.hpp"
#include "eng/render/primitives.hpp"

namespace quillmere::render {
namespace {

// Builds the meshes and materials that match objects share, so that spawning one only needs
// handles. The material makers each add one new material per call, and build_scene_assets runs
// them for both teams and gathers the handles with the meshes and the bomb model. Glow and flash
// come from the same maker and differ only in emission, while the glass kinds are blended and
// drawn from both sides.
constexpr float GLOW_EMISSION = 1.5f;
constexpr float FLASH_EMISSION = 22.0f;
constexpr float GLASS_ALPHA = 0.28f;
constexpr float GLASS_EMISSION = 0.9f;

eng::Handle<eng::Mesh> add_icosphere(eng::Assets<eng::Mesh>& meshes, float radius,
                                     std::uint32_t subdivisions) {
  // The builder returns nothing when the subdivisions ask for too many vertices, so the result is
  // checked before it is moved out.
  std::optional<eng::Mesh> sphere = eng::icosphere(radius, subdivisions);
  CHECK(sphere.has_value(), "icosphere within the mesh builder's vertex limit");
  return meshes.add(std::move(*sphere));
}

// Made facing +z in its own plane, turned -90 degrees about x to lie face up.
eng::Mesh flat_ring() {
  // The outer radius is 1, so an entity's scale is directly the ring's outer radius in the world.
  eng::Mesh ring = eng::annulus(0.9f, 1.0f, 48);
  eng::rotate_mesh(ring, glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1, 0, 0)));
  return ring;
}

template <class Make>
TeamPair<eng::StandardMaterial> per_team(Make make) {
  // The place in the pair is the team number, so team 0 must come first. Each call to make adds a
  // separate material.
  return TeamPair<eng::StandardMaterial>{{make(std::uint8_t{0}), make(std::uint8_t{1})}};
}

}  // namespace

eng::Handle<eng::StandardMaterial> team_material(eng::Assets<eng::StandardMaterial>& materials,
                                                 std::uint8_t team, float emission) {
  // The emission multiplies the team's linear colour, so a higher value brightens the light
  // without changing its hue.
  return materials.add({.base_color = team_linear(team),
                        .perceptual_roughness = 0.5f,
                        .reflectance = 0.5f,
                        .emissive = emission * team_linear(team)});
}

eng::Handle<eng::StandardMaterial> team_gloss_material(
    eng::Assets<eng::StandardMaterial>& materials, std::uint8_t team) {
  // Low roughness and higher reflectance give the sheen; no emission is set, so this look depends
  // on the scene's light.
  return materials.add(
      {.base_color = team_linear(team), .perceptual_roughness = 0.12f, .reflectance = 0.7f});
}

eng::Handle<eng::StandardMaterial> team_glass_material(
    eng::Assets<eng::StandardMaterial>& materials, std::uint8_t team) {
  glm::vec4 base = team_linear(team);
  // Only the base colour's alpha is lowered. The emission below takes the team colour afresh, so
  // it is not affected by this change.
  base.a = GLASS_ALPHA;
  return materials.add({.base_color = base,
                        .perceptual_roughness = 0.3f,
                        .reflectance = 0.5f,
                        .emissive = GLASS_EMISSION * team_linear(team),
                        .alpha_mode = eng::AlphaMode::Blend,
                        .cull_mode = eng::FaceCulling::None});
}

eng::Handle<eng::StandardMaterial> tinted_glass_material(
    eng::Assets<eng::StandardMaterial>& materials, glm::vec4 srgba) {
  // These colours are given in sRGB and must be converted, whereas team_linear already yields
  // linear values. Full roughness and no reflectance keep highlights off the glass.
  return materials.add({.base_color = eng::srgb_to_linear(srgba),
                        .perceptual_roughness = 1.0f,
                        .reflectance = 0.0f,
                        .alpha_mode = eng::AlphaMode::Blend,
                        .cull_mode = eng::FaceCulling::None});
}

SceneAssets build_scene_assets(eng::Assets<eng::Mesh>& meshes,
                               eng::Assets<eng::StandardMaterial>& materials,
                               const eng::AssetServer& server) {
  // Every call adds a fresh set of assets, so sharing depends on keeping the one result and
  // copying its handles.
  SceneAssets a;
  a.projectile_mesh = add_icosphere(meshes, 0.13f, 2);
  // The effect sphere has radius 1 and the block has side 1, so a transform's scale gives their
  // radius or edge length directly. The orb's radius of 0.5 makes the scale its diameter.
  a.effect_mesh = add_icosphere(meshes, 1.0f, 1);
  a.block_mesh = meshes.add(eng::cube(1.0f));
  a.orb_mesh = add_icosphere(meshes, 0.5f, 3);
  a.team_glow =
      per_team([&](std::uint8_t t) { return team_material(materials, t, GLOW_EMISSION); });
  a.team_gloss = per_team([&](std::uint8_t t) { return team_gloss_material(materials, t); });
  a.team_flash =
      per_team([&](std::uint8_t t) { return team_material(materials, t, FLASH_EMISSION); });
  a.team_glass = per_team([&](std::uint8_t t) { return team_glass_material(materials, t); });
  a.grey_glass = tinted_glass_material(materials, {0.62f, 0.64f, 0.68f, 0.92f});
  a.dark_glass = tinted_glass_material(materials, {0.12f, 0.13f, 0.18f, 0.86f});
  a.ring_mesh = meshes.add(flat_ring());
  // The bomb is the only look loaded from a file; all the others are built in code above.
  a.bomb_scene = server.load<eng::Scene>("models/bomb.glb");
  return a;
}

}  // namespace quillmere::render
