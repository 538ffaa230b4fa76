// The champion skeleton, poses over it and the sampling of poses into clips.
#pragma once

#include <array>
#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glb.hpp"

namespace quillmere::assetgen {

enum class Bone : int {
  Hips,
  Spine,
  Spine01,
  Spine02,
  Neck,
  Head,
  LeftShoulder,
  LeftArm,
  LeftForeArm,
  LeftHand,
  RightShoulder,
  RightArm,
  RightForeArm,
  RightHand,
  LeftUpLeg,
  LeftLeg,
  LeftFoot,
  LeftToeBase,
  RightUpLeg,
  RightLeg,
  RightFoot,
  RightToeBase,
};

inline constexpr std::size_t BONE_COUNT = 22;

struct BoneDef {
  std::string_view name;
  int parent;      // bone index, -1 for the hips (child of the rig root)
  glm::vec3 rest;  // joint position in the model at rest (feet at the origin, facing +Z)
};

// Right is model -X. Rest rotations are identity, so rest offsets are differences.
inline constexpr std::array<BoneDef, BONE_COUNT> BONES{{
    {"Hips", -1, {0.0F, 0.98F, 0.0F}},
    {"Spine", 0, {0.0F, 1.08F, 0.0F}},
    {"Spine01", 1, {0.0F, 1.22F, 0.0F}},
    {"Spine02", 2, {0.0F, 1.36F, 0.0F}},
    {"Neck", 3, {0.0F, 1.55F, 0.0F}},
    {"Head", 4, {0.0F, 1.63F, 0.0F}},
    {"LeftShoulder", 3, {0.05F, 1.49F, 0.0F}},
    {"LeftArm", 6, {0.19F, 1.51F, 0.0F}},
    {"LeftForeArm", 7, {0.49F, 1.51F, 0.0F}},
    {"LeftHand", 8, {0.76F, 1.51F, 0.0F}},
    {"RightShoulder", 3, {-0.05F, 1.49F, 0.0F}},
    {"RightArm", 10, {-0.19F, 1.51F, 0.0F}},
    {"RightForeArm", 11, {-0.49F, 1.51F, 0.0F}},
    {"RightHand", 12, {-0.76F, 1.51F, 0.0F}},
    {"LeftUpLeg", 0, {0.1F, 0.93F, 0.0F}},
    {"LeftLeg", 14, {0.1F, 0.5F, 0.0F}},
    {"LeftFoot", 15, {0.1F, 0.08F, 0.0F}},
    {"LeftToeBase", 16, {0.1F, 0.03F, 0.13F}},
    {"RightUpLeg", 0, {-0.1F, 0.93F, 0.0F}},
    {"RightLeg", 18, {-0.1F, 0.5F, 0.0F}},
    {"RightFoot", 19, {-0.1F, 0.08F, 0.0F}},
    {"RightToeBase", 20, {-0.1F, 0.03F, 0.13F}},
}};

inline constexpr std::string_view RIG_ROOT = "Champion";

constexpr int bone_index(Bone b) { return static_cast<int>(b); }

// Local bone rotations, the hips' displacement from rest, and optional hand
// targets (model space) that the arms reach with a two-bone solve.
struct Pose {
  std::array<glm::quat, BONE_COUNT> rotation;
  glm::vec3 hips_offset{0.0F};
  std::array<std::optional<glm::vec3>, 2> hand_target;  // left, right
  std::array<glm::vec3, 2> elbow_pole{glm::vec3(0.4F, -1.0F, -0.2F),
                                      glm::vec3(-0.4F, -1.0F, -0.2F)};

  Pose() { rotation.fill(glm::quat(1.0F, 0.0F, 0.0F, 0.0F)); }
  glm::quat& operator[](Bone b) { return rotation[static_cast<std::size_t>(b)]; }
};

using PoseFunction = Pose (*)(float phase);

struct ClipDef {
  std::string_view name;
  float duration;  // seconds
  bool looped;     // looped clips end on their first key
  PoseFunction pose;
};

// A rotation of `x` about X after `y` about Y after `z` about Z (radians).
glm::quat euler(float x, float y, float z);

struct BoneTransform {
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  glm::vec3 position{0.0F};
};

// Model-space transform of every bone for a pose whose arm rotations are final.
std::array<BoneTransform, BONE_COUNT> pose_globals(const Pose& pose);

// Replaces the arm rotations of each side with a hand target by the two-bone solution.
void reach_hand_targets(Pose& pose);

// Keys every bone's rotation and the hips' translation at 30 keys per second.
// Bone b is node first_bone_node + b.
Clip sample_clip(const ClipDef& def, int first_bone_node);

// The clips of the champion file (10, in their required order) and the motion files.
std::span<const ClipDef> champion_clips();
std::span<const ClipDef> motion_clips();

}  // namespace quillmere::assetgen
