// Projectile flight: per-model gravity, trails, expiry, walls, champions, barriers, sticking
// grenades, air bursts, replays and the landing effects of thrown secondaries.
#include <gtest/gtest.h>

#include <string>

#include "support/combat_fixture.hpp"
#include "weapons/projectile_flight.hpp"

namespace quillmere::testing {
namespace {

using weapons::Projectile;

// Flies single projectiles in fixed 0.01 s ticks and checks where they end and what they leave
// behind. The shot and grenade helpers build a projectile, fly calls advance_projectile until it
// reports the end or the time is up, and the fixture gathers the events, spawned devices and
// marker changes. Tests clear or add to the fixture's boxes to choose what can be struck. The
// impact cases skip the flight and call apply_projectile_impact directly.
constexpr float DT = 0.01f;

// Gives a projectile of team 0 and slot 0 with 30 damage. Blast radius, trail timer and fuse keep
// their defaults, so a test that depends on one of them sets it afterwards.
Projectile shot(std::uint8_t model, glm::vec3 pos, glm::vec3 vel) {
  Projectile p;
  p.model = model;
  p.pos = pos;
  p.vel = vel;
  p.damage = 30.0f;
  p.paint_radius = 0.5f;
  p.slot = 0;
  p.team = 0;
  return p;
}

// Flies until the projectile ends or `seconds` pass; returns whether it is still alive.
bool fly(CombatFixture& f, Projectile& p, float seconds,
         const std::vector<weapons::BarrierBox>& walls = {}, bool local = true) {
  weapons::CombatContext ctx = f.ctx();
  // Adding a half rounds to the nearest tick, since a quotient such as 0.2 / 0.01 can fall just
  // short of a whole number and lose a tick when cut.
  const int ticks = static_cast<int>(seconds / DT + 0.5f);
  for (int i = 0; i < ticks; ++i) {
    if (!weapons::advance_projectile(ctx, p, DT, f.hit_boxes, walls, local)) return false;
  }
  return true;
}

struct FlightCase {
  std::string name;
  std::uint8_t model;
  float seconds;
  float expected_y;
};

class FlightPerModel : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FlightPerModel, HeightFollowsTheModelsGravityRow) {
  const FlightCase& k = GetParam();
  CombatFixture f;
  // With no boxes there is no floor or wall to end the flight early.
  f.boxes.clear();
  Projectile p = shot(k.model, {0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, -10.0f});
  ASSERT_TRUE(fly(f, p, k.seconds));
  // Stepping tick by tick drops slightly further than the formula, about 0.04 m for the falling
  // bullet (28.8 × 0.3 × 0.01 / 2), so the tolerance is wide. The forward speed is constant and
  // can be checked closely.
  EXPECT_NEAR(p.pos.y, k.expected_y, 0.15f);
  EXPECT_NEAR(p.pos.z, -10.0f * k.seconds, 1e-3f);
}

// Gravity applies in each tick whose age exceeds the straight time: with g over t seconds of
// falling, the drop is about g t^2 / 2.
INSTANTIATE_TEST_SUITE_P(Models, FlightPerModel,
                         ::testing::Values(FlightCase{"bullet_straight", 0, 0.22f, 10.0f},
                                           FlightCase{"bullet_falls_after", 0, 0.52f,
                                                      10.0f - 28.8f * 0.3f * 0.3f / 2.0f},
                                           FlightCase{"shell_falls_at_once", 1, 0.3f,
                                                      10.0f - 24.0f * 0.3f * 0.3f / 2.0f},
                                           FlightCase{"rocket_keeps_height", 2, 3.9f, 10.0f},
                                           FlightCase{"knife_straight", 3, 0.3f, 10.0f},
                                           FlightCase{"arrow_straight", 4, 0.6f, 10.0f}),
                         [](const auto& info) { return info.param.name; });

TEST(Flight, VanishesAfterFourSecondsWithNoEffect) {
  CombatFixture f;
  f.boxes.clear();
  // Model 2 keeps its height, and nothing is in its path, so age alone can end it.
  Projectile p = shot(2, {0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
  EXPECT_TRUE(fly(f, p, 4.0f));
  EXPECT_FALSE(fly(f, p, 0.02f));
  EXPECT_TRUE(f.bus.local.empty());
}

TEST(Trail, BulletPaintsTheFloorEveryElevenHundredthsAndPelletsNever) {
  CombatFixture f;
  Projectile bullet = shot(0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -10.0f});
  ASSERT_TRUE(fly(f, bullet, 0.2f));
  const auto splats = f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 1u);  // at 0.1 s; the next at 0.21 s
  EXPECT_EQ(splats[0].y, 0);
  // Splat fields are in centimetres: the paint lies on the floor at 0, not at the bullet's height
  // of 1 m, and spreads 0.55 m.
  EXPECT_EQ(splats[0].radius, 55);

  CombatFixture g;
  Projectile pellet = shot(0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -10.0f});
  pellet.trail_timer = weapons::NO_TRAIL_SECONDS;
  ASSERT_TRUE(fly(g, pellet, 0.2f));
  EXPECT_TRUE(g.bus.local.empty());
}

TEST(Trail, NoSplatWithoutAFloorWithinFourteenMetres) {
  CombatFixture f;
  // This model does not fall, so it stays 14.5 m above the floor, out of reach of the trail for
  // the whole flight.
  Projectile p = shot(2, {0.0f, 14.5f, 0.0f}, {0.0f, 0.0f, -10.0f});
  ASSERT_TRUE(fly(f, p, 0.3f));
  EXPECT_TRUE(f.bus.local.empty());
}

TEST(ChampionHit, DirectHitPaintsAndMarksOnlyForTheLocalShooter) {
  for (const bool local : {true, false}) {
    CombatFixture f;
    // The nearer box is a teammate at 3 m, and the shot must pass through it to reach the enemy at
    // 5 m.
    f.hit_boxes = {box_at({0.0f, 0.0f, -3.0f}, 1, 0), box_at({0.0f, 0.0f, -5.0f}, 3, 1)};
    Projectile p = shot(0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -40.0f});
    p.trail_timer = weapons::NO_TRAIL_SECONDS;
    EXPECT_FALSE(fly(f, p, 0.5f, {}, local));
    const auto hits = f.events<net::Hit>();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].victim, 3);
    EXPECT_FLOAT_EQ(hits[0].damage, 30.0f);
    EXPECT_FALSE(hits[0].blast);
    ASSERT_EQ(f.events<paint::PaintSplat>().size(), 1u);
    EXPECT_EQ(f.events<paint::PaintSplat>()[0].radius, 30);
    // Both runs send the same hit and paint; the marker is the one result that depends on the
    // local flag.
    EXPECT_EQ(f.marker.strength, local ? 30.0f : 0.0f);
  }
}

TEST(ChampionHit, AWallInFrontStopsTheShot) {
  CombatFixture f;
  // At 40 m/s a tick covers 0.4 m, from z -2.8 to -3.2, and so steps right over this 0.1 m wall.
  // Testing end points alone would miss it; the path between them has to be checked.
  f.boxes.push_back({{-2.0f, 0.0f, -3.1f}, {2.0f, 3.0f, -3.0f}});
  f.hit_boxes = {box_at({0.0f, 0.0f, -3.6f}, 1, 1)};
  Projectile p = shot(0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -40.0f});
  EXPECT_FALSE(fly(f, p, 0.5f));
  EXPECT_TRUE(f.events<net::Hit>().empty());
  ASSERT_EQ(f.events<paint::PaintSplat>().size(), 1u);
  EXPECT_NEAR(f.events<paint::PaintSplat>()[0].z, -300, 1);
}

TEST(ChampionHit, BlastShellBurstsOnAChampion) {
  CombatFixture f;
  f.hit_boxes = {box_at({0.0f, 0.0f, -3.0f}, 1, 1)};
  Projectile p = shot(2, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -30.0f});
  // With a blast radius set, the champion is hit once, by the blast, with no separate direct hit.
  p.blast_radius = 2.0f;
  EXPECT_FALSE(fly(f, p, 0.5f));
  const auto hits = f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_TRUE(hits[0].blast);
}

TEST(Barriers, EnemyWallSwallowsAndOwnWallIsTransparent) {
  const weapons::BarrierBox wall{{-2.0f, 0.0f, -2.15f}, {2.0f, 3.0f, -1.85f}, 1};
  for (const std::uint8_t shooter_team : {std::uint8_t{0}, std::uint8_t{1}}) {
    CombatFixture f;
    // The target is on the team opposite the shooter, so in both runs a shot that gets through the
    // wall can score.
    f.hit_boxes = {box_at({0.0f, 0.0f, -4.0f}, 5, static_cast<std::uint8_t>(1 - shooter_team))};
    Projectile p = shot(0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -40.0f});
    p.team = shooter_team;
    EXPECT_FALSE(fly(f, p, 0.5f, {wall}));
    EXPECT_EQ(f.events<net::Hit>().size(), shooter_team == 1 ? 1u : 0u);
    if (shooter_team == 0) {
      // A swallowed shot leaves no paint on the barrier either.
      EXPECT_TRUE(f.bus.local.empty());
    }
  }
}

TEST(Barriers, AWallBehindABoxDoesNotSwallow) {
  CombatFixture f;
  f.boxes.push_back({{-2.0f, 0.0f, -1.1f}, {2.0f, 3.0f, -1.0f}});
  const weapons::BarrierBox wall{{-2.0f, 0.0f, -1.35f}, {2.0f, 3.0f, -1.05f}, 1};
  // The first tick covers 0.6 m, from z -0.5 to -1.1, and so meets the box face at -1.0 and the
  // barrier face at -1.05 together. The nearer one must win, which leaves the splat.
  Projectile p = shot(0, {0.0f, 1.0f, -0.5f}, {0.0f, 0.0f, -60.0f});
  EXPECT_FALSE(fly(f, p, 0.1f, {wall}));
  EXPECT_EQ(f.events<paint::PaintSplat>().size(), 1u);
}

// Turns a shot into a thrown secondary. Its damage and paint radius repeat the first two secondary
// values, so the two sources agree.
Projectile grenade(catalogue::SecondaryKind kind, glm::vec3 pos, glm::vec3 vel) {
  Projectile p = shot(weapons::THROWN_MODEL, pos, vel);
  p.secondary_kind = static_cast<std::uint8_t>(kind);
  p.secondary = {60.0f, 2.0f, 40.0f, 1.0f, 12.0f, 1.0f};
  p.damage = 60.0f;
  p.paint_radius = 2.0f;
  return p;
}

TEST(Grenades, PassThroughChampionsStickOffTheFaceAndBurstAtTheFuse) {
  CombatFixture f;
  f.hit_boxes = {box_at({0.0f, 0.0f, -1.0f}, 1, 1)};
  f.boxes.push_back({{-2.0f, 0.0f, -3.0f}, {2.0f, 3.0f, -2.5f}});
  Projectile p =
      grenade(catalogue::SecondaryKind::Limpet, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -20.0f});
  EXPECT_TRUE(fly(f, p, 0.2f));
  ASSERT_TRUE(p.fuse_left.has_value());
  // It rests 0.2 m off the face it struck, not inside the box.
  EXPECT_NEAR(p.pos.z, -2.5f + 0.2f, 1e-4f);
  EXPECT_EQ(p.vel, glm::vec3(0.0f));
  EXPECT_TRUE(f.bus.local.empty());
  // It sticks after roughly 0.12 s and its fuse lasts 1 s. At 1.1 s a little fuse is left, and the
  // next 0.2 s uses it up.
  EXPECT_TRUE(fly(f, p, 0.9f));
  EXPECT_FALSE(fly(f, p, 0.2f));
  EXPECT_EQ(f.events<paint::PaintSplat>().size(), 1u);
}

TEST(Grenades, NonStickingKindLandsAsItsEffect) {
  CombatFixture f;
  Projectile p = grenade(catalogue::SecondaryKind::Mine, {0.0f, 0.5f, 0.0f}, {3.0f, -5.0f, 4.0f});
  EXPECT_FALSE(fly(f, p, 0.5f));
  ASSERT_EQ(f.spawns.devices.size(), 1u);
  const devices::Device& d = f.spawns.devices[0].device;
  EXPECT_EQ(d.kind, 0);
  EXPECT_NEAR(d.position.y, 0.05f, 1e-4f);
  // The landing keeps the heading but not the speed: (3, 4) has length 5, so the direction is
  // (0.6, 0.8), and it is multiplied by 12. The downward part is dropped.
  EXPECT_NEAR(d.velocity.x, 12.0f * 0.6f, 1e-4f);
  EXPECT_NEAR(d.velocity.z, 12.0f * 0.8f, 1e-4f);
  EXPECT_EQ(d.velocity.y, 0.0f);
  EXPECT_TRUE(f.spawns.devices[0].live);
  // A live landing also sends a record of the device, besides spawning it.
  EXPECT_EQ(f.records<net::DeviceRecord>().size(), 1u);
}

TEST(Airburst, ShellBurstsInTheAirAfterItsDelay) {
  CombatFixture f;
  f.boxes.clear();
  Projectile p = shot(1, {0.0f, 10.0f, 0.0f}, {0.0f, 5.0f, -10.0f});
  p.airburst = true;
  p.airburst_after = weapons::AIRBURST_SECONDS;
  p.blast_radius = 2.0f;
  // The shell is whole at 0.41 s and gone by 0.44 s. There is nothing to strike, so the splat
  // comes from the timed burst.
  EXPECT_TRUE(fly(f, p, 0.41f));
  EXPECT_FALSE(fly(f, p, 0.03f));
  EXPECT_EQ(f.events<paint::PaintSplat>().size(), 1u);
}

TEST(Replay, ReplayedShotAndThrowsLandWithoutEffects) {
  CombatFixture f;
  f.hit_boxes = {box_at({0.0f, 0.0f, -3.0f}, 1, 1)};
  f.boxes.push_back({{-2.0f, 0.0f, -6.0f}, {2.0f, 3.0f, -5.5f}});
  Projectile shot_replay = shot(0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -40.0f});
  shot_replay.live = false;
  shot_replay.slot = 255;
  EXPECT_FALSE(fly(f, shot_replay, 0.5f));

  Projectile limpet = shot(weapons::THROWN_MODEL, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -20.0f});
  limpet.live = false;
  // A positive value here makes the replay stick. It reaches the wall after about 0.27 s, so it is
  // still there at 1.5 s and gone by 2.0 s.
  limpet.damage = 1.6f;  // the replayed fuse
  EXPECT_TRUE(fly(f, limpet, 0.5f));
  ASSERT_TRUE(limpet.fuse_left.has_value());
  EXPECT_TRUE(fly(f, limpet, 1.0f));
  EXPECT_FALSE(fly(f, limpet, 0.5f));

  Projectile curler = shot(weapons::THROWN_MODEL, {0.0f, 1.0f, 0.0f}, {0.0f, -10.0f, 0.0f});
  curler.live = false;
  // With a value of zero it does not wait on a fuse but ends where it lands.
  curler.damage = 0.0f;
  EXPECT_FALSE(fly(f, curler, 0.5f));

  // These checks cover all three replays at once, as they share the fixture.
  EXPECT_TRUE(f.bus.local.empty());
  EXPECT_TRUE(f.spawns.devices.empty());
  EXPECT_EQ(f.marker.strength, 0.0f);
}

// Lists what one secondary kind must leave where it lands: paint, statuses, at most one device,
// and perhaps a wall.
struct ImpactCase {
  std::string name;
  catalogue::SecondaryKind kind;
  std::size_t splats;
  std::size_t statuses;
  int device_kind;  // -1: none
  bool wall;
};

class Impact : public ::testing::TestWithParam<ImpactCase> {};

TEST_P(Impact, LandingEffectByKind) {
  const ImpactCase& k = GetParam();
  CombatFixture f;
  // An enemy stands at 1 m and a teammate nearer, at 0.5 m. Kinds that expect a single status
  // therefore also prove that the teammate is spared.
  f.hit_boxes = {box_at({1.0f, 0.0f, 0.0f}, 1, 1), box_at({0.5f, 0.0f, 0.0f}, 2, 0)};
  Projectile p = grenade(k.kind, {0.0f, 0.0f, 0.0f}, {8.0f, 0.0f, 1.0f});
  weapons::CombatContext ctx = f.ctx();
  weapons::apply_projectile_impact(ctx, p, {0.0f, 0.0f, 0.0f}, f.hit_boxes, true);
  EXPECT_EQ(f.events<paint::PaintSplat>().size(), k.splats);
  EXPECT_EQ(f.events<net::Status>().size(), k.statuses);
  if (k.device_kind >= 0) {
    ASSERT_EQ(f.spawns.devices.size(), 1u);
    EXPECT_EQ(f.spawns.devices[0].device.kind, k.device_kind);
  } else {
    EXPECT_TRUE(f.spawns.devices.empty());
  }
  const auto walls = f.events<net::Ability>();
  ASSERT_EQ(walls.size(), k.wall ? 1u : 0u);
  if (k.wall) {
    // The throw runs mostly along x (8 against 1), so the wall stands across it, along z.
    EXPECT_TRUE(walls[0].axis_z);
    EXPECT_FLOAT_EQ(walls[0].length, 4.0f);
    EXPECT_FLOAT_EQ(walls[0].life, 1.0f);
  }
}

// Kinds that leave a device paint nothing on landing, and the barrier sends an ability event in
// place of paint or a device. The cluster's five splats come from the one impact call.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Impact,
    ::testing::Values(ImpactCase{"splash", catalogue::SecondaryKind::Splash, 1, 0, -1, false},
                      ImpactCase{"cluster", catalogue::SecondaryKind::Cluster, 5, 0, -1, false},
                      ImpactCase{"mine", catalogue::SecondaryKind::Mine, 0, 0, 0, false},
                      ImpactCase{"curler", catalogue::SecondaryKind::Curler, 0, 0, 1, false},
                      ImpactCase{"hunter", catalogue::SecondaryKind::Hunter, 0, 0, 2, false},
                      ImpactCase{"sprinkler", catalogue::SecondaryKind::Sprinkler, 0, 0, 3, false},
                      ImpactCase{"glare", catalogue::SecondaryKind::Glare, 1, 1, -1, false},
                      ImpactCase{"tar", catalogue::SecondaryKind::Tar, 1, 1, -1, false},
                      ImpactCase{"smoke", catalogue::SecondaryKind::Smoke, 0, 0, 4, false},
                      ImpactCase{"mist", catalogue::SecondaryKind::Mist, 0, 0, 5, false},
                      ImpactCase{"tracer", catalogue::SecondaryKind::Tracer, 1, 1, -1, false},
                      ImpactCase{"barrier", catalogue::SecondaryKind::Barrier, 0, 0, -1, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillmere::testing
