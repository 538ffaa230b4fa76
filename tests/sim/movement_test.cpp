// Movement: the collision slide, the per-step champion rules, and scripted matches.
#include "sim/movement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

#include "support/movement_runner.hpp"

namespace quillmere::sim {
namespace {

using testing::test_arena;
using testing::test_box;

// Tests movement at three levels, from bare collision up to whole frames. The slide tests pass a
// position and velocity through hand-built boxes; the step tests run the champion rules on one
// champion with an arena, paint grid and clock supplied directly; the match tests drive a
// MovementRunner, editing its champion and intent between frames. Direct steps mostly use 0.05 s,
// the longest step the match tests allow, while matches run at 60 frames per second. Boxes and
// paint radii are given in centimetres, positions and speeds in metres.
constexpr float FRAME = 1.0f / 60.0f;

// The default of 10 s into a 180 s match lies outside the closing rush window; tests that care
// about the time pass their own.
MatchClock playing_clock(float elapsed = 10.0f) {
  MatchClock clock;
  clock.phase = MatchPhase::Playing;
  clock.duration = 180.0f;
  clock.elapsed = elapsed;
  return clock;
}

// A neutral champion: plain speeds and factors 1.
Champion test_champion(glm::vec3 at) {
  // Both mobility factors are set to 1 so that no weapon scales the speeds the tests expect.
  Champion c;
  c.controller = Controller::local();
  c.position = at;
  c.stats.primary.mobility = 1.0f;
  c.stats.primary.mobility_firing = 1.0f;
  return c;
}

// Takes the centre in metres but the radius in centimetres, so a radius of 300 reaches 3 m. The
// casts truncate toward zero, which loses nothing for the whole-metre centres used here.
void paint_disc(paint::PaintGrid& grid, const arena::Arena& arena, glm::vec3 at_m, int radius_cm,
                std::uint8_t team) {
  paint::PaintSplat splat;
  splat.x = static_cast<std::int32_t>(at_m.x * 100.0f);
  splat.y = static_cast<std::int32_t>(at_m.y * 100.0f);
  splat.z = static_cast<std::int32_t>(at_m.z * 100.0f);
  splat.radius = static_cast<std::uint16_t>(radius_cm);
  splat.team = team;
  splat.stamp = 1u << 20;
  paint::paint_splat(grid, arena, splat);
}

// One ledge and the expected resting place: the ledge top is in centimetres, the end position in
// metres.
struct SlideCase {
  const char* name;
  int box_top_cm;
  bool grounded;
  float end_x;
  float end_y;
};

// The box face is at x 1.2 and the move would reach 1 + 10 * 0.05 = 1.5. A grounded champion
// climbs tops up to 0.62 m and completes the move; at 0.63 m, or in the air, it is blocked. The
// blocked position is 1.2 - 0.401 = 0.799, behind the start at 1.0, because it is measured from
// the face and not from where the move began.
TEST(MoveAndSlide, StepsUpLowLedgesOnlyWhenGrounded) {
  const SlideCase cases[] = {
      {"half metre step climbed", 50, true, 1.0f + 10.0f * 0.05f, 0.5f},
      {"0.62 m step climbed", 62, true, 1.0f + 10.0f * 0.05f, 0.62f},
      {"0.63 m step blocks", 63, true, 1.2f - 0.401f, 0.0f},
      {"half metre step in the air blocks", 50, false, 1.2f - 0.401f, 0.0f},
  };
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    const arena::Arena arena = test_arena({test_box({120, 0, -500}, {500, c.box_top_cm, 500})});
    const SlideResult r = move_and_slide(arena, {1.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f},
                                         STANDING_HEIGHT, c.grounded, 0.05f);
    EXPECT_FLOAT_EQ(r.position.x, c.end_x);
    EXPECT_NEAR(r.position.y, c.end_y, 1e-6f);
    // An end height of 0 means the ledge was not climbed, so the same column also tells whether a
    // wall hit is expected.
    const bool blocked = c.end_y == 0.0f;
    EXPECT_EQ(r.wall.has_value(), blocked);
    if (blocked) {
      EXPECT_EQ(*r.wall, (WallHit{0, 1}));
      EXPECT_EQ(r.velocity.x, 0.0f);
    }
  }
}

// Both faces lie at 1.0 and the move would take each axis from 0.5 to 0.7, so the body meets both.
// Each axis is stopped at 0.599 on its own, but there is room to report only one wall, and that is
// the one on z (axis 2).
TEST(MoveAndSlide, CornerStopsBothAxesAndReportsZ) {
  const arena::Arena arena = test_arena(
      {test_box({100, 0, -500}, {500, 300, 500}), test_box({-500, 0, 100}, {500, 300, 500})});
  const SlideResult r =
      move_and_slide(arena, {0.5f, 0.0f, 0.5f}, {4.0f, 0.0f, 4.0f}, STANDING_HEIGHT, true, 0.05f);
  EXPECT_EQ(r.velocity.x, 0.0f);
  EXPECT_EQ(r.velocity.z, 0.0f);
  EXPECT_FLOAT_EQ(r.position.x, 1.0f - 0.401f);
  EXPECT_FLOAT_EQ(r.position.z, 1.0f - 0.401f);
  EXPECT_EQ(*r.wall, (WallHit{2, 1}));
}

// The fall would go from 0.1 to -0.15 and is held at the floor. The jump would go from 1.1 to
// 1.575, putting a 1.8 m body's head at 3.375, so it stops 1 mm under the slab at 3.0. Both lose
// their vertical speed, but only the fall ends grounded.
TEST(MoveAndSlide, LandsOnTopsAndBumpsUndersides) {
  const arena::Arena arena = test_arena({test_box({-500, 300, -500}, {500, 400, 500})});
  const SlideResult fall =
      move_and_slide(arena, {0.0f, 0.1f, 0.0f}, {0.0f, -5.0f, 0.0f}, STANDING_HEIGHT, false, 0.05f);
  EXPECT_EQ(fall.position.y, 0.0f);
  EXPECT_TRUE(fall.grounded);
  EXPECT_EQ(fall.velocity.y, 0.0f);
  const SlideResult jump =
      move_and_slide(arena, {0.0f, 1.1f, 0.0f}, {0.0f, 9.5f, 0.0f}, STANDING_HEIGHT, true, 0.05f);
  EXPECT_FLOAT_EQ(jump.position.y, 3.0f - 1.8f - 0.001f);
  EXPECT_FALSE(jump.grounded);
  EXPECT_EQ(jump.velocity.y, 0.0f);
  arena::Arena empty;
  // With nothing to hit, the result is plain position plus velocity times time: 5 - 2 * 0.5 = 4
  // for y. Gravity is not added here, so callers must already have put it into the velocity.
  const SlideResult free =
      move_and_slide(empty, {0.0f, 5.0f, 0.0f}, {1.0f, -2.0f, 3.0f}, STANDING_HEIGHT, false, 0.5f);
  EXPECT_EQ(free.position, (glm::vec3{0.5f, 4.0f, 1.5f}));
  EXPECT_FALSE(free.wall);
}

// Acting ends the shield at 2.0 s left or less, but not at 2.2 s, so input held at the moment of
// spawning does not waste it. The step does not count the time down itself: the idle case still
// has exactly 1.0 afterwards. It does drop the flag once the time is 0.
TEST(MoveChampionStep, SpawnShieldEndsOnActingOnlyBelowTheCut) {
  struct Case {
    const char* name;
    float shield_time;
    bool fire;
    bool special;
    float shield_after;
    bool flag_after;
  };
  const Case cases[] = {
      {"firing 0.3 s in keeps it", 2.2f, true, false, 2.2f, true},
      {"firing with 1.9 s left ends it", 1.9f, true, false, 0.0f, false},
      {"a special with 2.0 s left ends it", 2.0f, false, true, 0.0f, false},
      {"idle keeps it while time is left", 1.0f, false, false, 1.0f, true},
      {"idle drops the flag once run out", 0.0f, false, false, 0.0f, false},
  };
  const arena::Arena arena = test_arena({});
  const paint::PaintGrid grid = paint::paint_grid_new(arena);
  const MatchClock clock = playing_clock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Champion champion = test_champion({0.0f, 0.0f, 0.0f});
    champion.spawn_shield = true;
    champion.shield_time = c.shield_time;
    Intent intent;
    intent.fire = c.fire;
    intent.special_pressed = c.special;
    move_champion_step(champion, intent, {arena, grid, clock}, 0.05f);
    EXPECT_EQ(champion.shield_time, c.shield_after);
    EXPECT_EQ(champion.spawn_shield, c.flag_after);
  }
}

// The match is 180 s long, so the closing window opens at 150 s. Both limits are strict: exactly
// 30.0 s played is too late for the opening rush, and exactly 30.0 s left is too early for the
// closing one. Past the end the time left is negative, at 185 s it is -5, and the closing rush
// must stay on.
TEST(MoveChampionStep, PerkRushWindows) {
  struct Case {
    const char* name;
    catalogue::PerkFlag flag;
    float elapsed;
    float fresh_spawn;
    bool active;
  };
  const Case cases[] = {
      {"opening rush at 29.9 s", catalogue::PerkFlag::OpeningRush, 29.9f, 0.0f, true},
      {"opening rush over at 30 s", catalogue::PerkFlag::OpeningRush, 30.0f, 0.0f, false},
      {"closing rush off with 30.0 s left", catalogue::PerkFlag::ClosingRush, 150.0f, 0.0f, false},
      {"closing rush on just after", catalogue::PerkFlag::ClosingRush, 150.01f, 0.0f, true},
      {"closing rush on past the length", catalogue::PerkFlag::ClosingRush, 185.0f, 0.0f, true},
      {"respawn rush while fresh", catalogue::PerkFlag::RespawnRush, 100.0f, 0.1f, true},
      {"respawn rush over", catalogue::PerkFlag::RespawnRush, 100.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Champion champion = test_champion({});
    // Assigns the flag set outright, leaving a single perk, so no other window can make the result
    // true.
    champion.stats.perks.flags = catalogue::perk_flag(c.flag);
    champion.fresh_spawn = c.fresh_spawn;
    EXPECT_EQ(perk_bonus_active(champion, playing_clock(c.elapsed)), c.active);
  }
}

// Standing on neutral floor gives 7 per second, or 50.35 after the 0.05 s step, and swimming gives
// 36, or 51.8. Firing stops the refill on foot but not while swimming. Being slowed leaves a net
// gain of 1 per second in place of 7.
TEST(MoveChampionStep, InkRatesByFootingAndFiring) {
  struct Case {
    const char* name;
    bool own_paint;
    bool dive;
    bool fire;
    float slowed;
    float per_second;
  };
  const Case cases[] = {
      {"standing on neutral floor", false, false, false, 0.0f, 7.0f},
      {"firing on foot", false, false, true, 0.0f, 0.0f},
      {"swimming in own paint", true, true, false, 0.0f, 36.0f},
      {"swimming keeps refilling while firing", true, true, true, 0.0f, 36.0f},
      {"slowed drains", false, false, false, 1.0f, 1.0f},
  };
  const arena::Arena arena = test_arena({});
  paint::PaintGrid own = paint::paint_grid_new(arena);
  paint_disc(own, arena, {0.0f, 0.0f, 0.0f}, 300, 0);
  const paint::PaintGrid bare = paint::paint_grid_new(arena);
  const MatchClock clock = playing_clock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Champion champion = test_champion({0.0f, 0.0f, 0.0f});
    // Half a tank leaves room both ways, so neither the full nor the empty limit can hide a wrong
    // rate.
    champion.ink = 50.0f;
    champion.slowed = c.slowed;
    // Footing and submersion are set to agree with the grid beforehand, so one step measures the
    // settled rate and not the change into it.
    champion.footing = c.own_paint ? Footing::OwnPaint : Footing::Neutral;
    champion.submerged = c.dive;
    Intent intent;
    intent.dive = c.dive;
    intent.fire = c.fire;
    move_champion_step(champion, intent, {arena, c.own_paint ? own : bare, clock}, 0.05f);
    EXPECT_EQ(champion.swimming, c.own_paint && c.dive);
    EXPECT_NEAR(champion.ink, 50.0f + c.per_second * 0.05f, 1e-4f);
  }
}

// Enemy paint and healing form a cycle at 40 health. Paint clamps 40.5 to 40 and restarts the
// damage timer; at 40 it does no more harm, so the timer runs on. Once it passes 1.5 s, one step
// heals 0.9 to 40.9, which makes the champion vulnerable again, and the next step returns it to 40
// with the timer at 0.
TEST(MoveChampionStep, EnemyPaintStopsAtFortyAndRegenerationTakesTurns) {
  const arena::Arena arena = test_arena({});
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  paint_disc(grid, arena, {0.0f, 0.0f, 0.0f}, 300, 1);
  const MatchClock clock = playing_clock();
  Champion c = test_champion({0.0f, 0.0f, 0.0f});
  c.footing = Footing::EnemyPaint;
  c.health = 40.5f;
  c.since_damage = 0.0f;
  const Intent idle;
  move_champion_step(c, idle, {arena, grid, clock}, 0.05f);
  EXPECT_EQ(c.health, 40.0f);
  EXPECT_EQ(c.since_damage, 0.0f);
  // Health stands at 40 until the heal delay has passed; then one tick regenerates.
  int ticks = 0;
  // The exact comparison works because health is clamped to 40 and not merely brought near it. The
  // limit of 100 steps, or 5 s, ends the loop if healing never begins.
  while (c.health == 40.0f && ticks < 100) {
    move_champion_step(c, idle, {arena, grid, clock}, 0.05f);
    ++ticks;
  }
  EXPECT_GT(c.since_damage, 1.5f);
  EXPECT_LT(c.since_damage, 1.5f + 0.05f + 1e-4f);
  EXPECT_FLOAT_EQ(c.health, 40.9f);
  move_champion_step(c, idle, {arena, grid, clock}, 0.05f);
  EXPECT_EQ(c.health, 40.0f);
  EXPECT_EQ(c.since_damage, 0.0f);
}

// Before play the step must ignore jump, dive and movement alike. Health starts at 80, well above
// the floor of 40, and the damage timer at 0, so paint damage would show and healing could not
// mask it.
TEST(MoveChampionStep, NoEnemyPaintDamageOrJumpBeforePlay) {
  const arena::Arena arena = test_arena({});
  paint::PaintGrid grid = paint::paint_grid_new(arena);
  paint_disc(grid, arena, {0.0f, 0.0f, 0.0f}, 300, 1);
  MatchClock clock = playing_clock();
  clock.phase = MatchPhase::Countdown;
  Champion c = test_champion({0.0f, 0.0f, 0.0f});
  c.footing = Footing::EnemyPaint;
  c.health = 80.0f;
  c.since_damage = 0.0f;
  Intent intent;
  intent.jump = true;
  intent.dive = true;
  intent.move = {1.0f, 0.0f};
  move_champion_step(c, intent, {arena, grid, clock}, 0.05f);
  EXPECT_EQ(c.health, 80.0f);
  EXPECT_FALSE(c.submerged);
  EXPECT_TRUE(c.grounded);
  EXPECT_EQ(c.position.x, 0.0f);
}

// The slab's underside is at 1.2 m, too low for the 1.8 m standing height, so releasing dive
// cannot bring the champion up. At x 5 it is clear of the slab, which ends at x 3, and the same
// idle intent surfaces it.
TEST(MoveChampionStep, StaysSubmergedUnderALowCeiling) {
  const arena::Arena arena = test_arena({test_box({-300, 120, -300}, {300, 200, 300})});
  const paint::PaintGrid grid = paint::paint_grid_new(arena);
  const MatchClock clock = playing_clock();
  Champion c = test_champion({0.0f, 0.0f, 0.0f});
  c.submerged = true;
  const Intent surface;
  move_champion_step(c, surface, {arena, grid, clock}, 0.05f);
  EXPECT_TRUE(c.submerged);
  c.position.x = 5.0f;
  move_champion_step(c, surface, {arena, grid, clock}, 0.05f);
  EXPECT_FALSE(c.submerged);
}

// Vertical speed is three times the distance to the hover height, limited to 7 upward and 4
// downward. At 3.9 m that is 0.1 * 3 = 0.3; at 0.5 m it would be 10.5 and is capped at 7; at 40 m
// it would be -108 and is held at -4. With no ground below, the target is height 4 itself.
TEST(MoveChampionStep, JetHoversFourMetresAboveGroundOrAtFourOverVoid) {
  const arena::Arena floor = test_arena({});
  const arena::Arena void_arena = arena::layout_paint_surfaces({});
  const paint::PaintGrid grid = paint::paint_grid_new(floor);
  const paint::PaintGrid void_grid = paint::paint_grid_new(void_arena);
  const MatchClock clock = playing_clock();
  struct Case {
    const char* name;
    const arena::Arena* arena;
    const paint::PaintGrid* grid;
    float y;
    float vertical;
  };
  const Case cases[] = {
      {"sinks toward 4 m over void", &void_arena, &void_grid, 40.0f, -4.0f},
      {"rises toward 4 m over void", &void_arena, &void_grid, 3.0f, 3.0f},
      {"rise is capped", &floor, &grid, 0.5f, 7.0f},
      {"holds near 4 m above the floor", &floor, &grid, 3.9f, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Champion champion = test_champion({0.0f, c.y, 0.0f});
    champion.grounded = false;
    champion.active_special = static_cast<std::uint8_t>(catalogue::SpecialKind::Jet);
    // No time passes, so the vertical speed is read before it moves the champion.
    move_champion_step(champion, Intent{}, {*c.arena, *c.grid, clock}, 0.0f);
    EXPECT_NEAR(champion.velocity.y, c.vertical, 1e-4f);
  }
}

// The grid is const and the returned points are not painted into it, so the floor stays bare and a
// champion standing still keeps producing splats. The timer starts afresh after each one without
// carrying the remainder; carrying it would give more than 15 in the second.
TEST(FeetSplatPoint, EverySixHundredthsWhileFiringOverBareFloor) {
  const arena::Arena arena = test_arena({});
  const paint::PaintGrid grid = paint::paint_grid_new(arena);
  Champion c = test_champion({0.0f, 0.0f, 0.0f});
  c.firing = true;
  int splats = 0;
  for (int frame = 0; frame < 60; ++frame) {
    if (feet_splat_point(c, arena, grid, FRAME)) ++splats;
  }
  // 0.06 s spans four frames of 1/60 s.
  EXPECT_EQ(splats, 15);
  struct Case {
    const char* name;
    void (*change)(Champion&);
  };
  // Each change breaks one condition on a champion that would otherwise splat on its very first
  // call, as the airborne case below does. The void case needs both edits: off the ground, and at
  // x 30, beyond the test floor.
  const Case quiet[] = {
      {"not firing", [](Champion& x) { x.firing = false; }},
      {"knocked out", [](Champion& x) { x.knocked_out = true; }},
      {"submerged", [](Champion& x) { x.submerged = true; }},
      {"out of ink", [](Champion& x) { x.ink = 0.9f; }},
      {"airborne over void", [](Champion& x) { x.grounded = false, x.position.x = 30.0f; }},
  };
  for (const Case& q : quiet) {
    SCOPED_TRACE(q.name);
    Champion x = test_champion({0.0f, 0.0f, 0.0f});
    x.firing = true;
    q.change(x);
    EXPECT_FALSE(feet_splat_point(x, arena, grid, FRAME));
  }
  Champion air = test_champion({0.0f, 3.0f, 0.0f});
  air.firing = true;
  air.grounded = false;
  // An airborne champion still paints when there is floor beneath it: the point is dropped from
  // height 3 to the floor at 0.
  EXPECT_EQ(feet_splat_point(air, arena, grid, FRAME), (glm::vec3{0.0f, 0.0f, 0.0f}));
}

// Repeats the ledge limit through whole frames, where speed is built up from the intent and not
// handed in. The higher box has its face at x 2, so the runner must come to rest at 2 - 0.401 =
// 1.599 and be marked as against a wall.
TEST(MovementMatch, RunsUpHalfMetreStepAndStopsAtHigherOne) {
  struct Case {
    const char* name;
    int top_cm;
    bool on_top;
  };
  for (const Case& c : {Case{"0.5 m step", 50, true}, Case{"0.63 m step", 63, false}}) {
    SCOPED_TRACE(c.name);
    testing::MovementRunner run(test_arena({test_box({200, 0, -500}, {600, c.top_cm, 500})}));
    run.start_playing();
    run.edit([](Champion& ch, Intent& in) {
      // Position and velocity are both overwritten, so nothing left from the match's spawn affects
      // the run-up.
      ch.position = {0.0f, 0.0f, 0.0f};
      ch.velocity = glm::vec3{0.0f};
      in.yaw = -std::numbers::pi_v<float> / 2.0f;
      in.move = {1.0f, 0.0f};
    });
    run.step(60);
    const Champion ch = run.champion();
    if (c.on_top) {
      EXPECT_NEAR(ch.position.y, 0.5f, 1e-5f);
      EXPECT_GT(ch.position.x, 2.0f);
    } else {
      EXPECT_EQ(ch.position.y, 0.0f);
      EXPECT_FLOAT_EQ(ch.position.x, 2.0f - 0.401f);
      EXPECT_TRUE(ch.against_wall);
    }
  }
}

// The wall spans x 3 to 4 and is 2.5 m high. A 3 m splat centred on its face reaches the floor
// where the swimmer starts as well as the wall, so it can dive at once, swim to the wall and climb
// without leaving its own paint.
TEST(MovementMatch, ClimbsOwnPaintWallAndHopsOverTheTop) {
  arena::Arena arena = test_arena({test_box({300, 0, -300}, {400, 250, 300})});
  testing::MovementRunner run(arena);
  run.start_playing();
  paint_disc(run.resource<paint::PaintGrid>(), run.resource<arena::Arena>(), {3.0f, 1.0f, 0.0f},
             300, 0);
  run.edit([](Champion& ch, Intent& in) {
    ch.position = {1.0f, 0.0f, 0.0f};
    in.dive = true;
    in.move = {1.0f, 0.0f};
  });
  bool climbed = false;
  bool hopped = false;
  // Stops on the first hop, or after 2 s if there is none. At 7.5 m/s the climb of 2.5 m takes
  // about a third of a second, so the limit is generous.
  for (int frame = 0; frame < 120 && !hopped; ++frame) {
    const bool was_climbing = run.champion().climbing;
    run.step();
    const Champion ch = run.champion();
    if (ch.climbing) {
      climbed = true;
      EXPECT_FLOAT_EQ(ch.position.x, 3.0f - 0.401f);
      // Climb speed is checked only from the second climbing frame, since the first is the change
      // from swimming and may not have the full speed yet.
      if (was_climbing) {
        EXPECT_EQ(ch.velocity.y, 7.5f);
      }
    }
    if (was_climbing && !ch.climbing) {
      hopped = true;
      EXPECT_GE(ch.velocity.y, 5.0f);
    }
  }
  EXPECT_TRUE(climbed);
  EXPECT_TRUE(hopped);
  // The hop clears the 2.5 m top and carries the swimmer over the 1 m thick wall.
  float highest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    run.step();
    highest = std::max(highest, run.champion().position.y);
  }
  EXPECT_GT(highest, 2.5f);
  // Beyond the far face at 4 m by 0.4 m, so the body has left the wall's top completely.
  EXPECT_GT(run.champion().position.x, 4.4f);
}

// Uses the runner's default arena, since the test arenas are built from boxes alone. The champion
// is put at the bottom centre of the pad's area and given 3 s to fly and land. Landing is allowed
// 2 m of drift on the ground but only 0.3 m in height, so a fall to a lower floor fails.
TEST(MovementMatch, LiftPadCarriesChampionToItsTarget) {
  testing::MovementRunner run;
  run.start_playing();
  const arena::LiftPad pad = run.resource<arena::Arena>().pads.at(0);
  const glm::vec3 centre = (pad.area_min + pad.area_max) * 0.5f;
  run.edit([&](Champion& ch, Intent&) { ch.position = {centre.x, pad.area_min.y, centre.z}; });
  run.step(180);
  const Champion ch = run.champion();
  EXPECT_TRUE(ch.grounded);
  EXPECT_NEAR(ch.position.y, pad.target.y, 0.3f);
  EXPECT_LT(glm::length(glm::vec2{ch.position.x - pad.target.x, ch.position.z - pad.target.z}),
            2.0f);
}

// Measures the refill in a running match. The refill perk is set to 1 so the loadout cannot scale
// the rate, and half a second of swimming then adds 18 to reach 38.
TEST(MovementMatch, SwimmingRefillsAtSwimRateAndFiringOnFootStops) {
  testing::MovementRunner run(test_arena({}));
  run.start_playing();
  paint_disc(run.resource<paint::PaintGrid>(), run.resource<arena::Arena>(), {0.0f, 0.0f, 0.0f},
             400, 0);
  run.edit([](Champion& ch, Intent& in) {
    ch.position = {0.0f, 0.0f, 0.0f};
    ch.stats.perks.refill = 1.0f;
    in.dive = true;
  });
  // Gives the champion time to submerge before the tank is set to 20, so the measured 30 frames
  // are spent swimming from the start.
  run.step(2);
  run.edit([](Champion& ch, Intent&) { ch.ink = 20.0f; });
  run.step(30);
  EXPECT_TRUE(run.champion().swimming);
  EXPECT_NEAR(run.champion().ink, 20.0f + 36.0f * 0.5f, 1e-3f);
  // Shots that cost nothing, so only the refill could change the ink.
  run.edit([](Champion& ch, Intent& in) {
    ch.stats.primary.ink_per_shot = 0.0f;
    in.dive = false;
    in.fire = true;
  });
  // One frame lets the champion surface before the ink is read. From then on the amount must not
  // change at all, hence the exact comparison.
  run.step();
  const float ink = run.champion().ink;
  run.step(30);
  EXPECT_FALSE(run.champion().submerged);
  EXPECT_EQ(run.champion().ink, ink);
}

// Eight seconds leave time for several rounds of the heal and damage cycle. The lowest value must
// be exactly 40, and the last at most one frame's healing above it, 18 / 60 = 0.3, because the
// paint takes back what was healed.
TEST(MovementMatch, EnemyPaintNeverTakesHealthBelowForty) {
  testing::MovementRunner run(test_arena({}));
  run.start_playing();
  paint_disc(run.resource<paint::PaintGrid>(), run.resource<arena::Arena>(), {0.0f, 0.0f, 0.0f},
             400, 1);
  run.edit([](Champion& ch, Intent&) {
    ch.position = {0.0f, 0.0f, 0.0f};
    // Clears what is left of the spawn shield so it plays no part in the damage measured.
    ch.shield_time = 0.0f;
    ch.stats.perks.enemy_paint_damage = 1.0f;
  });
  float lowest = 100.0f;
  for (int frame = 0; frame < 480; ++frame) {
    run.step();
    lowest = std::min(lowest, run.champion().health);
  }
  EXPECT_EQ(lowest, 40.0f);
  EXPECT_LE(run.champion().health, 40.0f + 18.0f / 60.0f + 1e-4f);
}

// A 0.2 s frame moves the champion by only 0.05 s, which keeps a stall from carrying it a long way
// in one slide. The feet timer is not limited and drops by the full 0.2 to 0.8. Height 10 keeps
// the champion airborne, so air control applies.
TEST(MovementMatch, LongFrameMovesOnlyTheLargestStepButFeetTimerTakesItAll) {
  testing::MovementRunner run(test_arena({}));
  run.start_playing();
  run.set_frame(0.2);
  run.edit([](Champion& ch, Intent&) {
    ch.position = {0.0f, 10.0f, 0.0f};
    ch.velocity = {10.0f, 0.0f, 0.0f};
    ch.grounded = false;
    ch.feet_timer = 1.0f;
  });
  run.step();
  const Champion ch = run.champion();
  // Air control of 16 m/s² toward no wish, for 0.05 s.
  EXPECT_FLOAT_EQ(ch.velocity.x, 10.0f - 16.0f * 0.05f);
  // Position uses the speed after it was changed: 9.2 * 0.05 = 0.46, where the old speed would
  // give 0.5.
  EXPECT_FLOAT_EQ(ch.position.x, (10.0f - 16.0f * 0.05f) * 0.05f);
  EXPECT_FLOAT_EQ(ch.feet_timer, 0.8f);
}

// Unlike the direct feet test, splats here go into the match, and a full second of firing on one
// spot yields just one. Shifting the champion 0.6 m, past the half metre, allows exactly one more.
TEST(MovementMatch, FiringOnTheSpotPaintsOnceUntilMovedHalfAMetre) {
  testing::MovementRunner run(test_arena({}));
  run.start_playing();
  // Holding fire with shots dearer than the tank: firing, with no shots of its own to paint.
  run.edit([](Champion& ch, Intent& in) {
    ch.position = {0.0f, 0.0f, 0.0f};
    ch.stats.primary.ink_per_shot = 1000.0f;
    in.fire = true;
  });
  run.step(60);
  // Held by reference, so the count checked at the end includes the splat added after the champion
  // is moved.
  auto& splats = run.resource<testing::PaintedSplats>().splats;
  ASSERT_EQ(splats.size(), 1u);
  EXPECT_EQ(splats[0].radius, 73);
  EXPECT_EQ(splats[0].team, 0);
  // The seed is 31 times the event counter, cut to 16 bits. Reading the counter after the run
  // works only while no later event has advanced it.
  EXPECT_EQ(splats[0].seed, static_cast<std::uint16_t>(31 * run.clock().event_counter));
  run.edit([](Champion& ch, Intent&) { ch.position.x = 0.6f; });
  run.step(60);
  EXPECT_EQ(splats.size(), 2u);
}

}  // namespace
}  // namespace quillmere::sim
