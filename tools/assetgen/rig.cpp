// Forward kinematics, the arm reach and clip sampling for the champion skeleton.
#include "rig.hpp"

#include <algorithm>
#include <cmath>

namespace quillmere::assetgen {
namespace {

// Turns pose functions into keyed tracks. sample_clip evaluates a clip at even phases, lets
// reach_hand_targets replace arm rotations where a hand has a target, then writes one hips
// translation track and a rotation track per bone. The reach step takes joint positions from
// pose_globals, bends the arm with solve_elbow and converts the resulting directions to
// parent-relative rotations.
constexpr float KEYS_PER_SECOND = 30.0F;

// Both inputs must be unit vectors. Adding 1 to the cosine yields the half-angle quaternion once
// normalised: X to Y gives (1, 0, 0, 1), a quarter turn about Z.
glm::quat shortest_arc(glm::vec3 from, glm::vec3 to) {
  const float d = glm::dot(from, to);
  // Opposite vectors leave no axis in the cross product, so any perpendicular one serves for the
  // half turn. The second try covers `from` lying along X.
  if (d < -0.999999F) {
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
    if (glm::length(axis) < 1e-6F) {
      axis = glm::cross(glm::vec3(0, 1, 0), from);
    }
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const glm::vec3 c = glm::cross(from, to);
  return glm::normalize(glm::quat(1.0F + d, c.x, c.y, c.z));
}

glm::vec3 rest_offset(int bone) {
  const BoneDef& b = BONES[static_cast<std::size_t>(bone)];
  return b.parent < 0 ? b.rest : b.rest - BONES[static_cast<std::size_t>(b.parent)].rest;
}

// Elbow position for shoulder s, target t, bone lengths l1 and l2, bending toward pole.
glm::vec3 solve_elbow(glm::vec3 s, glm::vec3 t, float l1, float l2, glm::vec3 pole) {
  // Keeps the triangle solvable, neither folded flat nor fully stretched: lengths 0.30 and 0.27
  // allow 0.031 to 0.569.
  const float lo = std::abs(l1 - l2) + 0.001F;
  const float hi = l1 + l2 - 0.001F;
  const glm::vec3 to_target = t - s;
  const float distance = std::clamp(glm::length(to_target), lo, hi);
  // The target must differ from the shoulder, and the pole must not be parallel to this direction,
  // or there is nothing to normalise.
  const glm::vec3 dir = glm::normalize(to_target);
  glm::vec3 side = pole - dir * glm::dot(pole, dir);
  side = glm::normalize(side);
  // Law of cosines: lengths 0.30 and 0.27 at distance 0.45 put the elbow 0.244 along the line and
  // 0.175 to the side.
  const float along = (distance * distance + l1 * l1 - l2 * l2) / (2.0F * distance);
  const float up = std::sqrt(std::max(l1 * l1 - along * along, 0.0F));
  return s + dir * along + side * up;
}

}  // namespace

glm::quat euler(float x, float y, float z) {
  return glm::angleAxis(y, glm::vec3(0, 1, 0)) * glm::angleAxis(x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(z, glm::vec3(0, 0, 1));
}

std::array<BoneTransform, BONE_COUNT> pose_globals(const Pose& pose) {
  std::array<BoneTransform, BONE_COUNT> out{};
  // One pass is enough because BONES lists every parent before its children.
  for (std::size_t b = 0; b < BONE_COUNT; ++b) {
    const int parent = BONES[b].parent;
    if (parent < 0) {
      out[b].position = BONES[b].rest + pose.hips_offset;
      out[b].rotation = pose.rotation[b];
    } else {
      const BoneTransform& p = out[static_cast<std::size_t>(parent)];
      out[b].position = p.position + p.rotation * rest_offset(static_cast<int>(b));
      out[b].rotation = p.rotation * pose.rotation[b];
    }
  }
  return out;
}

void reach_hand_targets(Pose& pose) {
  const std::array<std::array<Bone, 3>, 2> chains{{
      {Bone::LeftArm, Bone::LeftForeArm, Bone::LeftHand},
      {Bone::RightArm, Bone::RightForeArm, Bone::RightHand},
  }};
  for (std::size_t side = 0; side < 2; ++side) {
    if (!pose.hand_target[side]) {
      continue;
    }
    const int arm = bone_index(chains[side][0]);
    const int fore = bone_index(chains[side][1]);
    const glm::vec3 upper_rest = rest_offset(fore);
    const glm::vec3 lower_rest = rest_offset(bone_index(chains[side][2]));
    // Computed before this arm is changed. The arm joint's position depends only on its ancestors,
    // so its old rotation doesn't matter.
    const auto globals = pose_globals(pose);
    const BoneTransform& shoulder =
        globals[static_cast<std::size_t>(BONES[static_cast<std::size_t>(arm)].parent)];
    const glm::vec3 s = globals[static_cast<std::size_t>(arm)].position;
    const glm::vec3 t = *pose.hand_target[side];
    const glm::vec3 e =
        solve_elbow(s, t, glm::length(upper_rest), glm::length(lower_rest), pose.elbow_pole[side]);
    const glm::quat upper_world = shortest_arc(glm::normalize(upper_rest), glm::normalize(e - s));
    // The hand lands where the clamped solve allows: at most just short of the stretched arm.
    const glm::quat lower_world = shortest_arc(glm::normalize(lower_rest), glm::normalize(t - e));
    // Rest rotations are identity, so the arcs are model-space rotations; the inverse of the
    // parent's rotation makes them local. The forearm must use the new upper arm rotation.
    pose.rotation[static_cast<std::size_t>(arm)] =
        glm::normalize(glm::inverse(shoulder.rotation) * upper_world);
    pose.rotation[static_cast<std::size_t>(fore)] =
        glm::normalize(glm::inverse(upper_world) * lower_world);
  }
}

Clip sample_clip(const ClipDef& def, int first_bone_node) {
  // Half a second gives 15 segments and 16 keys; even the shortest clip gets two keys.
  const int segments = std::max(1, static_cast<int>(std::lround(def.duration * KEYS_PER_SECOND)));
  Clip clip;
  clip.name = std::string(def.name);
  std::vector<Pose> poses;
  std::vector<float> times;
  for (int i = 0; i <= segments; ++i) {
    const float phase = static_cast<float>(i) / static_cast<float>(segments);
    times.push_back(phase * def.duration);
    if (def.looped && i == segments) {
      poses.push_back(poses.front());  // closes the loop exactly
      continue;
    }
    Pose pose = def.pose(phase);
    reach_hand_targets(pose);
    poses.push_back(pose);
  }
  Track hips{first_bone_node, TrackPath::Translation, times, {}};
  for (const Pose& p : poses) {
    hips.values.emplace_back(BONES[0].rest + p.hips_offset, 0.0F);
  }
  clip.tracks.push_back(std::move(hips));
  for (std::size_t b = 0; b < BONE_COUNT; ++b) {
    Track track{first_bone_node + static_cast<int>(b), TrackPath::Rotation, times, {}};
    glm::quat previous(1.0F, 0.0F, 0.0F, 0.0F);
    for (std::size_t i = 0; i < poses.size(); ++i) {
      glm::quat q = glm::normalize(poses[i].rotation[b]);
      // Keep neighbouring keys in one hemisphere so interpolation takes the short way.
      if (glm::dot(q, previous) < 0.0F && !(def.looped && i + 1 == poses.size())) {
        // q and -q are the same rotation. The first key is compared with identity.
        q = -q;
      }
      if (def.looped && i + 1 == poses.size()) {
        // Track values are stored x, y, z, w, while this constructor takes w first.
        q = glm::quat(track.values.front().w, track.values.front().x, track.values.front().y,
                      track.values.front().z);
      }
      previous = q;
      track.values.emplace_back(q.x, q.y, q.z, q.w);
    }
    clip.tracks.push_back(std::move(track));
  }
  return clip;
}

}  // namespace quillmere::assetgen
