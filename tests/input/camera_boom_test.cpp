// The boom's length where boxes stand behind the champion: pulled in to keep its clearance,
// never shorter than its least length, untouched by what lies past its end.
#include "input/camera_boom.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>

namespace quillmere::input {
namespace {

constexpr float FULL_BOOM = 4.4139f;
// At yaw and pitch 0 the boom leans back along +z; its length per metre of z.
constexpr float BOOM_PER_Z = FULL_BOOM / 4.4f;
constexpr glm::vec3 PIVOT{0.75f, 1.656f, 0.0f};

arena::ArenaBox block(glm::ivec3 min_cm, glm::ivec3 max_cm) {
  return {min_cm, max_cm, glm::vec3{0.5f}, arena::BoxKind::Block, true, true};
}

TEST(CameraBoomPose, BoomLengthBeforeBoxes) {
  struct Case {
    std::string name;
    arena::ArenaBox box;
    float length;
  };
  const Case cases[] = {
      {"wall 2 m behind", block({-500, 0, 200}, {500, 400, 300}), 2.0f * BOOM_PER_Z - 0.25f},
      // The clearance would leave 5 cm: the boom keeps its least length.
      {"wall 0.3 m behind", block({-500, 0, 30}, {500, 400, 130}), 0.2f},
      {"pivot inside a box", block({-500, 0, -100}, {500, 400, 100}), 0.2f},
      {"box past the boom's end", block({-500, 0, 500}, {500, 400, 600}), FULL_BOOM},
  };
  for (const Case& c : cases) {
    arena::Arena arena;
    arena.boxes.push_back(c.box);
    const CameraPose pose = camera_boom_pose(arena, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    EXPECT_NEAR(glm::distance(pose.eye, PIVOT), c.length, 1e-3f) << c.name;
  }
}

}  // namespace
}  // namespace quillmere::input
