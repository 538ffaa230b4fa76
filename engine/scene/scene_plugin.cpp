// Scene assets into the shared stores, and scene roots instanced as node entities.
#include <charconv>
#include <string>

#include "eng/asset/asset_plugin.hpp"
#include "eng/asset/assets.hpp"
#include "eng/ecs/world.hpp"
#include "eng/scene/name.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"

namespace eng {

// Moves a loaded scene's images, materials, meshes and clips into the shared asset stores, then
// builds entities for each scene root that points at it. Data flows in one direction: registration
// fills the handle lists in the Scene, and instancing reads those handles, so several roots can
// share one set of assets. A root waits until its scene is both loaded and registered, and gaining
// a SceneInstance stops it from being built again. After each transform propagation, the joint
// entities recorded at instancing are turned into skinning matrices.
std::optional<Handle<AnimationClip>> Scene::animation(std::string_view label) const {
  constexpr std::string_view PREFIX = "Animation";
  if (label.starts_with(PREFIX)) {
    const std::string_view digits = label.substr(PREFIX.size());
    std::size_t index = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The label counts as an index only if everything after the prefix parses: "Animation2" picks
    // clip 2, while "AnimationWalk", a bare "Animation" or an overflowing number falls through to
    // the name lookup. An index past the end gives nullopt without trying the names.
    if (!digits.empty() && ec == std::errc{} && end == digits.data() + digits.size()) {
      if (index < animation_handles.size()) return animation_handles[index];
      return std::nullopt;
    }
  }
  auto it = animation_names.find(label);
  if (it == animation_names.end() || it->second >= animation_handles.size()) return std::nullopt;
  return animation_handles[it->second];
}

namespace {

// A missing or out-of-range index becomes no texture.
std::optional<Handle<Image>> image_handle(const Scene& scene, std::optional<std::uint32_t> index) {
  if (!index || *index >= scene.image_handles.size()) return std::nullopt;
  return scene.image_handles[*index];
}

// Images go first because the materials below resolve their indices through image_handles. The
// registered flag is set last and keeps a second pass from appending every handle again.
void register_one(World& world, Scene& scene) {
  auto& images = *world.resource_mut<Assets<Image>>();
  for (Image& image : scene.images) scene.image_handles.push_back(images.add(std::move(image)));
  scene.images.clear();
  auto& materials = *world.resource_mut<Assets<StandardMaterial>>();
  for (const SceneMaterial& m : scene.materials) {
    StandardMaterial material = m.material;
    material.base_color_texture = image_handle(scene, m.base_color_image);
    material.normal_map_texture = image_handle(scene, m.normal_map_image);
    material.emissive_texture = image_handle(scene, m.emissive_image);
    scene.material_handles.push_back(materials.add(std::move(material)));
  }
  // Primitives without a material share one default at the end of the list.
  scene.material_handles.push_back(materials.add(StandardMaterial{}));
  auto& meshes = *world.resource_mut<Assets<Mesh>>();
  for (SceneMesh& mesh : scene.meshes) {
    // The primitive itself must stay, since instancing reads its handle and material index; only
    // the mesh data leaves it.
    for (ScenePrimitive& p : mesh.primitives) p.handle = meshes.add(std::exchange(p.mesh, Mesh{}));
  }
  auto& clips = *world.resource_mut<Assets<AnimationClip>>();
  for (std::size_t i = 0; i < scene.animations.size(); ++i) {
    if (!scene.animations[i].name.empty()) {
      // The name is copied before the clip is moved away below. With duplicate names emplace keeps
      // the first clip, and later ones are reachable by index only.
      scene.animation_names.emplace(scene.animations[i].name, static_cast<std::uint32_t>(i));
    }
    scene.animation_handles.push_back(clips.add(std::move(scene.animations[i])));
  }
  scene.animations.clear();
  scene.registered = true;
}

// Gives each primitive its own child entity under the node. The nodes list must already hold every
// node entity, because a joint may have a higher index than the node using it.
void spawn_primitives(World& world, const Scene& scene, const SceneNode& node, Entity entity,
                      const std::vector<Entity>& nodes) {
  std::optional<SkinBinding> binding;
  if (node.skin) {
    const SceneSkin& skin = scene.skins[*node.skin];
    binding.emplace();
    for (std::uint32_t j : skin.joints) binding->joints.push_back(nodes[j]);
    binding->inverse_bind_matrices = skin.inverse_bind_matrices;
  }
  for (const ScenePrimitive& p : scene.meshes[*node.mesh].primitives) {
    // Without a material the index is materials.size(), the slot of the shared default: with 3
    // materials there are 4 handles and index 3 is the default.
    const std::size_t material =
        p.material.value_or(static_cast<std::uint32_t>(scene.materials.size()));
    const Entity e = world.spawn(Transform{}, Mesh3d{p.handle},
                                 MeshMaterial3d{scene.material_handles[material]});
    if (binding) {
      world.insert(e, *binding);
      // Starts empty; compute_joint_matrices fills it and skips entities that lack it.
      world.insert(e, SkinnedMeshJoints{});
    }
    world.add_child(entity, e);
  }
}

void instance(World& world, Entity root, const Scene& scene) {
  // Propagation stops at an entity without a Transform, so the nodes below such a root would get
  // no global matrices.
  if (!world.has<Transform>(root)) world.insert(root, Transform{});
  std::vector<Entity> nodes(scene.nodes.size());
  for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
    nodes[i] = world.spawn(scene.nodes[i].transform, Name{scene.nodes[i].name});
  }
  // Nodes outside the default scene are not spawned into the hierarchy but stay addressable.
  for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
    const SceneNode& node = scene.nodes[i];
    if (node.parent) world.add_child(nodes[*node.parent], nodes[i]);
  }
  for (std::uint32_t r : scene.roots) world.add_child(root, nodes[r]);
  for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
    if (scene.nodes[i].mesh) spawn_primitives(world, scene, scene.nodes[i], nodes[i], nodes);
  }
  // Comes last because the primitives above still read the list.
  world.insert(root, SceneInstance{std::move(nodes)});
}

}  // namespace

void register_scene_assets(World& world) {
  auto* scenes = world.resource_mut_quiet<Assets<Scene>>();
  if (scenes == nullptr) return;
  std::vector<Handle<Scene>> fresh;
  scenes->for_each([&](Handle<Scene> h, const Scene& s) {
    if (!s.registered) fresh.push_back(h);
  });
  for (Handle<Scene> h : fresh) register_one(world, *scenes->get_mut(h));
}

void spawn_scene_roots(World& world) {
  const Storage<SceneRoot>* roots = world.storage<SceneRoot>();
  const auto* scenes = world.resource<Assets<Scene>>();
  if (roots == nullptr || scenes == nullptr) return;
  // Roots are gathered before any is built, since instancing and hooks add entities and components
  // that could alter the storage being walked.
  std::vector<std::pair<Entity, Handle<Scene>>> ready;
  for (std::size_t slot = 0; slot < roots->dense_size(); ++slot) {
    const Entity e = roots->entity_at(slot);
    if (e.is_null() || world.has<SceneInstance>(e)) continue;
    const Scene* scene = scenes->get(roots->value_at(slot).scene);
    if (scene != nullptr && scene->registered) ready.emplace_back(e, roots->value_at(slot).scene);
  }
  for (auto [e, handle] : ready) {
    const Scene& scene = *scenes->get(handle);
    instance(world, e, scene);
    if (const auto* hooks = world.resource<SceneInstanceHooks>()) {
      // Iterating a copy lets a hook change the hook list; the change takes effect from the next
      // root.
      const std::vector<std::function<void(World&, Entity, const Scene&)>> copy = hooks->hooks;
      for (const auto& hook : copy) hook(world, e, scene);
    }
    world.trigger(e, SceneReady{});
  }
}

void compute_joint_matrices(World& world) {
  const Storage<SkinBinding>* bindings = world.storage<SkinBinding>();
  if (bindings == nullptr) return;
  for (std::size_t slot = 0; slot < bindings->dense_size(); ++slot) {
    const Entity e = bindings->entity_at(slot);
    if (e.is_null()) continue;
    const SkinBinding& binding = bindings->value_at(slot);
    SkinnedMeshJoints* out = world.get_mut<SkinnedMeshJoints>(e);
    if (out == nullptr) continue;
    out->matrices.resize(binding.joints.size());
    for (std::size_t j = 0; j < binding.joints.size(); ++j) {
      const GlobalTransform* global = world.get<GlobalTransform>(binding.joints[j]);
      // Undoes the joint's bind placement, then applies its current one. A joint bound at height 2
      // has an inverse bind of -2: still at 2 it gives identity, raised to 3 it lifts its vertices
      // by 1. A joint without a GlobalTransform counts as identity.
      out->matrices[j] =
          (global != nullptr ? global->matrix : glm::mat4(1.0f)) * binding.inverse_bind_matrices[j];
    }
  }
}

void ScenePlugin::build(App& app) {
  // register_one dereferences these four stores directly, so they must exist before a scene is
  // registered.
  init_asset<Mesh>(app);
  init_asset<StandardMaterial>(app);
  init_asset<Image>(app);
  init_asset<AnimationClip>(app);
  app.world().init_resource<SceneInstanceHooks>();
  register_asset_loader<Scene>(app, {"glb"},
                               [](const LoadContext& ctx) { return load_glb(ctx.bytes); });
  app.add_systems(PreUpdate,
                  system<register_scene_assets>().in_set(SCENE_SPAWN).after(ASSET_EVENTS));
  // Running after registration lets a scene be registered and instanced in the same PreUpdate.
  app.add_systems(PreUpdate,
                  system<spawn_scene_roots>().in_set(SCENE_SPAWN).after<register_scene_assets>());
  app.add_systems(PostUpdate, system<compute_joint_matrices>().after(TRANSFORM_PROPAGATE));
}

}  // namespace eng
