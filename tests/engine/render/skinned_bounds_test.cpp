// Culling boxes of skinned meshes: every vertex the skinned shader places lies
// inside the posed box, and joints past the shader's limit or without a matrix
// are read the way the shader reads them.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <random>

#include "eng/render/mesh.hpp"
#include "eng/render/skin.hpp"

namespace {

bool inside(const eng::Aabb& box, glm::vec3 p) {
  const float eps = 1e-3f;
  return glm::all(glm::greaterThanEqual(p, box.min - eps)) &&
         glm::all(glm::lessThanEqual(p, box.max + eps));
}

// The skinned vertex stage: a weighted blend of joint matrices, missing ones identity.
glm::vec3 skin(const eng::Mesh& mesh, std::size_t v, const std::vector<glm::mat4>& joints) {
  glm::mat4 m(0.0f);
  for (int k = 0; k < 4; ++k) {
    const std::size_t j = std::min<std::size_t>(mesh.joints[v][k], eng::MAX_JOINTS - 1);
    m += (j < joints.size() ? joints[j] : glm::mat4(1.0f)) * mesh.weights[v][k];
  }
  return glm::vec3(m * glm::vec4(mesh.positions[v], 1.0f));
}

TEST(SkinnedBounds, EveryPosedVertexLiesInThePosedBox) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-2.0f, 2.0f);
  std::uniform_int_distribution<int> joint(0, 70);  // some past the shader's limit
  for (int trial = 0; trial < 20; ++trial) {
    eng::Mesh mesh;
    for (int v = 0; v < 200; ++v) {
      mesh.positions.push_back({coord(rng), coord(rng), coord(rng)});
      glm::vec4 w{std::abs(coord(rng)), std::abs(coord(rng)), std::abs(coord(rng)), 0.0f};
      if (v % 5 == 0) w = {1.0f, 0.0f, 0.0f, 0.0f};
      mesh.weights.push_back(w / (w.x + w.y + w.z + w.w));
      mesh.joints.emplace_back(joint(rng), joint(rng), joint(rng), joint(rng));
    }
    std::vector<glm::mat4> joints;
    for (int j = 0; j < 50; ++j) {  // fewer than the joints used: the rest stay in place
      glm::mat4 m =
          glm::translate(glm::mat4(1.0f), {coord(rng) * 10, coord(rng) * 10, coord(rng) * 10});
      m = glm::rotate(m, coord(rng), glm::normalize(glm::vec3{coord(rng), coord(rng), 1.0f}));
      joints.push_back(glm::scale(m, glm::vec3(1.0f + std::abs(coord(rng)))));
    }
    const std::optional<eng::Aabb> box =
        eng::skinned_bounds(eng::compute_joint_bounds(mesh), joints);
    ASSERT_TRUE(box);
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
      ASSERT_TRUE(inside(*box, skin(mesh, v, joints))) << "trial " << trial << " vertex " << v;
    }
  }
}

TEST(SkinnedBounds, OnlyWeightedJointsCount) {
  eng::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 1, 1}, {5, 5, 5}};
  mesh.joints = {{0, 3, 0, 0}, {0, 0, 0, 0}, {3, 0, 0, 0}};
  mesh.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};  // joint 3 is named but never weighted
  const std::vector<eng::Aabb> boxes = eng::compute_joint_bounds(mesh);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].min, glm::vec3(0.0f));
  EXPECT_EQ(boxes[0].max, glm::vec3(5.0f));

  const std::vector<glm::mat4> moved{glm::translate(glm::mat4(1.0f), {100, 0, 0})};
  const std::optional<eng::Aabb> box = eng::skinned_bounds(boxes, moved);
  ASSERT_TRUE(box);
  EXPECT_FLOAT_EQ(box->min.x, 100.0f);
  EXPECT_FLOAT_EQ(box->max.x, 105.0f);

  eng::Mesh unskinned;
  unskinned.positions = mesh.positions;
  EXPECT_TRUE(eng::compute_joint_bounds(unskinned).empty());
  EXPECT_FALSE(eng::skinned_bounds({}, moved).has_value());
}

}  // namespace
