// Playing animation clips on scene hierarchies: curve sampling, the blend graph asset, the
// player and its cross-fades, and the PostUpdate step that writes node transforms.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/schedule.hpp"
#include "eng/asset/assets.hpp"
#include "eng/asset/handle.hpp"
#include "eng/ecs/entity.hpp"
#include "eng/scene/animation_clip.hpp"
#include "eng/transform/transform.hpp"

namespace eng {

// The curve's value at time t (clamped to its keys); rotations come back normalised (xyzw).
glm::vec4 sample_curve(const AnimationCurve& curve, float t);

using AnimationNodeIndex = std::uint32_t;

struct AnimationGraphNode {
  std::optional<Handle<AnimationClip>> clip;  // none for a blend node
  float weight = 1.0f;
  std::vector<AnimationNodeIndex> children;
  std::optional<AnimationNodeIndex> parent;
};

// A tree of weighted blend nodes with clips at the leaves; node 0 is the root blend node.
struct AnimationGraph {
  std::vector<AnimationGraphNode> nodes{AnimationGraphNode{}};

  AnimationNodeIndex root() const { return 0; }
  AnimationNodeIndex add_clip(Handle<AnimationClip> clip, float weight, AnimationNodeIndex parent);
  AnimationNodeIndex add_blend(float weight, AnimationNodeIndex parent);
  // A root with one child per clip, weight 1 each.
  static AnimationGraph from_clips(const std::vector<Handle<AnimationClip>>& clips);
  // The first node playing this clip.
  std::optional<AnimationNodeIndex> node_of(Handle<AnimationClip> clip) const;
  // The product of the weights from the root down to node; 0 for a node that does not exist.
  float effective_weight(AnimationNodeIndex node) const;
};

// On the animation root (the scene root entity): which graph the player's indices refer to.
struct AnimationGraphHandle {
  Handle<AnimationGraph> graph;
};

enum class RepeatMode : std::uint8_t { Once, Forever };

struct ActiveAnimation {
  float weight = 1.0f;
  float speed = 1.0f;
  float elapsed = 0.0f;  // seconds into the clip
  RepeatMode repeat = RepeatMode::Once;
  bool paused = false;

  ActiveAnimation& set_speed(float s) {
    speed = s;
    return *this;
  }
  ActiveAnimation& set_weight(float w) {
    weight = w;
    return *this;
  }
  ActiveAnimation& repeat_forever() {
    repeat = RepeatMode::Forever;
    return *this;
  }
  ActiveAnimation& seek_to(float t) {
    elapsed = t;
    return *this;
  }
};

// The clips playing on a hierarchy, by graph node. Weights blend normalised.
struct AnimationPlayer {
  std::map<AnimationNodeIndex, ActiveAnimation> active;

  // Starts node (from the beginning) unless it already plays.
  ActiveAnimation& play(AnimationNodeIndex node);
  void stop(AnimationNodeIndex node) { active.erase(node); }
  void stop_all() { active.clear(); }
  bool is_playing(AnimationNodeIndex node) const { return active.contains(node); }
  ActiveAnimation* animation(AnimationNodeIndex node);
  const ActiveAnimation* animation(AnimationNodeIndex node) const;
};

// Cross-fades: play() starts a clip at full weight and fades the others out linearly.
struct AnimationTransitions {
  struct Fade {
    AnimationNodeIndex node;
    float from_weight;
    float duration;
    float elapsed = 0.0f;
  };
  std::optional<AnimationNodeIndex> main;
  std::vector<Fade> fades;

  // A fade of 0 stops the others at once.
  ActiveAnimation& play(AnimationPlayer& player, AnimationNodeIndex node, float fade_seconds);
  // Moves the fades on by dt; finished ones stop their clip.
  void advance(AnimationPlayer& player, float dt);
};

// Moves every active animation on by dt (times speed): Forever wraps, Once holds the last frame.
void advance_player(AnimationPlayer& player, const AnimationGraph& graph,
                    const Assets<AnimationClip>& clips, float dt);

// Entities below the animation root by name path ("Champion/Hips/Spine"), rebuilt when stale.
struct AnimationTargets {
  std::unordered_map<std::string, Entity> by_path;
};

// In PostUpdate, before transform propagation.
inline constexpr SystemSet ANIMATION{"animation"};

void advance_animations(World& world);
void animate_targets(World& world);

class AnimationPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
