// Per-team copies of a model's materials: a model root marked Tinted has its meshes re-dressed
// in its team's copies when its scene is ready, champion bodies (TeamKit) in the team skin. The
// copies are shared through TintCache, so every model of one team uses one copy per material.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "eng/asset/handle.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/entity.hpp"
#include "eng/ecs/world.hpp"
#include "eng/render/material.hpp"

namespace quillmere::render {

// On a glTF model root: its materials become this team's copies when its scene is ready.
struct Tinted {
  std::uint8_t team = 0;
};

// On a Tinted root: the copies also take the team's skin texture (champion bodies only).
struct TeamKit {};

struct TintKey {
  eng::AssetId source;
  std::uint8_t team = 0;
  friend bool operator==(const TintKey&, const TintKey&) = default;
};

struct TintKeyHash {
  std::size_t operator()(const TintKey& key) const noexcept {
    return std::hash<std::uint64_t>{}(key.source.value * 2 + key.team);
  }
};

// Entries are added and never removed: the copies live as long as the program.
struct TintCache {
  std::unordered_map<TintKey, eng::Handle<eng::StandardMaterial>, TintKeyHash> copies;
};

// "textures/champion_orange.jpg" for team 0, "textures/champion_teal.jpg" for team 1.
std::string team_skin_path(std::uint8_t team);

// The scene-ready body: every descendant's material replaced by its cached team copy, the copy
// made first where the cache has none. A root without Tinted, or a source material that is not
// stored, is left as it is.
void apply_team_textures(eng::World& world, eng::Entity root);

// Runs apply_team_textures on `root` when its scene is ready.
void observe_team_textures(eng::Commands& commands, eng::Entity root);

}  // namespace quillmere::render
