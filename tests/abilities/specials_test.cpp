// Special activation: the gate, each kind's effect, the Sonic Lance, and the ability timers
// that end running specials, set off the Slam and the knock-out grenade.
#include "abilities/specials.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/catalogue.hpp"
#include "eng/core/log.hpp"
#include "support/combat_fixture.hpp"

namespace quillmere::testing {
namespace {

using catalogue::SpecialKind;

// The catalogue row of a kind, as a champion carries it before upgrades.
catalogue::SpecialStats special_row(SpecialKind kind) {
  // Linear search in which the first row of the kind wins. The stats are returned by value, so a
  // test may alter its copy without touching the catalogue.
  for (const catalogue::SpecialDef& row : catalogue::SPECIALS) {
    if (row.kind == kind) return row.stats;
  }
  // A kind without a row yields value-initialised stats rather than a failure at this point.
  return {};
}

// Team 0, slot 2, local, at the origin facing -z, meter full, pressing special.
sim::Champion charged_champion(SpecialKind kind) {
  sim::Champion c;
  // Local control matters beyond the gate: it decides whether a use is counted and whether the
  // ability timers may end the special. Tests override it for bots and remote champions.
  c.controller = Controller::local();
  // The hits, device owners and log line expected further down all carry this slot number.
  c.slot = 2;
  c.team = 0;
  c.meter = 1.0f;
  c.stats.special_kind = kind;
  c.stats.special = special_row(kind);
  return c;
}

// Aims at the floor 10 m ahead.
sim::Intent special_intent() {
  sim::Intent i;
  i.special_pressed = true;
  i.aim = {0.0f, 0.0f, -10.0f};
  return i;
}

// The defaults form an input that passes the gate. Each case changes one thing, so a refusal can
// be traced to that single change. A new gate condition needs a passing default here, or the
// accepting cases fail.
struct GateInput {
  sim::Champion champion = charged_champion(SpecialKind::Shell);
  sim::Intent intent = special_intent();
  sim::MatchPhase phase = sim::MatchPhase::Playing;
};

struct GateCase {
  std::string name;
  // A plain function pointer, so the lambdas in the case table must not capture anything.
  void (*change)(GateInput&);
  bool starts;
};

class SpecialGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(SpecialGate, StartsOnlyFromAFullMeterWithNothingInTheWay) {
  GateInput in;
  GetParam().change(in);
  EXPECT_EQ(abilities::can_activate_special(in.champion, in.intent, in.phase), GetParam().starts);
}

// The case names become part of the test names, where GoogleTest accepts letters, digits and
// underscores and requires them to be unique; hence 0_999 instead of 0.999. The bot and remote
// rows mark the line on control: a bot's champion may start a special here, a remote one may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialGate,
    ::testing::Values(
        GateCase{"full_meter", [](GateInput&) {}, true},
        GateCase{"bot", [](GateInput& g) { g.champion.controller = Controller::bot(); }, true},
        GateCase{"meter_0_999", [](GateInput& g) { g.champion.meter = 0.999f; }, false},
        GateCase{"not_pressed", [](GateInput& g) { g.intent.special_pressed = false; }, false},
        GateCase{"submerged", [](GateInput& g) { g.champion.submerged = true; }, false},
        GateCase{"knocked_out", [](GateInput& g) { g.champion.knocked_out = true; }, false},
        GateCase{"under_emp", [](GateInput& g) { g.champion.emp = 0.01f; }, false},
        GateCase{"special_running",
                 [](GateInput& g) {
                   // The champion carries Shell, so a running special blocks the start even when
                   // it is of another kind.
                   g.champion.active_special = static_cast<std::uint8_t>(SpecialKind::Frenzy);
                 },
                 false},
        GateCase{"countdown", [](GateInput& g) { g.phase = sim::MatchPhase::Countdown; }, false},
        GateCase{"finished", [](GateInput& g) { g.phase = sim::MatchPhase::Finished; }, false},
        GateCase{"remote", [](GateInput& g) { g.champion.controller = Controller::remote({}); },
                 false}),
    [](const auto& info) { return info.param.name; });

// Keeps the fixture together with the champion, because the outcome is spread over both: timers
// and charges on the champion, events, records, spawns, cues and experience in the fixture.
struct Activated {
  CombatFixture f;
  sim::Champion c;
};

// Calls activate_special directly without asking the gate, so setup may put the champion in any
// state. Setup runs after the defaults and before the activation, and may change both the fixture
// and the champion. An empty function tests false and is skipped.
Activated activate(SpecialKind kind,
                   const std::function<void(CombatFixture&, sim::Champion&)>& setup = {}) {
  Activated a{CombatFixture{}, charged_champion(kind)};
  if (setup) setup(a.f, a.c);
  weapons::CombatContext ctx = a.f.ctx();
  abilities::activate_special(ctx, a.c, special_intent(), a.f.hit_boxes);
  return a;
}

TEST(ActivateSpecial, EmptiesTheMeterCountsTheLocalUseAndCuesGo) {
  Activated a = activate(SpecialKind::Overclock);
  EXPECT_EQ(a.c.meter, 0.0f);
  EXPECT_EQ(a.f.xp.special_uses, 1u);
  EXPECT_EQ(a.f.cue_count(audio::SoundCue::Go), 1u);

  // The same activation under bot control leaves the use counter at zero, so the count follows the
  // controller and not the special.
  Activated bot = activate(SpecialKind::Overclock, [](CombatFixture&, sim::Champion& c) {
    c.controller = Controller::bot();
  });
  EXPECT_EQ(bot.f.xp.special_uses, 0u);
}

TEST(ActivateSpecial, LogsTheKindNameAndSlotAtDebug) {
  // The level and the sink list belong to the logger that the activation code also writes to, so
  // both are put back afterwards; otherwise later tests would inherit debug output. The pop_back
  // removes the right sink as long as nothing else is added in between.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
  // Prints just level and message. Without a timestamp the line can be compared as a whole, and
  // comparing the full vector also proves that no second line was logged.
  sink->set_pattern("%l %v");
  auto logger = eng::log::logger("quillmere::abilities");
  const auto level = logger->level();
  logger->set_level(spdlog::level::debug);
  logger->sinks().push_back(sink);
  activate(SpecialKind::Cataclysm);
  logger->sinks().pop_back();
  logger->set_level(level);
  EXPECT_EQ(sink->last_formatted(),
            std::vector<std::string>{"debug special Cataclysm by slot 2\n"});
}

TEST(ActivateSpecial, ShellShieldsAndRunsForItsDuration) {
  Activated a = activate(SpecialKind::Shell);
  // The shield and the running special get the same 5 s, held in two separate timers.
  EXPECT_EQ(a.c.shield_time, 5.0f);
  EXPECT_EQ(a.c.active_special, static_cast<std::uint8_t>(SpecialKind::Shell));
  EXPECT_EQ(a.c.special_left, 5.0f);
  EXPECT_EQ(a.c.special_charges, 0);
}

// own_team is the team of the champion that acts, expected.team the one that the effect is
// addressed to. They differ for Emp.
struct TeamEffectCase {
  std::string name;
  SpecialKind kind;
  std::uint8_t own_team;
  net::TeamEffect expected;
};

class TeamEffectSpecial : public ::testing::TestWithParam<TeamEffectCase> {};

TEST_P(TeamEffectSpecial, PushesOneEffectForTheRightTeam) {
  const TeamEffectCase& k = GetParam();
  Activated a = activate(k.kind, [&](CombatFixture&, sim::Champion& c) { c.team = k.own_team; });
  const auto effects = a.f.events<net::TeamEffect>();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].team, k.expected.team);
  EXPECT_EQ(effects[0].effect, k.expected.effect);
  EXPECT_EQ(effects[0].duration, k.expected.duration);
  EXPECT_EQ(effects[0].power, k.expected.power);
  // One outgoing message beside the one local event: the effect is also queued for sending, once.
  EXPECT_EQ(a.f.bus.outgoing.size(), 1u);
  // The duration travels inside the effect, so the champion itself has no running special and its
  // slot for one stays free.
  EXPECT_EQ(a.c.active_special, sim::NO_SPECIAL);
}

// Emp is tested from both teams because its target is the other one: 0 gives 1 and 1 gives 0.
// Overclock starts from team 1, which rules out a fixed team 0 for effects on the own side.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TeamEffectSpecial,
    ::testing::Values(
        TeamEffectCase{
            "armor", SpecialKind::Armor, 0, {0, net::TeamEffectKind::Armor, 12.0f, 30.0f}},
        TeamEffectCase{"overclock",
                       SpecialKind::Overclock,
                       1,
                       {1, net::TeamEffectKind::Overclock, 9.0f, 0.0f}},
        TeamEffectCase{
            "recon", SpecialKind::Recon, 0, {0, net::TeamEffectKind::Recon, 12.0f, 0.0f}},
        TeamEffectCase{
            "emp_from_team_0", SpecialKind::Emp, 0, {1, net::TeamEffectKind::Emp, 6.0f, 0.0f}},
        TeamEffectCase{
            "emp_from_team_1", SpecialKind::Emp, 1, {0, net::TeamEffectKind::Emp, 6.0f, 0.0f}}),
    [](const auto& info) { return info.param.name; });

struct RunningCase {
  std::string name;
  SpecialKind kind;
  float left;
  std::uint8_t charges;
};

class RunningSpecial : public ::testing::TestWithParam<RunningCase> {};

TEST_P(RunningSpecial, RunsWithItsTimeAndCharges) {
  const RunningCase& k = GetParam();
  Activated a = activate(k.kind);
  EXPECT_EQ(a.c.active_special, static_cast<std::uint8_t>(k.kind));
  EXPECT_EQ(a.c.special_left, k.left);
  EXPECT_EQ(a.c.special_charges, k.charges);
  // These kinds change the champion alone at the start; no event is raised until the special acts.
  EXPECT_TRUE(a.f.bus.local.empty());
}

// The 5 s of the Slam are a limit on waiting for the landing, not the duration in its catalogue
// row.
INSTANTIATE_TEST_SUITE_P(Kinds, RunningSpecial,
                         ::testing::Values(RunningCase{"frenzy", SpecialKind::Frenzy, 6.0f, 0},
                                           RunningCase{"cannon", SpecialKind::Cannon, 9.0f, 3},
                                           RunningCase{"jet", SpecialKind::Jet, 8.0f, 0},
                                           RunningCase{"slam_ignores_its_duration",
                                                       SpecialKind::Slam, 5.0f, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(ActivateSpecial, SlamLeapsOffTheGround) {
  // A leftover elapsed time must be cleared. With 3.0 s kept from an earlier special, the arming
  // time would already have passed and the Slam could blast on its first grounded frame.
  Activated a = activate(SpecialKind::Slam,
                         [](CombatFixture&, sim::Champion& c) { c.special_elapsed = 3.0f; });
  EXPECT_EQ(a.c.velocity.y, 15.0f);
  EXPECT_FALSE(a.c.grounded);
  EXPECT_EQ(a.c.special_elapsed, 0.0f);
}

struct DeviceCase {
  std::string name;
  SpecialKind kind;
  devices::DeviceKind device;
  glm::vec3 at;
};

class DeviceSpecial : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceSpecial, DeploysOneLiveDeviceWithItsRecord) {
  const DeviceCase& k = GetParam();
  // Moves the champion off the origin so that its feet at (1, 0, 2) and the aim point at (0, 0,
  // -10) cannot be confused.
  Activated a = activate(k.kind, [](CombatFixture&, sim::Champion& c) {
    c.position = {1.0f, 0.0f, 2.0f};
  });
  ASSERT_EQ(a.f.spawns.devices.size(), 1u);
  const weapons::DeviceSpawn& spawn = a.f.spawns.devices[0];
  // The expected numbers come from the catalogue, so rebalancing a row does not break this test.
  // What it fixes is the mapping: duration to life, power to damage.
  const catalogue::SpecialStats row = special_row(k.kind);
  EXPECT_TRUE(spawn.live);
  EXPECT_EQ(spawn.device.kind, static_cast<std::uint8_t>(k.device));
  EXPECT_NEAR(glm::distance(spawn.device.position, k.at), 0.0f, 1e-5f);
  EXPECT_EQ(spawn.device.life, row.duration);
  EXPECT_EQ(spawn.device.radius, row.radius);
  EXPECT_EQ(spawn.device.damage, row.power);
  EXPECT_EQ(spawn.device.slot, 2);
  EXPECT_EQ(spawn.device.source, 2);
  EXPECT_EQ(spawn.device.velocity, glm::vec3(0.0f));
  // The record must agree with the spawned device in kind, position, life and radius, since it
  // describes the same deployment.
  const auto records = a.f.records<net::DeviceRecord>();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, spawn.device.kind);
  EXPECT_EQ(records[0].position, spawn.device.position);
  EXPECT_EQ(records[0].life, row.duration);
  EXPECT_EQ(records[0].radius, row.radius);
}

// The aim point lies on the floor 10 m ahead; the cataclysm stands at the champion's feet.
INSTANTIATE_TEST_SUITE_P(Kinds, DeviceSpecial,
                         ::testing::Values(DeviceCase{"monsoon",
                                                      SpecialKind::Monsoon,
                                                      devices::DeviceKind::RainCloud,
                                                      {0.0f, 0.0f, -10.0f}},
                                           DeviceCase{"sentry",
                                                      SpecialKind::Sentry,
                                                      devices::DeviceKind::SentryTurret,
                                                      {0.0f, 0.3f, -10.0f}},
                                           DeviceCase{"cataclysm",
                                                      SpecialKind::Cataclysm,
                                                      devices::DeviceKind::CataclysmCharge,
                                                      {1.0f, 0.0f, 2.0f}}),
                         [](const auto& info) { return info.param.name; });

TEST(ActivateSpecial, CataclysmWarnsEveryone) {
  // Team 1 differs from the default team 0, so the warning must take its team from the champion.
  Activated a =
      activate(SpecialKind::Cataclysm, [](CombatFixture&, sim::Champion& c) { c.team = 1; });
  const auto warnings = a.f.events<net::Cataclysm>();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].team, 1);
}

TEST(ActivateSpecial, DeviceOverTheVoidStandsAtTheAimPoint) {
  // With the boxes cleared there is no floor to stand on, and the position has to equal the aim
  // point exactly.
  Activated a =
      activate(SpecialKind::Monsoon, [](CombatFixture& f, sim::Champion&) { f.boxes.clear(); });
  ASSERT_EQ(a.f.spawns.devices.size(), 1u);
  EXPECT_EQ(a.f.spawns.devices[0].device.position, glm::vec3(0.0f, 0.0f, -10.0f));
}

TEST(ActivateSpecial, BarrageLaysSixStrikesThatLandOneAfterAnother) {
  Activated a = activate(SpecialKind::Barrage);
  ASSERT_EQ(a.f.spawns.devices.size(), 6u);
  EXPECT_EQ(a.f.records<net::DeviceRecord>().size(), 6u);
  // Each strike lands 0.625 s after the one before: 1.0, then 1.0 + 0.625 = 1.625, up to 1.0 + 5 *
  // 0.625 = 4.125.
  const float lives[6] = {1.0f, 1.625f, 2.25f, 2.875f, 3.5f, 4.125f};
  for (int i = 0; i < 6; ++i) {
    const devices::Device& d = a.f.spawns.devices[i].device;
    // The first strike hits the aim point and the others spiral outwards around it. For i = 1, r =
    // 3.5 + 0.7 = 4.2 and the angle is 1.05 rad, giving x = 2.09 and z = -10 + 3.64 = -6.36. For i
    // = 5, r is 7.0.
    const float r = i == 0 ? 0.0f : 3.5f + 0.7f * static_cast<float>(i);
    const float angle = 1.05f * static_cast<float>(i);
    EXPECT_EQ(d.kind, static_cast<std::uint8_t>(devices::DeviceKind::OrbitalStrike)) << i;
    EXPECT_NEAR(d.life, lives[i], 1e-5f) << i;
    EXPECT_NEAR(d.position.x, r * std::cos(angle), 1e-4f) << i;
    EXPECT_NEAR(d.position.y, 0.0f, 1e-4f) << i;
    EXPECT_NEAR(d.position.z, -10.0f + r * std::sin(angle), 1e-4f) << i;
    EXPECT_EQ(d.radius, 3.4f);
    EXPECT_EQ(d.damage, 100.0f);
  }
}

// Muzzle at (0.35, 1.3, -0.5), aim straight along -z over the floor.
sim::Intent lance_intent() {
  sim::Intent i;
  i.special_pressed = true;
  // The x and y equal those of the muzzle, so the beam runs parallel to the z axis and a box's
  // sideways distance is simply its distance from x = 0.35.
  i.aim = {0.35f, 1.3f, -30.0f};
  return i;
}

// The limit beside the beam lies between 0.79 and 0.81 m, so slot 3 is hit and slot 5 is not. Slot
// 4 is on the attacker's own team, and slot 7 stands on the line but has the extra box flag set;
// neither may be hit.
TEST(SonicLance, HitsThroughWallsAndBesideTheLineEachEnemyOnce) {
  CombatFixture f;
  // The wall spans the beam between the muzzle at z = -0.5 and slot 1 at z = -6.
  f.boxes.push_back({{-3.0f, 0.0f, -4.2f}, {3.0f, 4.0f, -4.0f}});
  // Slot 1 stands behind the wall; the boxes of slots 3 and 5 end 0.79 and 0.81 m beside the line.
  f.hit_boxes = {box_at({0.35f, 0.0f, -6.0f}, 1, 1), box_at({1.54f, 0.0f, -12.0f}, 3, 1),
                 box_at({1.56f, 0.0f, -14.0f}, 5, 1), box_at({0.35f, 0.0f, -8.0f}, 4, 0),
                 box_at({0.35f, 0.0f, -9.0f}, 7, 1, true)};
  sim::Champion c = charged_champion(SpecialKind::Lance);
  weapons::CombatContext ctx = f.ctx();
  abilities::activate_special(ctx, c, lance_intent(), f.hit_boxes);
  const auto hits = f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].victim, 1);
  EXPECT_EQ(hits[1].victim, 3);
  for (const net::Hit& hit : hits) {
    EXPECT_EQ(hit.attacker, 2);
    EXPECT_EQ(hit.damage, 150.0f);
    EXPECT_EQ(hit.source, catalogue::SlotKind::Special);
    EXPECT_FALSE(hit.blast);
  }
  // Two hits of 150 add up on the marker: 2 * 150 = 300.
  EXPECT_FLOAT_EQ(f.marker.strength, 300.0f);
}

TEST(SonicLance, PaintsTwentyFourSplatsBelowASixtyMetreBeam) {
  CombatFixture f;
  // The slab reaches z = -100, beyond the end of the beam, so there is floor with its top at y = 0
  // below every splat.
  f.boxes = {{{-100.0f, -1.0f, -100.0f}, {100.0f, 0.0f, 100.0f}}};
  sim::Champion c = charged_champion(SpecialKind::Lance);
  weapons::CombatContext ctx = f.ctx();
  abilities::activate_special(ctx, c, lance_intent(), f.hit_boxes);
  const auto splats = f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 24u);
  for (std::size_t i = 0; i < splats.size(); ++i) {
    EXPECT_EQ(splats[i].y, 0) << i;
    EXPECT_EQ(splats[i].radius, 120) << i;
    // Splat coordinates are in centimetres. The muzzle gives -50, the first splat lies 2 m further
    // on at -250, and the rest follow every 2.5 m. The last, i = 23, is at -6000, which is 59.5 m
    // along the beam; another step would pass 60 m. The tolerance of 1 absorbs rounding.
    EXPECT_NEAR(splats[i].z, -50 - 200 - 250 * static_cast<int>(i), 1) << i;
  }
  const auto beams = f.records<net::BeamRecord>();
  ASSERT_EQ(beams.size(), 1u);
  // The beam is 60 m long from the muzzle at -0.5, although the aim point lies at -30: the aim
  // sets the direction, not the length.
  EXPECT_NEAR(beams[0].to.z, -60.5f, 1e-3f);
  ASSERT_EQ(f.spawns.beams.size(), 1u);
  EXPECT_EQ(f.cue_count(audio::SoundCue::Beam), 1u);
  EXPECT_EQ(f.marker.strength, 0.0f);
}

// Steps a champion's ability timers in frames of dt.
void step_abilities(CombatFixture& f, sim::Champion& c, float dt, int frames = 1) {
  for (int i = 0; i < frames; ++i) {
    weapons::CombatContext ctx = f.ctx();
    abilities::update_champion_abilities(ctx, c, dt, f.hit_boxes);
  }
}

// The frames add up to 0.10, 0.19 and 0.21 s, which places the arming time between the last two.
// The enemy stands 2 m away, inside the blast.
TEST(SeismicSlam, WaitsPastTheArmingTimeThenBlastsOnTheFirstGroundedFrame) {
  Activated a = activate(SpecialKind::Slam);
  a.f.hit_boxes = {box_at({2.0f, 0.0f, 0.0f}, 1, 1)};
  // Activation cleared this flag. Setting it back puts the champion on the ground from the first
  // frame, so elapsed time alone holds the blast back.
  a.c.grounded = true;
  step_abilities(a.f, a.c, 0.1f);
  step_abilities(a.f, a.c, 0.09f);
  EXPECT_TRUE(a.f.events<net::Hit>().empty());
  EXPECT_EQ(a.c.active_special, static_cast<std::uint8_t>(SpecialKind::Slam));
  step_abilities(a.f, a.c, 0.02f);
  const auto hits = a.f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].source, catalogue::SlotKind::Special);
  EXPECT_TRUE(hits[0].blast);
  const auto splats = a.f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 1u);
  EXPECT_EQ(splats[0].radius, 650);
  EXPECT_EQ(splats[0].y, 20);
  EXPECT_EQ(a.c.active_special, sim::NO_SPECIAL);
  EXPECT_EQ(a.c.special_left, 0.0f);
}

TEST(SeismicSlam, ThatNeverLandsEndsAfterFiveSecondsWithoutABlast) {
  Activated a = activate(SpecialKind::Slam);
  // 99 frames make 4.95 s, just short of the limit. Two more reach 5.05 s, so rounding near 5.0
  // cannot decide the result. The champion stays off the ground because activation cleared
  // grounded and nothing here sets it.
  step_abilities(a.f, a.c, 0.05f, 99);
  EXPECT_EQ(a.c.active_special, static_cast<std::uint8_t>(SpecialKind::Slam));
  step_abilities(a.f, a.c, 0.05f, 2);
  EXPECT_EQ(a.c.active_special, sim::NO_SPECIAL);
  EXPECT_TRUE(a.f.bus.local.empty());
}

TEST(UpdateAbilities, EndsARunningSpecialWhenItsTimeRunsOut) {
  Activated a = activate(SpecialKind::Cannon);
  step_abilities(a.f, a.c, 4.5f);
  EXPECT_EQ(a.c.special_charges, 3);
  // Both steps of 4.5 s are exact in floating point, so the time left is exactly zero: a special
  // ends on reaching zero, and its unused charges go with it.
  step_abilities(a.f, a.c, 4.5f);
  EXPECT_EQ(a.c.active_special, sim::NO_SPECIAL);
  EXPECT_EQ(a.c.special_charges, 0);
}

TEST(UpdateAbilities, SpitefulVictimLeavesAGrenadeOnce) {
  CombatFixture f;
  // Enemy and team mate stand equally far away on opposite sides, so the team alone decides who is
  // hit.
  f.hit_boxes = {box_at({1.0f, 0.0f, 0.0f}, 1, 1), box_at({-1.0f, 0.0f, 0.0f}, 4, 0)};
  sim::Champion c = charged_champion(SpecialKind::Shell);
  c.knocked_out = true;
  c.ko_blast = true;
  // Runs two frames: the first sets off the grenade and clears ko_blast, the second must add
  // neither a hit nor a splat.
  step_abilities(f, c, 0.016f, 2);
  EXPECT_FALSE(c.ko_blast);
  const auto hits = f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].victim, 1);
  EXPECT_EQ(hits[0].attacker, 2);
  EXPECT_EQ(hits[0].source, catalogue::SlotKind::Secondary);
  EXPECT_TRUE(hits[0].blast);
  const auto splats = f.events<paint::PaintSplat>();
  ASSERT_EQ(splats.size(), 1u);
  EXPECT_EQ(splats[0].radius, 340);
  EXPECT_EQ(splats[0].y, 30);
  EXPECT_GT(f.marker.strength, 0.0f);
}

TEST(UpdateAbilities, CountsStatusTimersDownToZeroButKeepsArmour) {
  CombatFixture f;
  sim::Champion c = charged_champion(SpecialKind::Shell);
  c.shield_time = 1.0f;
  // Shorter than the step of 0.05 s, so plain subtraction would give -0.04; the timer has to stop
  // at zero.
  c.overclock = 0.01f;
  c.emp = 2.0f;
  c.marked = 0.5f;
  c.armour = 30.0f;
  step_abilities(f, c, 0.05f);
  EXPECT_FLOAT_EQ(c.shield_time, 0.95f);
  EXPECT_EQ(c.overclock, 0.0f);
  EXPECT_FLOAT_EQ(c.emp, 1.95f);
  EXPECT_FLOAT_EQ(c.marked, 0.45f);
  EXPECT_EQ(c.armour, 30.0f);

  // Copied after the first step, so marked starts at 0.45 and shield_time at 0.95. For a remote
  // champion marked still counts down, to 0.40, but the shield stays, the Jet does not end
  // although 0.01 s is less than the step, and the grenade is not set off.
  sim::Champion remote = c;
  remote.controller = Controller::remote({});
  remote.active_special = static_cast<std::uint8_t>(SpecialKind::Jet);
  remote.special_left = 0.01f;
  remote.ko_blast = true;
  step_abilities(f, remote, 0.05f);
  EXPECT_FLOAT_EQ(remote.marked, 0.4f);
  EXPECT_FLOAT_EQ(remote.shield_time, 0.95f);
  EXPECT_EQ(remote.active_special, static_cast<std::uint8_t>(SpecialKind::Jet));
  EXPECT_TRUE(remote.ko_blast);
  EXPECT_TRUE(f.bus.local.empty());
}

TEST(Intel, RevealTimersStopAtZero) {
  abilities::Intel intel;
  // One timer outlasts the step and one does not: 1.0 becomes 0.95, while 0.02 is cut off at zero
  // instead of turning negative.
  intel.reveal = {1.0f, 0.02f};
  abilities::step_intel(intel, 0.05f);
  EXPECT_FLOAT_EQ(intel.reveal[0], 0.95f);
  EXPECT_EQ(intel.reveal[1], 0.0f);
}

}  // namespace
}  // namespace quillmere::testing
