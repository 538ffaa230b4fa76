// Global transforms follow their parents, and only changed subtrees move.
#include "eng/transform/propagate.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "eng/app/app.hpp"
#include "eng/transform/transform.hpp"

namespace {

// The comparison allows 1e-5 per component because a 90 degree turn built from a quaternion leaves
// small rounding residue where the exact result is 0.
void expect_near(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// A three-level chain with a turned root. The constructor only spawns and links; global()
// dereferences its lookup unchecked, so a test must run app.update() before it reads a position.
struct Scene {
  eng::App app;
  eng::Entity root, child, grandchild;
  Scene() {
    app.add_plugin(eng::TransformPlugin{});
    eng::World& w = app.world();
    eng::Transform turned = eng::Transform::from_xyz(10, 0, 0);
    // The turn makes rotation part of the check: the child's offset (0, 0, -2) must become (-2, 0,
    // 0) before the root's 10 is added, giving x = 8. Adding translations alone would give (10, 0,
    // -2).
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    root = w.spawn(turned);
    child = w.spawn(eng::Transform::from_xyz(0, 0, -2));
    grandchild = w.spawn(eng::Transform::from_xyz(0, 1, 0));
    w.add_child(root, child);
    w.add_child(child, grandchild);
  }
  glm::vec3 global(eng::Entity e) {
    return app.world().get<eng::GlobalTransform>(e)->translation();
  }
};

TEST(TransformPropagation, ChildrenComposeWithTheirParents) {
  Scene s;
  s.app.update();
  // Turning 90 degrees about +y sends local -z to world -x.
  expect_near(s.global(s.root), {10, 0, 0});
  expect_near(s.global(s.child), {8, 0, 0});
  // The grandchild's offset lies along the turn axis, so it passes through unrotated and just adds
  // 1 to y.
  expect_near(s.global(s.grandchild), {8, 1, 0});
}

TEST(TransformPropagation, MovingAParentMovesTheSubtreeAndOnlyItIsMarked) {
  Scene s;
  const eng::Entity loner = s.app.world().spawn(eng::Transform::from_xyz(0, 5, 0));
  s.app.update();
  // The slot is looked up again on every call, so the helper does not depend on an entity keeping
  // its slot between updates.
  const auto changed_tick = [&](eng::Entity e) {
    auto* st = s.app.world().storage<eng::GlobalTransform>();
    return st->changed_at(st->slot_of(e));
  };
  const eng::Tick loner_before = changed_tick(loner);
  // Only the translation is replaced. The root keeps its turn, so the grandchild lands at (-2, 1,
  // 0) and not at (0, 1, -2).
  s.app.world().get_mut<eng::Transform>(s.root)->translation = {0, 0, 0};
  s.app.update();
  expect_near(s.global(s.grandchild), {-2, 1, 0});
  EXPECT_EQ(changed_tick(loner), loner_before);
}

TEST(TransformPropagation, ReparentedChildFollowsItsNewParent) {
  Scene s;
  const eng::Entity other = s.app.world().spawn(eng::Transform::from_xyz(0, 100, 0));
  s.app.update();
  // No Transform is written between the two updates. The hierarchy change alone has to move the
  // grandchild from (8, 1, 0) to (0, 100, 0) + (0, 1, 0).
  s.app.world().add_child(other, s.grandchild);
  s.app.update();
  expect_near(s.global(s.grandchild), {0, 101, 0});
}

TEST(TransformMath, LookAtFacesTheTarget) {
  eng::Transform t = eng::Transform::from_xyz(0, 0, 0);
  t.look_at({5, 0, 0});
  expect_near(t.forward(), {1, 0, 0});
  expect_near(t.up(), {0, 1, 0});
}

TEST(TransformMath, DegenerateLookAtKeepsAFiniteRotation) {
  struct Case {
    const char* name;
    glm::quat start;
    glm::vec3 target;
    glm::vec3 forward;
    glm::vec3 up;
  };
  const glm::quat level{1, 0, 0, 0};
  // Tipping -z by 80 degrees about +x gives a forward of about (0, -0.98, -0.17) and an up of
  // about (0, 0.17, -0.98). That up already leans to -z, which is why the last case expects an up
  // of (0, 0, -1).
  const glm::quat down_north = glm::angleAxis(glm::radians(-80.0f), glm::vec3(1, 0, 0));
  const Case cases[] = {
      // The target at the eye: nothing to face, the rotation stays.
      {"target at the eye",
       down_north,
       {0, 0, 0},
       down_north * glm::vec3(0, 0, -1),
       down_north * glm::vec3(0, 1, 0)},
      // Straight down from a level view: the old forward becomes the up, as a pitch would.
      {"straight down", level, {0, -10, 0}, {0, -1, 0}, {0, 0, -1}},
      {"straight up", level, {0, 10, 0}, {0, 1, 0}, {0, 0, -1}},
      // Nearly down already: the old up keeps the view's heading.
      {"down from a steep view", down_north, {0, -10, 0}, {0, -1, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Transform t = eng::Transform::from_rotation(c.start);
    t.look_at(c.target);
    // These checks also catch a rotation that is not finite, since a NaN component fails
    // EXPECT_NEAR whatever the tolerance.
    expect_near(t.forward(), c.forward);
    expect_near(t.up(), c.up);
  }
}

}  // namespace
