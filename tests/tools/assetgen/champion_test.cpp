// Reads the champion and motion files back: skeleton names and links, skin, clip order and shape.
#include "assetgen/champion.hpp"

#include <gtest/gtest.h>

#include <set>

#include "shared/champion_files.hpp"
#include "tools/assetgen/gltf_read.hpp"

namespace {

using assetgen_test::animated_pose;
using assetgen_test::globals;
using assetgen_test::load_glb;
using assetgen_test::read_accessor;

// A looped clip closes: its last key repeats its first exactly.
bool first_key_equals_last(const tinygltf::Model& m, const tinygltf::AnimationSampler& s,
                           const std::string& path) {
  // Rotations are quaternions with four components; the other paths are read as three. A single
  // key would equal itself, so at least two are required. The comparison is exact, so a last
  // quaternion with all its signs flipped fails although it means the same rotation.
  if (path == "rotation") {
    const auto v = read_accessor<glm::vec4>(m, s.output);
    return v.size() >= 2 && v.front() == v.back();
  }
  const auto v = read_accessor<glm::vec3>(m, s.output);
  return v.size() >= 2 && v.front() == v.back();
}

class ChampionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = load_glb(quillmere::assetgen::build_champion());
    // A fatal failure in SetUp keeps the test body from running, so no test reads an empty model.
    // Loader warnings fail the test too, but let it go on.
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->warnings, "");
    model = std::move(loaded->model);
    names = assetgen_test::nodes_by_name(model);
    parent = assetgen_test::parents(model);
  }

  // Gives -1 for an unknown name. Cast to an unsigned index that becomes a huge number, which the
  // at() calls in the helpers below turn into an exception.
  int node(const std::string& name) const { return names.count(name) != 0 ? names.at(name) : -1; }

  glm::vec3 position(const std::vector<glm::mat4>& g, const std::string& name) const {
    // The fourth column of a global matrix is the node's translation, here its place in the
    // model's space.
    return glm::vec3(g.at(static_cast<std::size_t>(node(name)))[3]);
  }

  // Starts at the parent, so a node does not descend from itself, and stops at a root, whose
  // parent is -1.
  bool descends_from(int n, int ancestor) const {
    for (int p = parent.at(static_cast<std::size_t>(n)); p >= 0;
         p = parent.at(static_cast<std::size_t>(p))) {
      if (p == ancestor) {
        return true;
      }
    }
    return false;
  }

  // The clip lasts as long as its longest sampler. The end is read from the maximum stored with
  // the key times, which glTF requires for animation input, so the keys themselves need not be
  // read.
  float clip_duration(std::size_t clip) const {
    float end = 0.0F;
    for (const auto& s : model.animations.at(clip).samplers) {
      end =
          std::max(end, static_cast<float>(
                            model.accessors.at(static_cast<std::size_t>(s.input)).maxValues.at(0)));
    }
    return end;
  }

  // Body vertices posed by clip `clip` at time t.
  std::vector<glm::vec3> skinned_points(std::size_t clip, float t) const {
    // The pose is worked out for the whole node tree first, because a joint's global matrix
    // depends on all its ancestors.
    const auto g = globals(model, animated_pose(model, clip, t));
    const auto& skin = model.skins.at(0);
    const auto inverse_binds = read_accessor<glm::mat4>(model, skin.inverseBindMatrices);
    const auto& body = model.nodes.at(static_cast<std::size_t>(node("Body")));
    const auto& prim = model.meshes.at(static_cast<std::size_t>(body.mesh)).primitives.at(0);
    const auto points = read_accessor<glm::vec3>(model, prim.attributes.at("POSITION"));
    const auto joints = read_accessor<glm::u16vec4>(model, prim.attributes.at("JOINTS_0"));
    std::vector<glm::vec3> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Each vertex follows its first joint alone, at full weight. The number is a place in the
      // skin's joint list, not a node index, so it picks the inverse bind matrix directly but
      // reaches the node through skin.joints. The inverse bind matrix takes the point into the
      // joint's space and the global matrix carries it into the pose. The Body node's own
      // transform is left out, as glTF skinning ignores it.
      const std::size_t j = joints[i].x;
      out.emplace_back(g[static_cast<std::size_t>(skin.joints[j])] * inverse_binds[j] *
                       glm::vec4(points[i], 1.0F));
    }
    return out;
  }

  tinygltf::Model model;
  std::map<std::string, int> names;
  std::vector<int> parent;
};

TEST_F(ChampionFile, HasSceneZeroAndUniqueRequiredBoneNames) {
  ASSERT_FALSE(model.scenes.empty());
  EXPECT_EQ(model.defaultScene, 0);
  // A multiset keeps repeats, so a bone name used twice counts as 2 here, while a map keyed by
  // name holds one entry for it.
  std::multiset<std::string> all;
  for (const auto& n : model.nodes) {
    all.insert(n.name);
  }
  for (const char* name : {"Spine01", "LeftArm", "LeftForeArm", "LeftHand", "RightHand"}) {
    EXPECT_EQ(all.count(name), 1U) << name;
  }
}

TEST_F(ChampionFile, ArmChainsHangOffTheSpineWithRealBoneLengths) {
  EXPECT_EQ(parent[static_cast<std::size_t>(node("LeftForeArm"))], node("LeftArm"));
  EXPECT_EQ(parent[static_cast<std::size_t>(node("LeftHand"))], node("LeftForeArm"));
  EXPECT_GE(parent[static_cast<std::size_t>(node("Spine01"))], 0);
  for (const char* name : {"LeftArm", "LeftForeArm", "LeftHand", "RightHand"}) {
    EXPECT_TRUE(descends_from(node(name), node("Spine01"))) << name;
  }
  // A bone's length is its joint's offset from the parent; an offset of zero would put two joints
  // in one spot and leave the bone without a direction.
  for (const char* name : {"LeftForeArm", "LeftHand"}) {
    const auto& t = model.nodes[static_cast<std::size_t>(node(name))].translation;
    ASSERT_EQ(t.size(), 3U);
    EXPECT_GT(glm::length(glm::vec3(t[0], t[1], t[2])), 0.0001F) << name;
  }
}

TEST_F(ChampionFile, OneSkinWithinTheJointLimitAndWeightsSummingToOne) {
  ASSERT_EQ(model.skins.size(), 1U);
  const auto& skin = model.skins[0];
  EXPECT_LE(skin.joints.size(), 64U);
  // Inverse bind matrices pair with joints by position, so the two lists must be equally long.
  EXPECT_EQ(read_accessor<glm::mat4>(model, skin.inverseBindMatrices).size(), skin.joints.size());
  int skinned_nodes = 0;
  for (const auto& n : model.nodes) {
    // A node without a mesh has the index -1; bones are passed over this way.
    if (n.mesh < 0) {
      continue;
    }
    EXPECT_EQ(n.skin, 0);
    ++skinned_nodes;
    for (const auto& prim : model.meshes[static_cast<std::size_t>(n.mesh)].primitives) {
      ASSERT_EQ(prim.attributes.count("TEXCOORD_0"), 1U);
      const auto joints = read_accessor<glm::u16vec4>(model, prim.attributes.at("JOINTS_0"));
      const auto weights = read_accessor<glm::vec4>(model, prim.attributes.at("WEIGHTS_0"));
      ASSERT_EQ(joints.size(), weights.size());
      for (std::size_t i = 0; i < joints.size(); ++i) {
        EXPECT_NEAR(weights[i].x + weights[i].y + weights[i].z + weights[i].w, 1.0F, 1e-5F);
        // skinned_points looks up the skin's joints with this number, so it has to lie inside the
        // list.
        EXPECT_LT(joints[i].x, skin.joints.size());
      }
      for (const glm::vec2 uv : read_accessor<glm::vec2>(model, prim.attributes.at("TEXCOORD_0"))) {
        EXPECT_TRUE(uv.x >= 0.0F && uv.x <= 1.0F && uv.y >= 0.0F && uv.y <= 1.0F);
      }
      const auto& factor = model.materials.at(static_cast<std::size_t>(prim.material))
                               .pbrMetallicRoughness.baseColorFactor;
      // glTF multiplies the texture by this factor, so white leaves the texture's colours as they
      // are. The extra parentheses keep the macro from splitting the braced list at its commas.
      EXPECT_EQ(factor, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
    }
  }
  EXPECT_EQ(skinned_nodes, 1);
}

TEST_F(ChampionFile, StandsAboutOnePointEightTallInsideTheEffectOrbWhileIdleOrAiming) {
  const auto& body = model.nodes.at(static_cast<std::size_t>(node("Body")));
  const auto& prim = model.meshes.at(static_cast<std::size_t>(body.mesh)).primitives.at(0);
  const auto box =
      assetgen_test::bounds(read_accessor<glm::vec3>(model, prim.attributes.at("POSITION")));
  // These bounds come from the stored points, before any clip poses them.
  EXPECT_NEAR(box.min.y, 0.0F, 0.03F);
  EXPECT_NEAR(box.max.y, 1.8F, 0.08F);
  for (const std::size_t clip : {1U, 2U, 3U}) {
    for (const glm::vec3 p : skinned_points(clip, 0.3F)) {
      // Scales the ellipsoid around (0, 0.95, 0), with half-axes 0.95, 1.25 and 0.95, to a unit
      // sphere, so a point is inside when its squared length is at most 1. A point at (0, 1.8, 0)
      // gives 0.85 / 1.25 = 0.68, squared about 0.46. At floor height the y part is already 0.76
      // squared, about 0.58, which leaves roughly 0.62 of reach sideways.
      const glm::vec3 q = (p - glm::vec3(0.0F, 0.95F, 0.0F)) / glm::vec3(0.95F, 1.25F, 0.95F);
      ASSERT_LE(glm::dot(q, q), 1.0F) << "clip " << clip << ": " << p.x << " " << p.y << " " << p.z;
    }
  }
}

TEST_F(ChampionFile, TenClipsKeyingEveryBoneWithLoopsClosed) {
  ASSERT_GE(model.animations.size(), 10U);
  const std::size_t bones = model.skins.at(0).joints.size();
  for (std::size_t c = 0; c < model.animations.size(); ++c) {
    const auto& anim = model.animations[c];
    // Holds nodes, not channels, so two rotation channels on one bone cannot make up for a bone
    // that has none.
    std::set<int> rotated;
    bool hips_moved = false;
    for (const auto& ch : anim.channels) {
      if (ch.target_path == "rotation") {
        rotated.insert(ch.target_node);
      }
      // Noted before the skip below, so the knock-out must still rotate every bone and move the
      // hips; it is excused only from closing its loop.
      hips_moved |= ch.target_path == "translation" && ch.target_node == node("Hips");
      if (c == 6) {
        continue;  // the knock-out plays once
      }
      const auto& s = anim.samplers.at(static_cast<std::size_t>(ch.sampler));
      EXPECT_TRUE(first_key_equals_last(model, s, ch.target_path))
          << "clip " << c << " node " << ch.target_node;
    }
    EXPECT_EQ(rotated.size(), bones) << "clip " << c;
    EXPECT_TRUE(hips_moved) << "clip " << c;
  }
}

TEST_F(ChampionFile, KnockOutEndsStillAndDownWithinOnePointFiveSeconds) {
  const float end = clip_duration(6);
  EXPECT_LE(end, 1.5F);
  const auto last = globals(model, animated_pose(model, 6, end));
  // Comparing the end with a moment 0.15 s earlier shows that the body has come to rest, not
  // merely that the clip stops there.
  const auto before = globals(model, animated_pose(model, 6, end - 0.15F));
  for (const char* name : {"Hips", "Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot"}) {
    EXPECT_LT(glm::length(position(last, name) - position(before, name)), 1e-4F) << name;
  }
  EXPECT_LT(position(last, "Head").y, 0.5F);
  EXPECT_LT(position(last, "Hips").y, 0.4F);
}

TEST_F(ChampionFile, AimingClipsHoldTheGripRightOfTheChestWithTheLeftHandAlongTheWeapon) {
  for (const std::size_t clip : {2U, 3U}) {
    // Three moments are sampled, so a clip that starts in the hold and drifts out of it fails.
    for (const float t : {0.0F, 0.2F, 0.4F}) {
      const auto g = globals(model, animated_pose(model, clip, t));
      const glm::vec3 right = position(g, "RightHand");
      const glm::vec3 left = position(g, "LeftHand");
      EXPECT_GT(right.y, 1.15F);
      EXPECT_LT(right.y, 1.32F);
      EXPECT_LT(right.x, -0.15F);  // the model's right side is -X
      EXPECT_GT(right.x, -0.4F);
      // Bounds the distance between the hands: not on top of each other, and not further apart
      // than 0.43.
      const float span = glm::length(left - right);
      EXPECT_GT(span, 0.06F);
      EXPECT_LT(span, 0.43F);
      EXPECT_GT(left.z, right.z);  // the weapon points to the model's front
    }
  }
}

TEST(MotionFiles, OneClipEachTargetingChampionBonesByNameAndParent) {
  auto champion = load_glb(quillmere::assetgen::build_champion());
  ASSERT_TRUE(champion.has_value());
  const auto names = assetgen_test::nodes_by_name(champion->model);
  const auto champion_parent = assetgen_test::parents(champion->model);
  // Motions are built by their place in MOTION_CLIPS, so the index names the clip in a failure
  // message.
  for (std::size_t i = 0; i < quillmere::models::MOTION_CLIPS.size(); ++i) {
    auto motion = load_glb(quillmere::assetgen::build_motion(i));
    ASSERT_TRUE(motion.has_value());
    const auto& m = motion->model;
    ASSERT_EQ(m.animations.size(), 1U) << quillmere::models::MOTION_CLIPS[i];
    const auto motion_parent = assetgen_test::parents(m);
    for (const auto& ch : m.animations[0].channels) {
      const auto n = static_cast<std::size_t>(ch.target_node);
      const std::string& name = m.nodes.at(n).name;
      // Fatal, because the walk below looks this name up in the champion and would throw without
      // it.
      ASSERT_EQ(names.count(name), 1U) << name;
      // The whole path up to the animation root matches, name by name.
      int a = static_cast<int>(n);
      int b = names.at(name);
      // Climbs both trees in step and stops when either runs out. Both must then be at -1: a chain
      // of three nodes against one of four ends with a at -1 and b still on a node, which fails
      // even though every compared name matched.
      while (a >= 0 && b >= 0) {
        EXPECT_EQ(m.nodes[static_cast<std::size_t>(a)].name,
                  champion->model.nodes[static_cast<std::size_t>(b)].name);
        a = motion_parent[static_cast<std::size_t>(a)];
        b = champion_parent[static_cast<std::size_t>(b)];
      }
      EXPECT_EQ(a, -1);
      EXPECT_EQ(b, -1);
      const auto& s = m.animations[0].samplers.at(static_cast<std::size_t>(ch.sampler));
      // No motion is exempt from closing its loop, unlike the champion file's clip 6.
      EXPECT_TRUE(first_key_equals_last(m, s, ch.target_path)) << name;
    }
  }
}

}  // namespace
