// Hitscan shots against walls and champions, their floor trails, and the beam's shape and fade.
#include "weapons/beam.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "support/combat_fixture.hpp"

namespace quillmere::testing {
namespace {

// A shot from 1 m above the origin towards -z, so a hit's distance from the muzzle is simply its
// negated z. The shooter is slot 0 of team 0, which makes team 1 the enemy.
weapons::HitscanShot shot_along_z(float reach) {
  weapons::HitscanShot shot;
  shot.slot = 0;
  shot.team = 0;
  shot.muzzle = {0.0f, 1.0f, 0.0f};
  shot.direction = {0.0f, 0.0f, -1.0f};
  shot.damage = 80.0f;
  shot.reach = reach;
  shot.end_paint_radius = 1.0f;
  shot.trail_paint_radius = 0.6f;
  return shot;
}

TEST(Hitscan, AWallEndsTheShotAndHidesTheChampionBehindIt) {
  CombatFixture f;
  // The wall's near face is at z = -5.0, two metres in front of the enemy's feet.
  f.boxes.push_back({{-2.0f, 0.0f, -5.2f}, {2.0f, 3.0f, -5.0f}});
  f.hit_boxes = {box_at({0.0f, 0.0f, -7.0f}, 1, 1)};
  weapons::CombatContext ctx = f.ctx();
  const glm::vec3 end = weapons::fire_hitscan(ctx, shot_along_z(30.0f), f.hit_boxes, true);
  EXPECT_NEAR(end.z, -5.0f, 1e-4f);
  EXPECT_TRUE(f.events<net::Hit>().empty());
  // A shot stopped by a wall is still recorded, drawn and heard, once each.
  ASSERT_EQ(f.records<net::BeamRecord>().size(), 1u);
  EXPECT_EQ(f.spawns.beams.size(), 1u);
  EXPECT_EQ(f.cue_count(audio::SoundCue::Beam), 1u);
}

TEST(Hitscan, HitsOnlyTheNearerEnemyAndIgnoresAlliesAndKnockedOut) {
  CombatFixture f;
  // The enemy to be hit stands last in the list, so list order cannot decide it. The ally at -2
  // and the knocked-out enemy at -3 are nearer but must let the shot through.
  f.hit_boxes = {box_at({0.0f, 0.0f, -9.0f}, 3, 1), box_at({0.0f, 0.0f, -2.0f}, 2, 0),
                 box_at({0.0f, 0.0f, -3.0f}, 5, 1, true), box_at({0.0f, 0.0f, -6.0f}, 7, 1)};
  weapons::CombatContext ctx = f.ctx();
  const glm::vec3 end = weapons::fire_hitscan(ctx, shot_along_z(30.0f), f.hit_boxes, true);
  const auto hits = f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].victim, 7);
  EXPECT_EQ(hits[0].source, catalogue::SlotKind::Primary);
  // The shot ends on the box's front, 0.4 m before the champion's centre at -6.
  EXPECT_NEAR(end.z, -5.6f, 1e-4f);
  EXPECT_FLOAT_EQ(f.marker.strength, 80.0f);
}

TEST(Hitscan, TrailPointsEveryOneAndAHalfMetresThenTheEndSplat) {
  CombatFixture f;
  weapons::CombatContext ctx = f.ctx();
  weapons::fire_hitscan(ctx, shot_along_z(10.0f), f.hit_boxes, false);
  const auto splats = f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 7u);
  // Splats are stored in centimetres. The trail starts 1 m from the muzzle and goes on by 1.5 m
  // while short of the end: the point after 8.5 m would be 10 m, where the end splat lies instead.
  const int trail_z[6] = {-100, -250, -400, -550, -700, -850};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(splats[i].z, trail_z[i], 1) << i;
    // The trail is painted on the floor although the shot flies 1 m above it.
    EXPECT_EQ(splats[i].y, 0);
    EXPECT_EQ(splats[i].radius, 60);
  }
  EXPECT_NEAR(splats[6].z, -1000, 1);
  EXPECT_EQ(splats[6].radius, 100);
  EXPECT_EQ(f.marker.strength, 0.0f);

  CombatFixture g;
  weapons::CombatContext short_ctx = g.ctx();
  // With a reach of 1 m the first trail point would coincide with the end, so the end splat is the
  // only one.
  weapons::fire_hitscan(short_ctx, shot_along_z(1.0f), g.hit_boxes, false);
  EXPECT_EQ(g.events<paint::PaintSplat>().size(), 1u);
}

struct RotationCase {
  std::string name;
  glm::vec3 to;
  glm::vec3 expected_axis;  // where local +Y ends up
  float expected_length;
};

class BeamShape : public ::testing::TestWithParam<RotationCase> {};

TEST_P(BeamShape, StretchesLocalYFromOnePointToTheOther) {
  const RotationCase& k = GetParam();
  // A start away from the origin shows that the centre is placed between the two points and not at
  // half the offset alone.
  const glm::vec3 from{1.0f, 2.0f, 3.0f};
  const eng::Transform t = weapons::beam_transform(from, from + k.to);
  const glm::vec3 y = t.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  EXPECT_NEAR(glm::length(y - k.expected_axis), 0.0f, 1e-5f);
  EXPECT_NEAR(t.scale.y, k.expected_length, 1e-6f);
  EXPECT_FLOAT_EQ(t.scale.x, weapons::BEAM_THICKNESS);
  EXPECT_NEAR(glm::length(t.translation - (from + k.to * 0.5f)), 0.0f, 1e-6f);
  // Opposite directions and equal points are where a rotation between two vectors can divide by
  // zero and give NaN.
  EXPECT_TRUE(std::isfinite(t.rotation.w));
}

// Straight down has no unique turning axis, and equal points have no direction at all: those keep
// +Y and get a length of 0.01 instead of 0. The case names become test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Directions, BeamShape,
    ::testing::Values(
        RotationCase{"aligned_up", {0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 5.0f},
        RotationCase{"opposite_down", {0.0f, -45.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 45.0f},
        RotationCase{"along_minus_z", {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, -1.0f}, 10.0f},
        RotationCase{"slanted", {3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}, 5.0f},
        RotationCase{"equal_points", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.01f}),
    [](const auto& info) { return info.param.name; });

TEST(FadeBeams, ThinsWithLifeAndDespawnsAtZero) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{});
  app.insert_resource(eng::TimeUpdateStrategy::manual(0.05));
  app.add_systems(eng::Update, {eng::system<weapons::fade_beams>()});
  const eng::Entity beam = app.world().spawn(
      weapons::Beam{}, weapons::beam_transform({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f}));
  for (int frame = 0; frame < 3; ++frame) app.update();
  // Fetched after the updates and not used past the next ones, since the despawn ends the
  // component's life.
  const weapons::Beam* b = app.world().get<weapons::Beam>(beam);
  ASSERT_NE(b, nullptr);
  ASSERT_LT(b->life, weapons::BEAM_LIFE);
  const eng::Transform* t = app.world().get<eng::Transform>(beam);
  // The thickness shrinks with the share of life left, while the length of 3 m stays.
  EXPECT_NEAR(t->scale.x, b->life / weapons::BEAM_LIFE * weapons::BEAM_THICKNESS, 1e-6f);
  EXPECT_NEAR(t->scale.y, 3.0f, 1e-6f);
  for (int frame = 0; frame < 3; ++frame) app.update();
  // Six frames make 0.3 s, by which time the beam entity is gone.
  EXPECT_EQ(app.world().get<weapons::Beam>(beam), nullptr);
}

}  // namespace
}  // namespace quillmere::testing
