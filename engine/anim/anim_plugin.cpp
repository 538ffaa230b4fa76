// The animation step: clocks advanced, then the weighted blend of every active clip written to
// the node transforms its curves name.
#include <string>
#include <unordered_map>

#include "eng/anim/animation.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/world.hpp"
#include "eng/scene/name.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/propagate.hpp"

namespace eng {
namespace {

// One graph per scene file, shared by its instances.
struct SceneAnimationGraphs {
  std::map<std::uint64_t, Handle<AnimationGraph>> by_scene;
};

// Copies the entities out, so the callers' loops hold no reference into the storage while
// components are inserted or changed; animate_one may insert AnimationTargets in the middle of
// such a loop.
std::vector<Entity> players(World& world) {
  std::vector<Entity> out;
  if (const Storage<AnimationPlayer>* s = world.storage<AnimationPlayer>()) {
    for (std::size_t slot = 0; slot < s->dense_size(); ++slot) {
      if (!s->entity_at(slot).is_null()) out.push_back(s->entity_at(slot));
    }
  }
  return out;
}

// Paths start below the entity first passed in, so the root's own name is not part of any key. A
// child without a Name is skipped together with its whole subtree.
void collect_targets(const World& world, Entity e, const std::string& prefix,
                     AnimationTargets& out) {
  const std::vector<Entity>* children = world.children_of(e);
  if (children == nullptr) return;
  for (Entity child : *children) {
    const Name* name = world.get<Name>(child);
    if (name == nullptr) continue;
    std::string path = prefix.empty() ? name->value : prefix + "/" + name->value;
    // The recursion must come before the emplace, which moves path away. Descendants therefore
    // enter the map ahead of their parent.
    collect_targets(world, child, path, out);
    out.by_path.emplace(std::move(path), child);  // first match wins on duplicate paths
  }
}

bool stale(const World& world, const AnimationTargets& t) {
  // An empty map means either a component just inserted or a hierarchy that had no named children
  // at the last scan; the latter is scanned again on each call.
  if (t.by_path.empty()) return true;
  for (const auto& [path, e] : t.by_path) {
    if (!world.is_alive(e)) return true;
  }
  return false;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

// Weighted sums for one entity, with a separate weight total per property, so a clip that only
// rotates a node does not dilute its translation. Translations of x = 2 at weight 1 and x = 5 at
// weight 0.5 sum to 4.5, and 4.5 / 1.5 gives 3.
struct Blend {
  glm::vec3 translation{0.0f};
  glm::vec4 rotation{0.0f};
  glm::vec3 scale{0.0f};
  float wt = 0.0f, wr = 0.0f, ws = 0.0f;

  void add(AnimatedProperty p, glm::vec4 v, float w) {
    switch (p) {
      case AnimatedProperty::Translation:
        translation += glm::vec3(v) * w, wt += w;
        break;
      case AnimatedProperty::Scale:
        scale += glm::vec3(v) * w, ws += w;
        break;
      case AnimatedProperty::Rotation:
        // Same hemisphere as what is gathered so far, so opposite signs do not cancel.
        if (wr > 0.0f && glm::dot(rotation, v) < 0.0f) v = -v;
        rotation += v * w, wr += w;
        break;
    }
  }
  // A property that gathered no weight keeps the value already in the transform.
  void apply(Transform& t) const {
    if (wt > 0.0f) t.translation = translation / wt;
    if (ws > 0.0f) t.scale = scale / ws;
    // Rotations can still sum to zero length, which cannot be normalised; the old rotation then
    // stays.
    if (wr > 0.0f && glm::length(rotation) > 0.0f) {
      const glm::vec4 q = glm::normalize(rotation);
      // The glm::quat constructor takes w first, while the vec4 holds x, y, z, w.
      t.rotation = glm::quat(q.w, q.x, q.y, q.z);
    }
  }
};

void animate_one(World& world, Entity root, const AnimationGraph& graph,
                 const Assets<AnimationClip>& clips) {
  AnimationTargets* targets = world.get_mut<AnimationTargets>(root);
  if (targets == nullptr) targets = world.insert(root, AnimationTargets{});
  if (stale(world, *targets)) {
    targets->by_path.clear();
    collect_targets(world, root, "", *targets);
  }
  // The dereference relies on root coming from players(), which lists only entities that carry an
  // AnimationPlayer.
  const AnimationPlayer& player = *world.get<AnimationPlayer>(root);
  std::unordered_map<Entity, Blend> blends;
  for (const auto& [node, anim] : player.active) {
    const float w = anim.weight * graph.effective_weight(node);
    // The range check has to precede the indexing. Blend nodes carry no clip and so add nothing
    // themselves; their weight acts through effective_weight of the clips below them.
    if (w <= 0.0f || node >= graph.nodes.size() || !graph.nodes[node].clip) continue;
    const AnimationClip* clip = clips.get(*graph.nodes[node].clip);
    if (clip == nullptr) continue;
    for (const AnimationCurve& curve : clip->curves) {
      // join gives the slash-separated form that collect_targets uses for its keys. A curve whose
      // path is not in this hierarchy is ignored.
      auto it = targets->by_path.find(join(curve.target));
      if (it == targets->by_path.end()) continue;
      blends[it->second].add(curve.property, sample_curve(curve, anim.elapsed), w);
    }
  }
  // Transforms are written only after all clips are summed, because the division in apply needs
  // the final weight totals.
  for (const auto& [e, blend] : blends) {
    if (Transform* t = world.get_mut<Transform>(e)) blend.apply(*t);
  }
}

}  // namespace

void advance_animations(World& world) {
  const Time* time = world.resource<Time>();
  const auto* graphs = world.resource<Assets<AnimationGraph>>();
  const auto* clips = world.resource<Assets<AnimationClip>>();
  if (time == nullptr || graphs == nullptr || clips == nullptr) return;
  const float dt = time->delta_secs();
  for (Entity e : players(world)) {
    AnimationPlayer& player = *world.get_mut<AnimationPlayer>(e);
    // Fades go first: they set weights and may stop clips, so advance_player moves only the clocks
    // that remain. They run even when the entity has no usable graph.
    if (AnimationTransitions* transitions = world.get_mut<AnimationTransitions>(e))
      transitions->advance(player, dt);
    const AnimationGraphHandle* handle = world.get<AnimationGraphHandle>(e);
    const AnimationGraph* graph = handle == nullptr ? nullptr : graphs->get(handle->graph);
    if (graph != nullptr) advance_player(player, *graph, *clips, dt);
  }
}

void animate_targets(World& world) {
  const auto* graphs = world.resource<Assets<AnimationGraph>>();
  const auto* clips = world.resource<Assets<AnimationClip>>();
  if (graphs == nullptr || clips == nullptr) return;
  for (Entity e : players(world)) {
    const AnimationGraphHandle* handle = world.get<AnimationGraphHandle>(e);
    const AnimationGraph* graph = handle == nullptr ? nullptr : graphs->get(handle->graph);
    if (graph != nullptr) animate_one(world, e, *graph, *clips);
  }
}

void AnimationPlugin::build(App& app) {
  init_asset<AnimationClip>(app);
  init_asset<AnimationGraph>(app);
  app.world().init_resource<SceneAnimationGraphs>();
  app.world().init_resource<SceneInstanceHooks>().hooks.push_back(
      [](World& world, Entity root, const Scene& scene) {
        // A root that already has a player keeps it, along with whatever it is playing.
        if (scene.animation_handles.empty() || world.has<AnimationPlayer>(root)) return;
        auto& cache = *world.resource_mut<SceneAnimationGraphs>();
        // Keyed by the first clip: every clip of one file is stored together.
        const std::uint64_t key = scene.animation_handles.front().id.value;
        auto it = cache.by_scene.find(key);
        if (it == cache.by_scene.end()) {
          const Handle<AnimationGraph> graph = world.resource_mut<Assets<AnimationGraph>>()->add(
              AnimationGraph::from_clips(scene.animation_handles));
          it = cache.by_scene.emplace(key, graph).first;
        }
        // The player starts with no active nodes, so the instance holds its authored pose until
        // something calls play.
        world.insert(root, AnimationPlayer{});
        world.insert(root, AnimationTransitions{});
        world.insert(root, AnimationGraphHandle{it->second});
      });
  // Clocks move before sampling, so the pose belongs to this frame, and both precede propagation
  // so that it works from the new local transforms.
  app.add_systems(PostUpdate, {system<advance_animations>(),
                               system<animate_targets>().after<advance_animations>()})
      .in_set(ANIMATION)
      .before(TRANSFORM_PROPAGATE);
}

}  // namespace eng
