// The ambient systems in the smallest world: rings and embers follow the elapsed time, puffs
// their own timers and the main camera's rotation (the identity without a camera), and a long
// stall leaves every puff inside its cycle.
#include "map/ambient_animation_systems.hpp"

#include <gtest/gtest.h>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/ecs/world.hpp"

namespace quillmere::map {
namespace {

// Runs the two ambient systems inside a minimal app and compares what they write with the plain
// pose functions. The fixture registers both systems in Update; spawn() gives a piece the
// Transform they write to, step() runs one frame of a chosen length, and transform() reads the
// result back. Pieces have to exist before the step that should move them, and time adds up over
// the steps of one test.
class AmbientSystems : public ::testing::Test {
 protected:
  AmbientSystems() {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.add_systems(eng::Update,
                     {eng::system<animate_lift_rings>(), eng::system<animate_embers_and_steam>()});
  }
  void step(double seconds) {
    app_.world().insert_resource(eng::TimeUpdateStrategy::manual(seconds));
    // The cap on a frame's length is raised above the longest step here, 7 s, so that the stall
    // reaches the systems whole.
    app_.world().resource_mut<eng::Time>()->max_delta = 10.0;
    app_.update();
  }
  const eng::Transform& transform(eng::Entity e) { return *app_.world().get<eng::Transform>(e); }
  eng::Entity spawn(auto component) {
    const eng::Entity e = app_.world().spawn();
    app_.world().insert(e, component);
    app_.world().insert(e, eng::Transform{});
    return e;
  }
  eng::App app_;
};

TEST_F(AmbientSystems, PiecesTakeTheirPosesAtTheFramesTime) {
  const eng::Entity ring = spawn(LiftRing{{1, 0.15f, 2}, 5.2f, 0.5f});
  const eng::Entity ember = spawn(Ember{{0.5f, 11.2f, 0.5f}, 0.1f, 0.3f});
  const eng::Entity puff = spawn(Steam{{7, 0.1f, -21}, 0.64f});
  step(0.5);
  step(0.5);
  const float t = float(app_.world().resource<eng::Time>()->elapsed_secs());
  ASSERT_FLOAT_EQ(t, 1.0f);
  const AmbientPose ring_pose = lift_ring_pose(LiftRing{{1, 0.15f, 2}, 5.2f, 0.5f}, t);
  EXPECT_EQ(transform(ring).translation, ring_pose.translation);
  EXPECT_EQ(transform(ring).scale, glm::vec3(ring_pose.scale));
  EXPECT_EQ(transform(ember).translation,
            ember_pose(Ember{{0.5f, 11.2f, 0.5f}, 0.1f, 0.3f}, t).translation);
  // Two frames of 0.5 s on top of the puff's own start of 0.64 stay below the 3.2 s cycle, so
  // nothing wraps.
  EXPECT_FLOAT_EQ(app_.world().get<Steam>(puff)->timer, 1.64f);
  // No camera: the puff faces +z.
  EXPECT_EQ(transform(puff).rotation, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(transform(puff).translation, steam_pose(Steam{{7, 0.1f, -21}, 1.64f}).translation);
}

TEST_F(AmbientSystems, PuffsTurnToTheMainCameraAndStayInTheirCycleAfterAStall) {
  const eng::Entity puff = spawn(Steam{{-34, 0.1f, 10}, 3.0f});
  // The camera looks down at an angle, so a puff left at the identity rotation would fail the
  // comparison below.
  eng::Transform eye = eng::Transform::from_xyz(0, 30, 40);
  eye.look_at({0, 0, 0});
  const eng::Entity camera = app_.world().spawn();
  app_.world().insert(camera, eye);
  app_.world().insert(camera, render::MainCamera{});
  step(7.0);
  EXPECT_EQ(transform(puff).rotation, eye.rotation);
  const float timer = app_.world().get<Steam>(puff)->timer;
  // 3 + 7 = 10 s holds three whole cycles of 3.2 s and leaves 0.4 s.
  EXPECT_NEAR(timer, std::fmod(10.0f, 3.2f), 1e-5f);
  EXPECT_GT(transform(puff).scale.x, 0.0f);
}

}  // namespace
}  // namespace quillmere::map
