// A loaded glTF scene (nodes, meshes, materials, skins, clips), the loader that validates it,
// and the components that spawn it into the world.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/schedule.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/handle.hpp"
#include "eng/asset/image.hpp"
#include "eng/ecs/entity.hpp"
#include "eng/render/material.hpp"
#include "eng/render/mesh.hpp"
#include "eng/render/skin.hpp"
#include "eng/scene/animation_clip.hpp"
#include "eng/transform/transform.hpp"

namespace eng {

struct ScenePrimitive {
  Mesh mesh;  // moved into Assets<Mesh> once the scene is stored
  std::optional<std::uint32_t> material;
  Handle<Mesh> handle;
};

struct SceneMesh {
  std::vector<ScenePrimitive> primitives;
};

struct SceneMaterial {
  StandardMaterial material;
  std::optional<std::uint32_t> base_color_image;
  std::optional<std::uint32_t> normal_map_image;
  std::optional<std::uint32_t> emissive_image;
};

struct SceneNode {
  std::string name;
  Transform transform;
  std::optional<std::uint32_t> parent;
  std::vector<std::uint32_t> children;
  std::optional<std::uint32_t> mesh;
  std::optional<std::uint32_t> skin;
};

struct SceneSkin {
  std::vector<std::uint32_t> joints;             // node indices
  std::vector<glm::mat4> inverse_bind_matrices;  // one per joint
};

struct Scene {
  std::vector<SceneNode> nodes;
  std::vector<std::uint32_t> roots;  // top-level nodes of the default scene
  std::vector<SceneMesh> meshes;
  std::vector<SceneMaterial> materials;
  std::vector<Image> images;  // moved into Assets<Image> once stored
  std::vector<SceneSkin> skins;
  std::vector<AnimationClip> animations;  // moved into Assets<AnimationClip> once stored

  // Filled when the scene is stored: the shared assets every instance uses.
  bool registered = false;
  std::vector<Handle<Image>> image_handles;
  std::vector<Handle<StandardMaterial>> material_handles;
  std::vector<Handle<AnimationClip>> animation_handles;
  std::map<std::string, std::uint32_t, std::less<>> animation_names;

  // "Animation{N}" or a clip's name.
  std::optional<Handle<AnimationClip>> animation(std::string_view label) const;
};

// The most joints one skin may have: the skinned shader's limit.
inline constexpr std::size_t MAX_SKIN_JOINTS = MAX_JOINTS;

// Reads and validates a GLB file. Malformed input gives an error, never a read out of bounds.
LoadResult<Scene> load_glb(std::span<const std::uint8_t> bytes);

// Spawning an entity with this builds the scene's nodes below it once the asset is loaded,
// then triggers SceneReady on it.
struct SceneRoot {
  Handle<Scene> scene;
};

// Inserted on the root once the nodes exist: the node entities by scene node index.
struct SceneInstance {
  std::vector<Entity> nodes;
};

// Entity-targeted notice on the scene root once its nodes are spawned.
struct SceneReady {};

// On a mesh entity of a skinned node: the joints and their inverse bind matrices.
struct SkinBinding {
  std::vector<Entity> joints;
  std::vector<glm::mat4> inverse_bind_matrices;
};

// Resource: run on each new instance before its SceneReady notice (the animation area adds
// the root's player here).
struct SceneInstanceHooks {
  std::vector<std::function<void(World&, Entity root, const Scene&)>> hooks;
};

// In PreUpdate after asset events: scene assets registered, scene roots instanced.
inline constexpr SystemSet SCENE_SPAWN{"scene_spawn"};

// The GLB loader, the scene asset types and instancing.
class ScenePlugin final : public Plugin {
 public:
  void build(App& app) override;
};

// Exclusive systems, public for tests that step without the plugin.
void register_scene_assets(World& world);
void spawn_scene_roots(World& world);
// PostUpdate after transform propagation: SkinnedMeshJoints from the joints' globals, so bone
// edits made in PostUpdate show the same frame.
void compute_joint_matrices(World& world);

}  // namespace eng
