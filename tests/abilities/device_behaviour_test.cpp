// Device behaviour by kind: arming, rolling, chasing, pulses, sight lines and end blasts, the
// floor drop, and replayed devices that show themselves but never paint or hurt.
#include "abilities/device_behaviour.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "arena/arena_queries.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "support/combat_fixture.hpp"

namespace quillmere::testing {
namespace {

using devices::Device;
using devices::DeviceKind;

// A binary fraction, so ages and timers land exactly on their thresholds.
constexpr float TICK = 1.0f / 32.0f;

// Runs devices one tick at a time over a small arena and checks what they move, paint, hurt and
// show. A typical test places hit boxes, builds a device and its start transform, ticks until it
// ends, then reads the events, spawns and visual bursts the fixture gathered. Device and transform
// carry the state between ticks, so the same pair must be passed each time. Arena corners and
// splats are in centimetres, the rest in metres: a splat radius of 200 is 2 m. The last test runs
// the whole system inside an app.
arena::ArenaBox block(glm::ivec3 min_cm, glm::ivec3 max_cm) {
  return {min_cm, max_cm, glm::vec3{0.5f}, arena::BoxKind::Block, true, true};
}

// The combat fixture over an arena that holds the same boxes, for the sentry's sight lines.
struct DeviceFixture {
  CombatFixture f;
  // Holds the same boxes as `f.boxes`, in centimetres. Change them through set_boxes, or sight
  // lines and floor lookups would see different arenas.
  arena::Arena arena;
  // Slot 0 is the local player, the slot test devices have by default, so their hits feed the
  // marker.
  weapons::LocalShooter shooter{true, 0};

  // The default arena is one 40 m by 40 m slab with its top at y = 0.
  DeviceFixture() { set_boxes({block({-2000, -100, -2000}, {2000, 0, 2000})}); }

  void set_boxes(std::vector<arena::ArenaBox> boxes) {
    arena.boxes = std::move(boxes);
    f.boxes = arena::boxes_in_metres(arena.boxes);
  }
  void add_box(glm::ivec3 min_cm, glm::ivec3 max_cm) {
    // set_boxes replaces the whole list, so the current boxes are copied and extended to keep the
    // floor.
    std::vector<arena::ArenaBox> boxes = arena.boxes;
    boxes.push_back(block(min_cm, max_cm));
    set_boxes(std::move(boxes));
  }
  bool tick(devices::Device& d, eng::Transform& t, float dt = TICK) {
    // The context is rebuilt for each tick, while events, spawns and random state stay in the
    // fixture and add up over the run.
    weapons::CombatContext ctx = f.ctx();
    return abilities::run_device(ctx, d, t,
                                 abilities::DeviceFrame{dt, arena, f.hit_boxes, shooter});
  }
  // Ticks until the device ends; returns the ticks it took, or -1 past the limit.
  int run_out(devices::Device& d, eng::Transform& t, int limit = 400) {
    // Counting from 1 includes the tick that ends the device. The default limit of 400 ticks is
    // 12.5 s, longer than the lives run out here.
    for (int i = 1; i <= limit; ++i) {
      if (!tick(d, t)) return i;
    }
    return -1;
  }
};

// A live device of slot 0, team 0, as spawn_device leaves it.
devices::Device device(devices::DeviceKind kind, glm::vec3 at, float life, float radius,
                       float damage) {
  devices::Device d;
  d.position = at;
  d.life = life;
  d.radius = radius;
  d.damage = damage;
  d.kind = static_cast<std::uint8_t>(kind);
  // Marks a secondary, which hits report as SlotKind::Secondary; tests of specials set 2 instead.
  d.source = 1;
  return d;
}

TEST(DropToFloor, FindsTheTopBelowOrKeepsThePointOverTheVoid) {
  DeviceFixture x;
  // A box 2 m high over x 5 to 7, so the points at x = 6 must find its top and not the floor below
  // it.
  x.add_box({500, 0, -100}, {700, 200, 100});
  EXPECT_EQ(abilities::drop_to_floor(x.f.box_grid(), {0.0f, 3.0f, 0.0f}),
            glm::vec3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(abilities::drop_to_floor(x.f.box_grid(), {6.0f, 2.3f, 0.0f}),
            glm::vec3(6.0f, 2.0f, 0.0f));
  // A point up to 0.5 m inside a box top still lands on it.
  EXPECT_EQ(abilities::drop_to_floor(x.f.box_grid(), {6.0f, 1.7f, 0.0f}),
            glm::vec3(6.0f, 2.0f, 0.0f));
  // From 41 m up the floor is out of the search's reach, so the point comes back unchanged.
  EXPECT_EQ(abilities::drop_to_floor(x.f.box_grid(), {0.0f, 41.0f, 0.0f}),
            glm::vec3(0.0f, 41.0f, 0.0f));
  // The slab ends at x = 20, so nothing lies under x = 30. drop_to_floor hides that by returning
  // its input; floor_below, checked next, reports it.
  EXPECT_EQ(abilities::drop_to_floor(x.f.box_grid(), {30.0f, 1.0f, 0.0f}),
            glm::vec3(30.0f, 1.0f, 0.0f));
  EXPECT_FALSE(abilities::floor_below(x.f.box_grid(), {30.0f, 1.0f, 0.0f}));
}

struct MineCase {
  std::string name;
  // Feet of the one enemy, from the mine.
  glm::vec3 enemy;
  // Counted as run_out counts, with the ending tick included.
  int ends_at_tick;
  bool hurts;
};

class Mine : public ::testing::TestWithParam<MineCase> {};

TEST_P(Mine, ArmsAfterEightTenthsThenGoesOffForANearEnemyOrAtItsLife) {
  const MineCase& k = GetParam();
  DeviceFixture x;
  // The enemy is slot 1; slot 2 is a teammate standing right on the mine, who must neither set it
  // off nor be hurt.
  x.f.hit_boxes = {box_at(glm::vec3(5.0f, 0.0f, 5.0f) + k.enemy, 1, 1),
                   box_at({5.0f, 0.0f, 5.0f}, 2, 0)};
  devices::Device d = device(devices::DeviceKind::Mine, {5.0f, 0.0f, 5.0f}, 3.0f, 2.0f, 90.0f);
  eng::Transform t = devices::device_start_transform(d);
  // At 1.3 m aside the box centre is sqrt(1.69 + 0.81) = 1.58 m away, inside the 1.6 m trigger. At
  // 1.35 m it is 1.62 m away, so the mine waits out its life.
  EXPECT_EQ(x.run_out(d, t), k.ends_at_tick);
  const auto splats = x.f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 1u);
  EXPECT_EQ(splats[0].x, 500);
  EXPECT_EQ(splats[0].radius, 200);
  const auto hits = x.f.events<net::Hit>();
  // The blast radius of 2 m is wider than the trigger, so the enemy just outside the trigger is
  // still hurt when the life runs out.
  ASSERT_EQ(hits.size(), k.hurts ? 1u : 0u);
  if (k.hurts) {
    EXPECT_EQ(hits[0].victim, 1);
    EXPECT_EQ(hits[0].source, catalogue::SlotKind::Secondary);
  }
}

// The trigger distance is 1.6 m to the box centre, 0.9 m above the feet; tick 26 is the first
// past 0.8 s and tick 96 reaches the life of 3 s.
INSTANTIATE_TEST_SUITE_P(Cases, Mine,
                         ::testing::Values(MineCase{"standing_on_it", {0.0f, 0.0f, 0.0f}, 26, true},
                                           MineCase{"inside_trigger", {1.3f, 0.0f, 0.0f}, 26, true},
                                           MineCase{
                                               "outside_trigger", {1.35f, 0.0f, 0.0f}, 96, true},
                                           MineCase{"nobody_near", {15.0f, 0.0f, 0.0f}, 96, false}),
                         [](const auto& info) { return info.param.name; });

TEST(Curler, RollsAlongTheFloorPaintingAndBurstsAgainstAWall) {
  DeviceFixture x;
  // A wall with its near face at z = -9.9, across the curler's path.
  x.add_box({-200, 0, -1000}, {200, 200, -990});
  devices::Device d = device(devices::DeviceKind::Curler, {0.0f, 0.0f, 0.0f}, 5.0f, 1.5f, 60.0f);
  d.velocity = {0.0f, 0.0f, -10.0f};
  eng::Transform t = devices::device_start_transform(d);
  ASSERT_TRUE(x.tick(d, t));
  // One tick at 10 m/s covers 10 / 32 = 0.3125 m.
  EXPECT_NEAR(t.translation.z, -0.3125f, 1e-5f);
  // The curler rides 0.15 m above the floor, though it was placed on it.
  EXPECT_NEAR(t.translation.y, 0.15f, 1e-5f);
  ASSERT_EQ(x.f.events<paint::PaintSplat>().size(), 1u);
  // The rolling trail is 0.6 of the device's 1.5 m radius.
  EXPECT_EQ(x.f.events<paint::PaintSplat>()[0].radius, 90);
  // The first tick paints at once and then loads the timer, so the trail starts where the curler
  // lands.
  EXPECT_FLOAT_EQ(d.timer, abilities::ROLLER_PAINT_SECONDS);
  // Starts at 1 for the tick already run. Thirty-one moves reach z = -9.6875; one more would reach
  // -10, past the wall's face, so that tick bursts instead.
  int ticks = 1;
  while (x.tick(d, t)) ++ticks;
  // It stops short of the wall at -9.9 m, and bursts where it stood.
  EXPECT_EQ(ticks, 31);
  EXPECT_GT(t.translation.z, -9.9f - 0.15f);
  const auto splats = x.f.events<paint::PaintSplat>();
  // The last splat is the burst, at the full 1.5 m radius, unlike the narrower trail splats before
  // it.
  EXPECT_EQ(splats.back().radius, 150);
  EXPECT_NEAR(splats.back().z, t.translation.z * 100.0f, 1.0f);
}

TEST(Curler, ThrownAtAWallATenthAwayBurstsInItsFirstTick) {
  DeviceFixture x;
  x.add_box({-200, 0, -30}, {200, 200, -10});
  devices::Device d = device(devices::DeviceKind::Curler, {0.0f, 0.0f, 0.0f}, 5.0f, 1.5f, 60.0f);
  // A tick's travel is 0.25 m and the wall starts 0.1 m away, so the first move is already
  // blocked.
  d.velocity = {0.0f, 0.0f, -8.0f};
  eng::Transform t = devices::device_start_transform(d);
  EXPECT_FALSE(x.tick(d, t));
  // The blocked tick leaves the transform as it was, without even the lift to rolling height.
  EXPECT_EQ(t.translation, glm::vec3(0.0f));
}

TEST(Curler, OffALedgeDropsToTheFloorBelowElseKeepsItsHeight) {
  DeviceFixture x;
  x.set_boxes(
      {block({-2000, -100, -2000}, {2000, 0, 2000}), block({-100, 0, -100}, {100, 100, 100})});
  // The block's top is at y = 1, so 1.15 is already rolling height on it.
  devices::Device d = device(devices::DeviceKind::Curler, {0.0f, 1.15f, 0.0f}, 5.0f, 1.5f, 60.0f);
  d.velocity = {16.0f, 0.0f, 0.0f};
  eng::Transform t = devices::device_start_transform(d);
  // Each tick moves 0.5 m: x is 0.5, 1.0, then 1.5, which is past the block's edge at x = 1.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(x.tick(d, t));
  EXPECT_NEAR(t.translation.x, 1.5f, 1e-5f);
  // The drop to the floor is complete in the tick that leaves the block; there is no gradual fall.
  EXPECT_NEAR(t.translation.y, 0.15f, 1e-5f);

  DeviceFixture void_fixture;
  // The same block with no floor around it, so past its edge there is nothing to drop to.
  void_fixture.set_boxes({block({-100, 0, -100}, {100, 100, 100})});
  devices::Device over =
      device(devices::DeviceKind::Curler, {0.0f, 1.15f, 0.0f}, 5.0f, 1.5f, 60.0f);
  over.velocity = {16.0f, 0.0f, 0.0f};
  eng::Transform u = devices::device_start_transform(over);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(void_fixture.tick(over, u));
  EXPECT_NEAR(u.translation.x, 2.0f, 1e-5f);
  EXPECT_NEAR(u.translation.y, 1.15f, 1e-5f);
}

TEST(HunterDrone, RunsStraightWithNoEnemyAlive) {
  DeviceFixture x;
  // The last argument marks this champion as dead, so it must not attract the drone although it is
  // only 3 m away.
  x.f.hit_boxes = {box_at({3.0f, 0.0f, 0.0f}, 1, 1, true)};
  devices::Device d =
      device(devices::DeviceKind::HunterDrone, {0.0f, 0.0f, 0.0f}, 5.0f, 1.5f, 60.0f);
  d.velocity = {0.0f, 0.0f, -8.0f};
  eng::Transform t = devices::device_start_transform(d);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(x.tick(d, t));
  EXPECT_NEAR(t.translation.x, 0.0f, 1e-5f);
  // Ten ticks of 0.25 m along the thrown direction.
  EXPECT_NEAR(t.translation.z, -2.5f, 1e-4f);
}

TEST(HunterDrone, ChasesTheNearestEnemyAtItsSpeedAndBurstsNearIt) {
  DeviceFixture x;
  // The farther enemy is listed first, so picking the first one in the list would fail the test.
  x.f.hit_boxes = {box_at({0.0f, 0.0f, 10.0f}, 3, 1), box_at({6.0f, 0.0f, 0.0f}, 1, 1)};
  devices::Device d =
      device(devices::DeviceKind::HunterDrone, {0.0f, 0.0f, 0.0f}, 5.0f, 1.5f, 60.0f);
  d.velocity = {0.0f, 0.0f, -8.0f};
  eng::Transform t = devices::device_start_transform(d);
  ASSERT_TRUE(x.tick(d, t));
  // The drone turns fully toward its target in one tick and keeps its 8 m/s: 0.25 m along x, with
  // nothing left of the throw along -z.
  EXPECT_NEAR(t.translation.x, 0.25f, 1e-5f);
  EXPECT_NEAR(t.translation.z, 0.0f, 1e-5f);
  int ticks = 1;
  while (x.tick(d, t)) ++ticks;
  // Nineteen full ticks carry it 4.75 m, and the next one ends it.
  EXPECT_EQ(ticks, 19);
  const glm::vec3 centre{6.0f, 0.9f, 0.0f};
  EXPECT_LT(glm::distance(t.translation, centre), abilities::DRONE_BURST_DISTANCE);
  const auto hits = x.f.events<net::Hit>();
  // The other enemy, 10 m off along z, lies far outside the 1.5 m blast.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].victim, 1);
  EXPECT_TRUE(hits[0].blast);
}

TEST(Sprinkler, SpinsAndPulsesEveryThreeTenthsUntilItsLife) {
  DeviceFixture x;
  devices::Device d = device(devices::DeviceKind::Sprinkler, {2.0f, 0.0f, 3.0f}, 1.0f, 3.0f, 0.0f);
  eng::Transform t = devices::device_start_transform(d);
  // Saved before the run so the same random draws can be repeated below.
  const std::uint32_t before = x.f.rng.state;
  // A life of 1 s is 32 ticks.
  EXPECT_EQ(x.run_out(d, t), 32);
  // Pulses in ticks 1, 11, 21 and 31.
  ASSERT_EQ(x.f.vfx.bursts.size(), 4u);
  EXPECT_EQ(x.f.vfx.bursts[0].count, 3u);
  EXPECT_EQ(x.f.vfx.bursts[0].position, d.position);
  const auto splats = x.f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 4u);
  // Replays the device's draws from the saved state. Each pulse draws the angle first and the
  // distance second; swapping the two would predict other points.
  GameRng expected{before};
  for (const paint::PaintSplat& splat : splats) {
    const float a = 6.28318530718f * expected.uniform();
    const float r = 3.0f * expected.uniform();
    EXPECT_NEAR(splat.x, (2.0f + r * std::cos(a)) * 100.0f, 1.0f);
    EXPECT_NEAR(splat.z, (3.0f + r * std::sin(a)) * 100.0f, 1.0f);
    EXPECT_EQ(splat.y, 0);
    // The splat size is a fixed 0.8 m, not scaled from the sprinkler's 3 m reach.
    EXPECT_EQ(splat.radius, 80);
  }
  // Equal states show that the device drew exactly two numbers per pulse and nothing else.
  EXPECT_EQ(x.f.rng.state, expected.state);
  const glm::vec3 turned = t.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
  // After 1 s the sprinkler has turned by 8 radians.
  EXPECT_NEAR(turned.x, std::cos(8.0f), 1e-3f);
}

struct CloudCase {
  std::string name;
  devices::DeviceKind kind;
  // The enemy's feet, from the cloud's floor point.
  glm::vec3 enemy;
  // The number of pulses that reach the enemy in 32 ticks, or 0 when it stands outside.
  int hits_in_first_second;
  float damage_each;
};

class Cloud : public ::testing::TestWithParam<CloudCase> {};

TEST_P(Cloud, HurtsEnemiesByHorizontalDistanceOnEachPulse) {
  const CloudCase& k = GetParam();
  DeviceFixture x;
  // Slot 2 is a teammate at the cloud's centre, where a missing team check would show up as extra
  // hits.
  x.f.hit_boxes = {box_at(k.enemy, 1, 1), box_at({0.0f, 0.0f, 0.0f}, 2, 0)};
  devices::Device d = device(k.kind, {0.0f, 0.0f, 0.0f}, 10.0f, 3.0f, 40.0f);
  eng::Transform t = devices::device_start_transform(d);
  // Exactly one second; the 10 s life keeps the cloud from ending inside it.
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(x.tick(d, t));
  const auto hits = x.f.events<net::Hit>();
  ASSERT_EQ(static_cast<int>(hits.size()), k.hits_in_first_second);
  for (const net::Hit& hit : hits) {
    EXPECT_EQ(hit.victim, 1);
    // Cloud damage arrives as plain hits and is not flagged as a blast.
    EXPECT_FALSE(hit.blast);
    // The device's damage is a rate per second split over its pulses: 40 gives two mist hits of 20
    // or four rain hits of 10. With a radius of 3, an enemy 3.3 m away is still reached and one at
    // 3.45 m is not, and height does not count.
    EXPECT_FLOAT_EQ(hit.damage, k.damage_each);
  }
  // The marker adds up hits by the local slot: two of 20 or four of 10 both give 40.
  EXPECT_FLOAT_EQ(x.f.marker.strength, static_cast<float>(k.hits_in_first_second) * k.damage_each);
}

// Pulses in the first second: mist in ticks 1 and 17, rain in ticks 1, 9, 17 and 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cloud,
    ::testing::Values(
        CloudCase{"mist_two_metres_above",
                  devices::DeviceKind::CausticMist,
                  {3.3f, 2.0f, 0.0f},
                  2,
                  20.0f},
        CloudCase{
            "mist_just_outside", devices::DeviceKind::CausticMist, {3.45f, 0.0f, 0.0f}, 0, 0.0f},
        CloudCase{"rain_inside", devices::DeviceKind::RainCloud, {0.0f, 0.0f, -3.3f}, 4, 10.0f}),
    [](const auto& info) { return info.param.name; });

TEST(RainCloud, DropsAndPaintsBelowItsPulsePoints) {
  DeviceFixture x;
  devices::Device d = device(devices::DeviceKind::RainCloud, {1.0f, 0.0f, 1.0f}, 0.3f, 7.0f, 22.0f);
  eng::Transform t = devices::device_start_transform(d);
  // Nine ticks make 0.281 s and ten make 0.3125 s, so the tenth is the first to reach the 0.3 s
  // life. Pulses fall in ticks 1 and 9.
  EXPECT_EQ(x.run_out(d, t), 10);
  ASSERT_EQ(x.f.vfx.bursts.size(), 2u);
  const auto splats = x.f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const vfx::DropletBurst& drops = x.f.vfx.bursts[i];
    // The drops start 6 m above the cloud's floor point.
    EXPECT_NEAR(drops.position.y, 6.0f, 1e-5f);
    EXPECT_EQ(drops.count, 5u);
    // Pulse points stay within the 7 m radius around (1, 1); the small slack covers float
    // rounding.
    EXPECT_LE(std::hypot(drops.position.x - 1.0f, drops.position.z - 1.0f), 7.0f + 1e-4f);
    // The paint lies straight below the drops, on the floor.
    EXPECT_NEAR(splats[i].x, drops.position.x * 100.0f, 1.0f);
    EXPECT_EQ(splats[i].y, 0);
    EXPECT_EQ(splats[i].radius, 130);
  }
}

TEST(SentryTurret, FiresAtTheNearestVisibleEnemyOnly) {
  DeviceFixture x;
  // A wall hides slot 1, the nearest; slot 3 is in the open; slot 5 is out of range.
  x.add_box({-300, 0, -250}, {300, 300, -230});
  // Slot 4 is a teammate nearer than slot 3, and slot 5 stands 19 m away with the range at 18 m.
  // That leaves slot 3 as the only valid target.
  x.f.hit_boxes = {box_at({0.0f, 0.0f, -4.0f}, 1, 1), box_at({5.0f, 0.0f, 2.0f}, 3, 1),
                   box_at({4.0f, 0.0f, 1.0f}, 4, 0), box_at({0.0f, 0.0f, 19.0f}, 5, 1)};
  devices::Device d =
      device(devices::DeviceKind::SentryTurret, {0.0f, 0.3f, 0.0f}, 14.0f, 18.0f, 20.0f);
  d.source = 2;
  eng::Transform t = devices::device_start_transform(d);
  const std::uint32_t before = x.f.rng.state;
  ASSERT_TRUE(x.tick(d, t));
  GameRng shared{before};
  // One shot advances the shared generator by exactly one step, whatever spread it applies.
  shared.next();
  EXPECT_EQ(x.f.rng.state, shared.state);
  ASSERT_EQ(x.f.spawns.projectiles.size(), 1u);
  const weapons::Projectile& shot = x.f.spawns.projectiles[0];
  // The muzzle sits 0.8 m above the device's position at y = 0.3.
  const glm::vec3 eye{0.0f, 1.1f, 0.0f};
  EXPECT_EQ(shot.pos, eye);
  EXPECT_NEAR(glm::length(shot.vel), 32.0f, 1e-3f);
  // The aim point is the centre of the target's hit box, 0.9 m above its feet.
  const glm::vec3 toward = glm::normalize(glm::vec3(5.0f, 0.9f, 2.0f) - eye);
  // Leaves about 3.6 degrees for the shot's random spread.
  EXPECT_GT(glm::dot(glm::normalize(shot.vel), toward), 0.998f);
  EXPECT_EQ(shot.damage, 20.0f);
  EXPECT_EQ(shot.paint_radius, 0.7f);
  // The shot keeps the sentry's source, so its hits count as the special's.
  EXPECT_EQ(shot.source, 2);
  EXPECT_EQ(shot.model, 0);
  EXPECT_EQ(x.f.records<net::ShotRecord>().size(), 1u);
  EXPECT_EQ(x.f.cue_count(audio::SoundCue::Shot), 1u);
  // The model faces -z when unrotated. Height is dropped from the comparison because only the
  // heading is checked.
  const glm::vec3 facing = t.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
  EXPECT_GT(glm::dot(glm::normalize(glm::vec3(facing.x, 0.0f, facing.z)),
                     glm::normalize(glm::vec3(5.0f, 0.0f, 2.0f))),
            0.999f);
  // The next shot waits for the timer.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(x.tick(d, t));
  // Six more ticks are too few. The seventh, 7/32 = 0.219 s after the first shot, fires the
  // second.
  EXPECT_EQ(x.f.spawns.projectiles.size(), 1u);
  ASSERT_TRUE(x.tick(d, t));
  EXPECT_EQ(x.f.spawns.projectiles.size(), 2u);
}

TEST(SentryTurret, HoldsFireWithEveryEnemyBehindAWall) {
  DeviceFixture x;
  x.add_box({-300, 0, -250}, {300, 300, -230});
  x.f.hit_boxes = {box_at({0.0f, 0.0f, -4.0f}, 1, 1)};
  devices::Device d =
      device(devices::DeviceKind::SentryTurret, {0.0f, 0.3f, 0.0f}, 14.0f, 18.0f, 20.0f);
  eng::Transform t = devices::device_start_transform(d);
  const std::uint32_t before = x.f.rng.state;
  // Ten ticks are longer than the wait between two shots, so a sentry that could see its target
  // would have fired.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(x.tick(d, t));
  EXPECT_TRUE(x.f.spawns.projectiles.empty());
  // Without a target no random number is drawn, and the sentry does not turn either, as the
  // identity rotation shows.
  EXPECT_EQ(x.f.rng.state, before);
  EXPECT_EQ(t.rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(OrbitalStrike, ShrinksThenBlastsWithItsBeamFromAbove) {
  DeviceFixture x;
  x.f.hit_boxes = {box_at({1.0f, 0.0f, 0.0f}, 1, 1)};
  devices::Device d =
      device(devices::DeviceKind::OrbitalStrike, {0.0f, 0.0f, 0.0f}, 1.0f, 3.4f, 100.0f);
  d.source = 2;
  eng::Transform t = devices::device_start_transform(d);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(x.tick(d, t));
  // The scale falls from the full radius to 0.35 of it as the life runs out. Halfway, that is 3.4
  // * 0.675 = 2.295.
  EXPECT_NEAR(t.scale.x, 3.4f * (0.35f + 0.65f * 0.5f), 1e-4f);
  // Nothing is painted or hurt while the strike is still counting down.
  EXPECT_TRUE(x.f.bus.local.empty());
  // The other half of the 1 s life: 16 ticks before this and 16 here.
  EXPECT_EQ(x.run_out(d, t), 16);
  const auto hits = x.f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].source, catalogue::SlotKind::Special);
  EXPECT_EQ(x.f.events<paint::PaintSplat>().size(), 1u);
  ASSERT_EQ(x.f.spawns.beams.size(), 1u);
  // The beam runs straight down from 45 m above the struck point.
  EXPECT_EQ(x.f.spawns.beams[0].from, glm::vec3(0.0f, 45.0f, 0.0f));
  EXPECT_EQ(x.f.spawns.beams[0].to, glm::vec3(0.0f));
}

TEST(CataclysmCharge, GrowsThenBlastsAboveItAndPaintsWide) {
  DeviceFixture x;
  // One enemy stands inside the 24 m radius and one outside, so a single hit is expected.
  x.f.hit_boxes = {box_at({10.0f, 0.0f, 0.0f}, 1, 1), box_at({30.0f, 0.0f, 0.0f}, 3, 1)};
  devices::Device d =
      device(devices::DeviceKind::CataclysmCharge, {0.0f, 0.0f, 0.0f}, 5.0f, 24.0f, 130.0f);
  eng::Transform t = devices::device_start_transform(d);
  // The start transform has the full radius; the first tick replaces it with the small size the
  // charge grows from.
  EXPECT_EQ(t.scale.x, 24.0f);
  ASSERT_TRUE(x.tick(d, t));
  EXPECT_LT(t.scale.x, 1.0f);
  // A life of 5 s is 160 ticks, one of which has already run.
  EXPECT_EQ(x.run_out(d, t), 159);
  const auto hits = x.f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].victim, 1);
  const auto splats = x.f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 2u);
  // The blast is centred 2 m above the charge and paints its full radius. A second splat, 6 m up,
  // covers 0.8 of that: 24 * 0.8 = 19.2 m.
  EXPECT_EQ(splats[0].y, 200);
  EXPECT_EQ(splats[0].radius, 2400);
  EXPECT_EQ(splats[1].y, 600);
  EXPECT_EQ(splats[1].radius, 1920);
  ASSERT_EQ(x.f.vfx.bursts.size(), 1u);
  EXPECT_EQ(x.f.vfx.bursts[0].count, 40u);
  EXPECT_EQ(x.f.vfx.bursts[0].position, glm::vec3(0.0f, 2.0f, 0.0f));
}

struct ReplayCase {
  std::string name;
  devices::DeviceKind kind;
  // Droplet bursts and beams are the visuals a replay may still produce; the counts cover its
  // whole life.
  std::size_t bursts;
  std::size_t beams;
};

class ReplayedDevice : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayedDevice, ShowsItselfButNeverPaintsOrHurts) {
  const ReplayCase& k = GetParam();
  DeviceFixture x;
  // No local shooter, so nothing here can count as the local player's hit.
  x.shooter = {};
  // An enemy half a metre away, close enough for a live device to hurt it.
  x.f.hit_boxes = {box_at({0.5f, 0.0f, 0.0f}, 1, 1)};
  devices::Device d = device(k.kind, {0.0f, 0.0f, 0.0f}, 0.5f, 3.0f, 0.0f);
  d.velocity = {0.0f, 0.0f, -4.0f};
  // Slot 255, source 0, zero damage and `live` false are the values replay_combat_record gives a
  // received device.
  d.slot = 255;
  d.source = 0;
  d.live = false;
  eng::Transform t = devices::device_start_transform(d);
  // run_out gives -1 at its limit, so a positive count shows that the replay ends by itself.
  EXPECT_GT(x.run_out(d, t), 0);
  // Checks local events and both outgoing queues, since a replay that sent anything on would be
  // echoed between peers.
  EXPECT_TRUE(x.f.bus.local.empty());
  EXPECT_TRUE(x.f.bus.outgoing.empty());
  EXPECT_TRUE(x.f.bus.outgoing_combat.empty());
  EXPECT_TRUE(x.f.spawns.projectiles.empty());
  EXPECT_EQ(x.f.vfx.bursts.size(), k.bursts);
  EXPECT_EQ(x.f.spawns.beams.size(), k.beams);
  EXPECT_EQ(x.f.marker.strength, 0.0f);
}

// The 0.5 s life is 16 ticks, enough for two sprinkler pulses, in ticks 1 and 11, and two rain
// pulses, in ticks 1 and 9. The strike's beam and the charge's burst come with their endings.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplayedDevice,
    ::testing::Values(ReplayCase{"mine", devices::DeviceKind::Mine, 0, 0},
                      ReplayCase{"curler", devices::DeviceKind::Curler, 0, 0},
                      ReplayCase{"hunter_drone", devices::DeviceKind::HunterDrone, 0, 0},
                      ReplayCase{"sprinkler", devices::DeviceKind::Sprinkler, 2, 0},
                      ReplayCase{"smoke_cloud", devices::DeviceKind::SmokeCloud, 0, 0},
                      ReplayCase{"caustic_mist", devices::DeviceKind::CausticMist, 0, 0},
                      ReplayCase{"rain_cloud", devices::DeviceKind::RainCloud, 2, 0},
                      ReplayCase{"sentry_turret", devices::DeviceKind::SentryTurret, 0, 0},
                      ReplayCase{"orbital_strike", devices::DeviceKind::OrbitalStrike, 0, 1},
                      ReplayCase{"cataclysm_charge", devices::DeviceKind::CataclysmCharge, 1, 0}),
    [](const auto& info) { return info.param.name; });

TEST(SmokeCloud, SwellsOverSixTenthsAndShrinksInItsLastSecond) {
  DeviceFixture x;
  devices::Device d = device(devices::DeviceKind::SmokeCloud, {0.0f, 0.0f, 0.0f}, 3.0f, 2.0f, 0.0f);
  eng::Transform t = devices::device_start_transform(d);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(x.tick(d, t));
  // Eight ticks are 0.25 s into the 0.6 s swell. The full width is 2 * 2.4 = 4.8, so the cloud is
  // at 2.0.
  EXPECT_NEAR(t.scale.x, 2.0f * 2.4f * 0.25f / 0.6f, 1e-4f);
  EXPECT_NEAR(t.scale.y, 0.65f * t.scale.x, 1e-5f);
  for (int i = 0; i < 72; ++i) ASSERT_TRUE(x.tick(d, t));
  // After 80 ticks, 2.5 s have passed and half a second is left. The shrink follows the square
  // root of the time left, giving 4.8 * 0.707 = 3.39.
  EXPECT_NEAR(t.scale.x, 2.0f * 2.4f * std::sqrt(0.5f), 1e-3f);
  EXPECT_EQ(x.run_out(d, t), 16);
  // Smoke only hides: its whole life raises no event.
  EXPECT_TRUE(x.f.bus.local.empty());
}

TEST(RunDevices, DespawnsAnEndedDeviceAndKeepsARunningOne) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{});
  // A fixed step per update makes the test independent of real time.
  app.insert_resource(eng::TimeUpdateStrategy::manual(TICK));
  arena::Arena arena;
  arena.boxes = {block({-2000, -100, -2000}, {2000, 0, 2000})};
  app.insert_resource(std::move(arena));
  // The match is put in its playing phase, as the devices are meant to run during play.
  app.insert_resource(sim::MatchClock{.phase = sim::MatchPhase::Playing});
  app.insert_resource(net::EventBus{});
  app.insert_resource(GameRng{7});
  app.insert_resource(weapons::HitMarker{});
  app.insert_resource(audio::SfxQueue{});
  app.insert_resource(vfx::VfxQueue{});
  app.insert_resource(sim::MatchXp{});
  app.add_systems(eng::Update, {eng::system<abilities::run_devices>()});
  const devices::Device mine =
      device(devices::DeviceKind::Mine, {0.0f, 0.0f, 0.0f}, 0.12f, 2.0f, 50.0f);
  const devices::Device smoke =
      device(devices::DeviceKind::SmokeCloud, {0.0f, 0.0f, 0.0f}, 5.0f, 2.0f, 0.0f);
  const eng::Entity short_lived = app.world().spawn(mine, devices::device_start_transform(mine));
  const eng::Entity lasting = app.world().spawn(smoke, devices::device_start_transform(smoke));
  for (int i = 0; i < 5; ++i) app.update();
  // A null component shows that the ended mine was really despawned.
  EXPECT_EQ(app.world().get<devices::Device>(short_lived), nullptr);
  ASSERT_NE(app.world().get<devices::Device>(lasting), nullptr);
  // A growing age shows that the smoke was ticked and not merely left in place.
  EXPECT_GT(app.world().get<devices::Device>(lasting)->age, 0.0f);
  // The single event is the mine's closing splat: there is nobody to hurt, and the smoke raises
  // none.
  EXPECT_EQ(app.world().resource<net::EventBus>()->local.size(), 1u);
}

}  // namespace
}  // namespace quillmere::testing
