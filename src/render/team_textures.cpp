// Team copies of model materials, made once per source material and team.
#include "render/team_textures.hpp"

#include "eng/asset/asset_server.hpp"
#include "eng/asset/assets.hpp"
#include "eng/scene/scene.hpp"
#include "render/team_colours.hpp"
#include "shared/champion_files.hpp"

namespace quillmere::render {
namespace {

// The team copy of `source`: from the cache, else made and cached. None when the source is not
// stored (yet), so the mesh keeps its own material.
std::optional<eng::Handle<eng::StandardMaterial>> team_copy(
    eng::World& world, eng::Handle<eng::StandardMaterial> source, std::uint8_t team, bool skin) {
  TintCache& cache = world.init_resource<TintCache>();
  const TintKey key{source.id, team};
  if (auto it = cache.copies.find(key); it != cache.copies.end()) return it->second;
  auto& materials = *world.resource_mut<eng::Assets<eng::StandardMaterial>>();
  const eng::StandardMaterial* original = materials.get(source);
  if (original == nullptr) return std::nullopt;
  eng::StandardMaterial copy = *original;
  if (skin) {
    // The server hands out the one image per path, however many copies ask for it.
    copy.base_color_texture =
        world.resource<eng::AssetServer>()->load<eng::Image>(team_skin_path(team));
  }
  const eng::Handle<eng::StandardMaterial> made = materials.add(std::move(copy));
  cache.copies.emplace(key, made);
  return made;
}

}  // namespace

std::string team_skin_path(std::uint8_t team) {
  return models::team_skin_file(models::TEAM_SKINS[team_index(team)]);
}

void apply_team_textures(eng::World& world, eng::Entity root) {
  const Tinted* tinted = world.get<Tinted>(root);
  if (tinted == nullptr) return;
  const std::uint8_t team = tinted->team;
  const bool skin = world.has<TeamKit>(root);
  for (eng::Entity e : world.descendants_breadth_first(root)) {
    const eng::MeshMaterial3d* material = world.get<eng::MeshMaterial3d>(e);
    if (material == nullptr) continue;
    if (auto copy = team_copy(world, material->material, team, skin)) {
      world.get_mut<eng::MeshMaterial3d>(e)->material = *copy;
    }
  }
}

void observe_team_textures(eng::Commands& commands, eng::Entity root) {
  commands.push([root](eng::World& world) {
    world.observe<eng::SceneReady>(root, [](eng::World& w, eng::Entity e, const eng::SceneReady&) {
      apply_team_textures(w, e);
    });
  });
}

}  // namespace quillmere::render
