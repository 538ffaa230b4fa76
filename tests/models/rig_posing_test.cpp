// The bone maths of the procedural pose (two-bone reach, composed bone poses, turning a bone in
// world space), the weapon hold table, and the spine bend and weapon follow in small worlds.
#include "models/rig_posing.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <string>

#include "eng/ecs/world.hpp"
#include "eng/transform/propagate.hpp"

namespace quillmere::models {
namespace {

// Compares by distance, so the tolerance bounds the whole offset and not each axis, and prints
// both points on failure.
void expect_near(glm::vec3 got, glm::vec3 want, float tolerance, const std::string& what) {
  EXPECT_LT(glm::distance(got, want), tolerance)
      << what << ": got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x
      << ", " << want.y << ", " << want.z << ")";
}

TEST(WeaponPoses, GripsAtDrawnSizePitchAndScalePerModel) {
  struct Row {
    const char* name;
    // The grip values already include the drawn scale: grip_of further down adds drawn_grip to a
    // placement without multiplying by the scale again.
    float grip_y, pitch, scale, grip_x;
    glm::vec2 support;
  };
  // The hold of each model as the game's reference numbers give it.
  const Row rows[] = {
      {"spitfire", -0.0924f, 0.0f, 0.42f, 0.105f, {-0.3f, -0.16f}},
      {"broadside", -0.1116f, -0.95f, 0.62f, 0.4464f, {0.05f, 0.0f}},
      {"longshot", -0.072f, 0.0f, 0.72f, 0.3456f, {0.05f, -0.05f}},
      {"w_smg", -0.075f, 0.0f, 0.3f, 0.06f, {-0.3f, -0.15f}},
      {"w_lmg", -0.1f, 0.0f, 0.4f, 0.12f, {-0.25f, -0.2f}},
      {"w_shotgun", -0.084f, 0.0f, 0.42f, 0.147f, {-0.25f, -0.12f}},
      {"w_launcher", -0.165f, 0.0f, 0.55f, 0.055f, {-0.4f, -0.25f}},
      {"w_bucket", 0.0f, -0.5f, 0.34f, 0.204f, {0.2f, 0.0f}},
      {"w_brush", 0.0f, -0.8f, 0.55f, 0.3025f, {0.05f, 0.0f}},
      {"w_bow", 0.0f, 0.0f, 0.55f, 0.0f, {0.0f, 0.0f}},
      {"w_brella", -0.126f, 0.0f, 0.42f, 0.147f, {-0.05f, -0.2f}},
      {"w_blade", 0.0f, -0.5f, 0.5f, 0.375f, {0.45f, 0.0f}},
      {"w_pistol", -0.081f, 0.0f, 0.18f, 0.054f, {0.0f, -0.3f}},
  };
  // The rows are matched by index, so the sizes must agree before the loop, and the name check
  // inside it catches a table whose order has changed.
  ASSERT_EQ(std::size(rows), WEAPON_MODELS.size());
  for (std::uint8_t m = 0; m < WEAPON_MODELS.size(); ++m) {
    const Row& r = rows[m];
    EXPECT_EQ(WEAPON_MODELS[m].name, r.name);
    EXPECT_NEAR(drawn_grip(m).x, r.grip_x, 1e-6f) << r.name;
    EXPECT_NEAR(drawn_grip(m).y, r.grip_y, 1e-6f) << r.name;
    EXPECT_FLOAT_EQ(WEAPON_POSES[m].pitch_offset, r.pitch) << r.name;
    EXPECT_FLOAT_EQ(WEAPON_POSES[m].scale, r.scale) << r.name;
    EXPECT_EQ(support_grip(m), r.support) << r.name;
  }
}

// The models point their muzzle along -x, so even a level weapon needs a quarter turn to face -z,
// the owner's forward.
TEST(WeaponRotation, TheMuzzleTurnsToTheOwnersForwardThenByAimAndYaw) {
  const glm::vec3 muzzle{-1.0f, 0.0f, 0.0f};
  expect_near(weapon_rotation(0.0f, 0.0f, 0.0f) * muzzle, {0, 0, -1}, 1e-6f, "level");
  // A positive pitch raises the muzzle; a positive yaw turns it toward -x.
  expect_near(weapon_rotation(0.0f, 0.0f, 0.3f) * muzzle, {0, std::sin(0.3f), -std::cos(0.3f)},
              1e-6f, "pitched");
  // A yaw of 0.5 must give about (-0.479, 0, -0.878).
  expect_near(weapon_rotation(0.5f, 0.0f, 0.0f) * muzzle, {-std::sin(0.5f), 0, -std::cos(0.5f)},
              1e-6f, "turned");
}

class TwoBoneReach : public ::testing::Test {
 protected:
  // Upper arm 0.3 m, forearm 0.27 m, bent down at the elbow.
  glm::vec3 s{0.0f, 1.5f, 0.0f};
  glm::vec3 e{0.3f, 1.5f, 0.0f};
  glm::vec3 h{0.5f, 1.32f, 0.0f};
  // The lengths come from the joints: l1 is 0.3 and l2 is sqrt(0.2² + 0.18²), about 0.269. The arm
  // can therefore span from about 0.031 to 0.569, less the margin at either end. Members
  // initialise in declaration order, so s, e and h must stay above these two.
  float l1 = glm::length(e - s);
  float l2 = glm::length(h - e);
};

TEST_F(TwoBoneReach, AReachableTargetKeepsBothBoneLengthsAndTheElbowsSide) {
  // This target is about 0.502 from the shoulder, inside the arm's range, so the hand can meet it
  // exactly.
  const glm::vec3 t{0.35f, 1.2f, 0.2f};
  const glm::vec3 elbow = solve_two_bone_elbow(s, e, h, t);
  EXPECT_NEAR(glm::length(elbow - s), l1, 1e-5f);
  EXPECT_NEAR(glm::length(t - elbow), l2, 1e-5f);
  // The elbow was bent upward of the shoulder-to-target line and stays so.
  const glm::vec3 dir = glm::normalize(t - s);
  // The part of the upper arm at right angles to the reach is the side the elbow was bent to. A
  // positive dot product below means the solved elbow is still on that side.
  const glm::vec3 old_side = (e - s) - glm::dot(e - s, dir) * dir;
  EXPECT_GT(glm::dot(elbow - s, old_side), 0.0f);
}

TEST_F(TwoBoneReach, ATargetBeyondTheArmStopsJustShortOfTheStretchedArm) {
  const glm::vec3 t{3.0f, 1.5f, 0.0f};
  const glm::vec3 elbow = solve_two_bone_elbow(s, e, h, t);
  // The target is 3 away and cannot be met, so the forearm is measured to the point where the
  // clamped reach ends. The margin keeps a slight bend, so the triangle never goes flat.
  const float d = l1 + l2 - BONE_LENGTH_MARGIN;
  const glm::vec3 reached = s + d * glm::normalize(t - s);
  EXPECT_NEAR(glm::length(elbow - s), l1, 1e-4f);
  EXPECT_NEAR(glm::length(reached - elbow), l2, 1e-3f);
}

TEST_F(TwoBoneReach, ATargetTooCloseIsSolvedAtTheShortestReachInItsDirection) {
  // At 0.01 the target is nearer than the 0.031 or so by which the two bones differ, so no
  // triangle with these lengths could end there.
  const glm::vec3 t = s + glm::vec3(0.0f, 0.0f, 0.01f);
  const glm::vec3 elbow = solve_two_bone_elbow(s, e, h, t);
  // The reach is pushed out to the shortest one the bones allow, plus the margin, along the same
  // direction.
  const float d = std::abs(l1 - l2) + BONE_LENGTH_MARGIN;
  const glm::vec3 reached = s + glm::vec3(0.0f, 0.0f, d);
  EXPECT_NEAR(glm::length(elbow - s), l1, 1e-4f);
  EXPECT_NEAR(glm::length(reached - elbow), l2, 1e-3f);
}

TEST_F(TwoBoneReach, AStraightArmBendsToAnySideAcrossTheReach) {
  // Elbow on the shoulder-to-target line: no side to keep, one across it is taken.
  const glm::vec3 straight_e{0.3f, 1.5f, 0.0f};
  const glm::vec3 straight_h{0.57f, 1.5f, 0.0f};
  const glm::vec3 t{0.4f, 1.5f, 0.0f};
  const glm::vec3 elbow = solve_two_bone_elbow(s, straight_e, straight_h, t);
  EXPECT_NEAR(glm::length(elbow - s), 0.3f, 1e-4f);
  EXPECT_NEAR(glm::length(t - elbow), 0.27f, 1e-4f);
  // The cross product is zero while the arm is straight. Here the elbow must leave the line by
  // about 0.20, giving about 0.08, whichever side is picked.
  EXPECT_GT(glm::length(glm::cross(elbow - s, t - s)), 0.01f);
}

TEST(RotateBoneInWorld, TurnsTheBonesWorldRotationByD) {
  const glm::quat parent = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0)));
  const glm::quat local = glm::angleAxis(-0.4f, glm::vec3(0, 0, 1));
  const glm::quat d = glm::angleAxis(0.9f, glm::vec3(0, 1, 0));
  // The function returns a new local rotation, so the parent is multiplied back in to compare in
  // world space. That local has to equal inverse(parent) * d * parent * local.
  const glm::quat turned = parent * rotate_bone_in_world(local, parent, d);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1.
  EXPECT_NEAR(std::abs(glm::dot(turned, d * parent * local)), 1.0f, 1e-5f);
}

// Covers inputs a plain cross product cannot settle: opposite directions have no single turning
// axis, and a zero vector has no direction and is treated as +y. The length of 2 checks that
// inputs need not be normalised.
TEST(RotationBetween, ShortestArcIncludingOppositeAndZeroDirections) {
  const glm::vec3 x{1, 0, 0};
  expect_near(rotation_between(x, {0, 0, -2}) * x, {0, 0, -1}, 1e-6f, "quarter");
  expect_near(rotation_between(x, -x) * x, -x, 1e-6f, "opposite");
  expect_near(rotation_between(glm::vec3(0.0f), x) * glm::vec3(0, 1, 0), x, 1e-6f, "zero is up");
}

class BonePoses : public ::testing::Test {
 protected:
  void SetUp() override {
    root = world.spawn(eng::Transform::from_xyz(5, 0, 0));
    a = world.spawn(
        eng::Transform::from_rotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0))));
    b = world.spawn(eng::Transform::from_xyz(1, 0, 0));
    world.add_child(root, a);
    world.add_child(a, b);
  }
  LocalPoses poses() { return LocalPoses(world, {}); }
  eng::World world;
  eng::Entity root, a, b;
};

TEST_F(BonePoses, ComposedFromTheRootsGlobalDownThroughTheLocals) {
  // This global disagrees with the root's own local offset of 5 on purpose. The 5 must not appear
  // in the result, which shows that the walk stops at the given global and leaves the root's local
  // out.
  const glm::mat4 root_global = glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0));
  const auto m = bone_world_transform(b, root, root_global, poses());
  ASSERT_TRUE(m);
  // b sits 1 m along a's x, which a's quarter turn points to -z.
  expect_near(glm::vec3((*m)[3]), {0, 2, -1}, 1e-6f, "b");
  EXPECT_EQ(bone_world_transform(root, root, root_global, poses()), root_global);
}

TEST_F(BonePoses, NoneWhenTheWalkUpNeverMeetsTheRootOrATransformIsMissing) {
  // Walking up from b passes a and root and then runs out of parents without meeting this entity.
  const eng::Entity stranger = world.spawn(eng::Transform{});
  EXPECT_FALSE(bone_world_transform(b, stranger, glm::mat4(1.0f), poses()));
  // The parent links stay in place, so the walk could still reach the root; the missing pose in
  // the middle must be enough to give no result.
  world.remove<eng::Transform>(a);
  EXPECT_FALSE(bone_world_transform(b, root, glm::mat4(1.0f), poses()));
}

// A spine under a turned parent, with the parent's propagated global.
class SpineBend : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = world.spawn(eng::Transform::from_rotation(parent_turn));
    spine = world.spawn(eng::Transform::from_rotation(animated));
    world.add_child(parent, spine);
    // The bend reads the parent's GlobalTransform to work in world space, so it must be propagated
    // before bend() runs.
    eng::propagate_transforms(world);
    ChampionRig rig;
    rig.spine = spine;
    champion.pitch = 0.5f;
    champion.yaw = 0.3f;
    owner = world.spawn(champion, rig);
  }
  void bend() {
    aim_champion_rigs(eng::Query<const sim::Champion&, const ChampionRig&>(world, {}),
                      eng::Query<const eng::Parent&>(world, {}),
                      eng::Query<const eng::GlobalTransform&>(world, {}),
                      eng::Query<eng::Transform&>(world, {}));
  }
  glm::quat spine_rotation() { return world.get<eng::Transform>(spine)->rotation; }

  glm::quat parent_turn = glm::angleAxis(1.1f, glm::vec3(0, 1, 0));
  glm::quat animated = glm::angleAxis(0.2f, glm::vec3(0, 0, 1));
  sim::Champion champion;
  eng::World world;
  eng::Entity parent, spine, owner;
};

TEST_F(SpineBend, TheChestTurnsAboutTheChampionsRightBySixtyFivePercentOfThePitch) {
  bend();
  // The champion's right is +x at yaw 0; at 0.3 it is about (0.955, 0, -0.296).
  const glm::vec3 right{std::cos(0.3f), 0.0f, -std::sin(0.3f)};
  const glm::quat world_before = parent_turn * animated;
  const glm::quat world_after = parent_turn * spine_rotation();
  // The bend is 0.65 * 0.5 = 0.325 rad. It is multiplied on the left because it turns the spine
  // about a world axis, on top of the animated pose.
  const glm::quat want = glm::angleAxis(0.65f * 0.5f, right) * world_before;
  EXPECT_NEAR(std::abs(glm::dot(world_after, want)), 1.0f, 1e-5f);
}

TEST_F(SpineBend, KnockedOutDivingOrClimbingChampionsKeepTheAnimatedPose) {
  // The unary plus turns each lambda into a plain function pointer, since the list needs a single
  // element type.
  for (auto state : {+[](sim::Champion& c) { c.knocked_out = true; },
                     +[](sim::Champion& c) { c.submerged = true; },
                     +[](sim::Champion& c) { c.climbing = true; }}) {
    // Starts from the unflagged champion each time, so one state at a time is tested.
    sim::Champion c = champion;
    state(c);
    world.insert(owner, c);
    // Restores the animated pose so that a bend from one case cannot carry over into the next.
    world.get_mut<eng::Transform>(spine)->rotation = animated;
    bend();
    EXPECT_EQ(spine_rotation(), animated);
  }
}

// One owner with a hand bone 1.4 m up and 0.3 m to its left, holding a primary and a pistol.
class WeaponFollowWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_global = glm::translate(glm::mat4(1.0f), glm::vec3(2, 0, 3));
    // The owner starts without a Champion or a ChampionRig, which makes it a display figure; a
    // test that wants a playing champion inserts both.
    owner = world.spawn(eng::GlobalTransform{owner_global});
    bone = world.spawn(eng::GlobalTransform{glm::translate(owner_global, hand)},
                       eng::InheritedVisibility{true});
    // Weapon 0 is a primary with model 3 and weapon 1 the offhand pistol. Both start at zero
    // scale, as spawn_weapon_model leaves them.
    for (std::uint8_t offhand : {0, 1}) {
      eng::Transform t;
      t.scale = glm::vec3(0.0f);
      weapons[offhand] =
          world.spawn(WeaponFollow{bone, owner, offhand ? PISTOL_MODEL : std::uint8_t{3}, offhand},
                      t, eng::Visibility::Inherited);
    }
  }
  void follow() {
    follow_weapon_bones(
        eng::Query<const WeaponFollow&, eng::Transform&, eng::Visibility&>(world, {}),
        eng::Query<const eng::GlobalTransform&, eng::Option<const sim::Champion&>,
                   eng::Option<const ChampionRig&>>(world, {}),
        eng::Query<const eng::GlobalTransform&, const eng::InheritedVisibility&>(world, {}));
  }
  const eng::Transform& placed(int i) { return *world.get<eng::Transform>(weapons[i]); }
  eng::Visibility shown(int i) { return *world.get<eng::Visibility>(weapons[i]); }
  // The drawn grip point of weapon i, relative to the owner.
  glm::vec3 grip_of(int i) {
    const eng::Transform& t = placed(i);
    const std::uint8_t model = world.get<WeaponFollow>(weapons[i])->model;
    // Model space is turned and then moved, giving the grip in the owner's space, where it can be
    // compared with hand directly.
    return t.translation + t.rotation * glm::vec3(drawn_grip(model), 0.0f);
  }

  eng::World world;
  glm::mat4 owner_global{1.0f};
  glm::vec3 hand{-0.3f, 1.4f, 0.0f};
  eng::Entity owner, bone;
  eng::Entity weapons[2];
};

TEST_F(WeaponFollowWorld, AFigureHoldsItsPrimaryAtRestPitchAndNeverThePistol) {
  follow();
  // Placement is relative to the owner: the grip must land on (-0.3, 1.4, 0), not on the hand's
  // world position (1.7, 1.4, 3).
  expect_near(grip_of(0), hand, 1e-5f, "grip at the hand");
  EXPECT_FLOAT_EQ(placed(0).scale.x, WEAPON_POSES[3].scale);
  const glm::quat want = weapon_rotation(0.0f, 0.0f, FIGURE_AIM_PITCH);
  EXPECT_NEAR(std::abs(glm::dot(placed(0).rotation, want)), 1.0f, 1e-6f);
  EXPECT_EQ(shown(0), eng::Visibility::Inherited);
  EXPECT_EQ(shown(1), eng::Visibility::Hidden);
  // The hidden pistol is never placed, so it keeps its spawn scale.
  EXPECT_EQ(placed(1).scale, glm::vec3(0.0f));
}

TEST_F(WeaponFollowWorld, ThePistolTimerSwapsWhichWeaponShows) {
  sim::Champion champion;
  champion.yaw = 0.4f;
  champion.pitch = 0.3f;
  ChampionRig rig;
  rig.body_yaw = 0.6f;
  world.insert(owner, champion);
  world.insert(owner, rig);
  follow();
  EXPECT_EQ(shown(0), eng::Visibility::Inherited);
  EXPECT_EQ(shown(1), eng::Visibility::Hidden);
  // At rest the weapon hangs at -0.12 rad, turned with the body against the aim.
  const glm::quat rest = weapon_rotation(0.6f - 0.4f, 0.0f, REST_AIM_PITCH);
  EXPECT_NEAR(std::abs(glm::dot(placed(0).rotation, rest)), 1.0f, 1e-6f);
  // Kept for comparison after the swap.
  const glm::vec3 rest_translation = placed(0).translation;

  // A running secondary timer is what brings out the pistol and puts the primary away.
  champion.secondary_timer = 1.2f;
  world.insert(owner, champion);
  follow();
  EXPECT_EQ(shown(0), eng::Visibility::Hidden);
  // The primary is hidden by its zero scale as well as by its visibility.
  EXPECT_EQ(placed(0).scale, glm::vec3(0.0f));
  // Hidden, the primary keeps its last placement.
  EXPECT_EQ(placed(0).translation, rest_translation);
  EXPECT_EQ(shown(1), eng::Visibility::Inherited);
  expect_near(grip_of(1), hand, 1e-5f, "pistol grip at the hand");

  // Firing aims the weapon with the pitch.
  champion.secondary_timer = 0.0f;
  champion.firing = true;
  world.insert(owner, champion);
  follow();
  // The turn is still 0.6 - 0.4 = 0.2, but the champion's pitch of 0.3 now replaces the rest
  // pitch.
  const glm::quat aimed = weapon_rotation(0.2f, 0.0f, 0.3f);
  EXPECT_NEAR(std::abs(glm::dot(placed(0).rotation, aimed)), 1.0f, 1e-6f);
}

TEST_F(WeaponFollowWorld, AHiddenHandHidesTheWeaponAndAMissingBoneLeavesItAlone) {
  world.insert(bone, eng::InheritedVisibility{false});
  follow();
  EXPECT_EQ(shown(0), eng::Visibility::Hidden);
  world.despawn(bone);
  // Copied by value, because a reference would follow any change the system made and the
  // comparison could not fail.
  eng::Transform before = placed(0);
  // Undoes the hiding from the first half, so that a weapon hidden again for want of its bone
  // would be noticed.
  world.insert(weapons[0], eng::Visibility::Inherited);
  follow();
  EXPECT_EQ(placed(0).translation, before.translation);
  EXPECT_EQ(shown(0), eng::Visibility::Inherited);
}

}  // namespace
}  // namespace quillmere::models
