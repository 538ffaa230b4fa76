// The blend graph, the player's clock and the cross-fades.
#include <algorithm>
#include <cmath>

#include "eng/anim/animation.hpp"
#include "eng/core/check.hpp"

namespace eng {

// Builds the tree of weighted nodes, keeps each player's clip clocks and runs the cross-fades
// between clips. Node indices tie the parts together: the graph hands them out, the player keys
// its active clips by them and each fade names one. AnimationTransitions::advance writes weights
// into the player and stops faded clips, while advance_player moves only the clocks. The weight of
// an active clip is separate from its node's weight in the graph, which effective_weight
// multiplies up to the root.
AnimationNodeIndex AnimationGraph::add_clip(Handle<AnimationClip> clip, float weight,
                                            AnimationNodeIndex parent) {
  const AnimationNodeIndex index = add_blend(weight, parent);
  nodes[index].clip = clip;
  return index;
}

// The parent must already exist, so a child's index is always higher than its parent's and nodes
// added this way cannot form a cycle.
AnimationNodeIndex AnimationGraph::add_blend(float weight, AnimationNodeIndex parent) {
  CHECK(parent < nodes.size(), "animation graph parent out of range");
  const auto index = static_cast<AnimationNodeIndex>(nodes.size());
  nodes.push_back(AnimationGraphNode{std::nullopt, weight, {}, parent});
  // The parent is reached by index after the push_back, which may have reallocated nodes.
  nodes[parent].children.push_back(index);
  return index;
}

AnimationGraph AnimationGraph::from_clips(const std::vector<Handle<AnimationClip>>& clips) {
  AnimationGraph graph;
  // Node 0 is the root, so the clip at position i becomes node i + 1.
  for (Handle<AnimationClip> c : clips) graph.add_clip(c, 1.0f, graph.root());
  return graph;
}

std::optional<AnimationNodeIndex> AnimationGraph::node_of(Handle<AnimationClip> clip) const {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].clip == clip) return static_cast<AnimationNodeIndex>(i);
  }
  return std::nullopt;
}

float AnimationGraph::effective_weight(AnimationNodeIndex node) const {
  float w = 1.0f;
  std::optional<AnimationNodeIndex> at = node;
  // A leaf of weight 0.5 under a blend of 0.4 under a root of 1 yields 0.2. The step limit ends
  // the walk even if parent links set by hand form a loop.
  for (std::size_t steps = 0; at && *at < nodes.size() && steps <= nodes.size(); ++steps) {
    w *= nodes[*at].weight;
    at = nodes[*at].parent;
  }
  return node < nodes.size() ? w : 0.0f;
}

// A new entry gets the defaults of ActiveAnimation; an existing one keeps its clock, speed and
// pause state.
ActiveAnimation& AnimationPlayer::play(AnimationNodeIndex node) { return active[node]; }

ActiveAnimation* AnimationPlayer::animation(AnimationNodeIndex node) {
  auto it = active.find(node);
  return it == active.end() ? nullptr : &it->second;
}

const ActiveAnimation* AnimationPlayer::animation(AnimationNodeIndex node) const {
  auto it = active.find(node);
  return it == active.end() ? nullptr : &it->second;
}

ActiveAnimation& AnimationTransitions::play(AnimationPlayer& player, AnimationNodeIndex node,
                                            float fade_seconds) {
  fades.erase(
      std::remove_if(fades.begin(), fades.end(), [&](const Fade& f) { return f.node == node; }),
      fades.end());
  // Indices are collected first because stop erases from the map being iterated.
  std::vector<AnimationNodeIndex> others;
  for (const auto& [index, anim] : player.active) {
    if (index != node) others.push_back(index);
  }
  for (AnimationNodeIndex other : others) {
    if (fade_seconds <= 0.0f) {
      player.stop(other);
      continue;
    }
    const bool fading =
        std::any_of(fades.begin(), fades.end(), [&](const Fade& f) { return f.node == other; });
    // A clip already fading keeps its first fade, so repeated calls do not prolong it.
    if (!fading) fades.push_back(Fade{other, player.active.at(other).weight, fade_seconds});
  }
  if (fade_seconds <= 0.0f) fades.clear();
  main = node;
  ActiveAnimation& anim = player.play(node);
  anim.weight = 1.0f;
  return anim;
}

void AnimationTransitions::advance(AnimationPlayer& player, float dt) {
  for (Fade& f : fades) {
    f.elapsed += dt;
    if (ActiveAnimation* anim = player.animation(f.node)) {
      // From weight 0.8 with a duration of 0.5, an elapsed time of 0.125 gives 0.8 * 0.75 = 0.6.
      anim->weight = f.from_weight * std::max(0.0f, 1.0f - f.elapsed / f.duration);
    }
  }
  for (const Fade& f : fades) {
    if (f.elapsed >= f.duration) player.stop(f.node);
  }
  fades.erase(std::remove_if(fades.begin(), fades.end(),
                             [](const Fade& f) { return f.elapsed >= f.duration; }),
              fades.end());
}

void advance_player(AnimationPlayer& player, const AnimationGraph& graph,
                    const Assets<AnimationClip>& clips, float dt) {
  for (auto& [node, anim] : player.active) {
    if (anim.paused || node >= graph.nodes.size() || !graph.nodes[node].clip) continue;
    const AnimationClip* clip = clips.get(*graph.nodes[node].clip);
    if (clip == nullptr) continue;
    anim.elapsed += dt * anim.speed;
    const float d = clip->duration;
    if (anim.repeat == RepeatMode::Forever && d > 0.0f) {
      anim.elapsed = std::fmod(anim.elapsed, d);
      // fmod keeps the sign of its first argument, so backward play needs this: -0.25 in a clip of
      // 2 seconds becomes 1.75.
      if (anim.elapsed < 0.0f) anim.elapsed += d;
    } else {
      anim.elapsed = std::clamp(anim.elapsed, 0.0f, d);
    }
  }
}

}  // namespace eng
