// Zone presence and paint, captures and their banners, holding points, the moving hot spot,
// Harvest cores and the winning score.
#include "modes/zone_status.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "arena/arena.hpp"
#include "paint/paint_grid.hpp"
#include "shared/team_colours.hpp"

namespace quillmere::modes {
namespace {

// Tests that need a knocked-out, local or remote champion set that flag on the result. Slot 1 is
// just the default; tests that check who acted pass their own slots.
ZoneChampion standing(glm::vec3 position, std::uint8_t team, std::uint8_t slot = 1) {
  ZoneChampion champion;
  champion.position = position;
  champion.team = team;
  champion.slot = slot;
  return champion;
}

modes::Zone zone_at(glm::vec3 position) {
  modes::Zone zone;
  zone.name = "A";
  zone.position = position;
  return zone;
}

// The real level, built once for the tests that paint or probe it.
struct Level {
  // The arena has to stay declared before the grid: members are initialised in declaration order,
  // and the grid is built from the finished arena.
  arena::Arena arena = arena::build_arena_boxes();
  paint::PaintGrid grid = paint::paint_grid_new(arena);

  // Splats are placed in whole centimetres, so the centre is scaled by 100 and rounded to the
  // nearest, which keeps -18.0 m at -1800 even if the product falls a hair short. The radius is
  // already in centimetres and passes unscaled.
  void paint_disc(glm::vec3 centre, std::uint16_t radius_cm, std::uint8_t team) {
    paint::PaintSplat splat;
    splat.x = static_cast<std::int32_t>(std::lround(centre.x * 100.0f));
    splat.y = static_cast<std::int32_t>(std::lround(centre.y * 100.0f));
    splat.z = static_cast<std::int32_t>(std::lround(centre.z * 100.0f));
    splat.radius = radius_cm;
    splat.team = team;
    splat.stamp = 16;
    paint::paint_splat(grid, arena, splat);
  }
};

TEST(HotspotRow, FollowsTheFortyFiveSecondPeriodsModuloFive) {
  const struct {
    float elapsed;
    std::uint64_t row;
  } cases[] = {{-3.0f, 0},  {0.0f, 0},   {44.9f, 0},  {45.0f, 1}, {90.0f, 2},   {179.9f, 3},
               {180.0f, 4}, {225.0f, 0}, {270.0f, 1}, {NAN, 0},   {INFINITY, 0}};
  // The row is the number of whole 45 s periods modulo 5: 179.9 s is still period 3, and 225 s is
  // period 5, which wraps to 0. Negative, NaN and infinite times must give row 0, because
  // converting such a float to an unsigned integer is undefined in C++.
  for (const auto& c : cases) EXPECT_EQ(hotspot_row(c.elapsed), c.row) << c.elapsed;
}

// Horizontal distance is measured as a circle of 3 m and height separately, up to 2.5 m either
// way. The point at 2.0 and 2.3 is under 3 m on each axis, yet sqrt(4 + 5.29) = 3.05 leaves it
// out. The edge cases are exact in binary, so they really test that the limit is inclusive.
TEST(ZonePresence, CountsStandingChampionsWithinTheInclusiveBox) {
  const modes::Zone zone = zone_at({0.0f, 1.0f, 0.0f});
  const struct {
    glm::vec3 position;
    bool knocked_out;
    bool counted;
  } cases[] = {
      {{3.0f, 3.5f, 0.0f}, false, true},    // 3.0 m away and 2.5 m higher: on the edge
      {{3.01f, 1.0f, 0.0f}, false, false},  // just outside
      {{0.0f, 1.0f, -3.0f}, false, true},
      {{2.0f, 1.0f, 2.3f}, false, false},  // 3.05 m on the diagonal
      {{0.0f, -1.5f, 0.0f}, false, true},  // 2.5 m lower
      {{0.0f, 3.6f, 0.0f}, false, false},
      {{0.0f, 1.0f, 0.0f}, true, false},  // knocked out in the middle
  };
  for (const auto& c : cases) {
    ZoneChampion champion = standing(c.position, 1);
    champion.knocked_out = c.knocked_out;
    const auto presence = zone_presence(zone, std::span<const ZoneChampion>(&champion, 1));
    EXPECT_EQ(presence[1], c.counted ? 1u : 0u)
        << c.position.x << "," << c.position.y << "," << c.position.z;
    EXPECT_EQ(presence[0], 0u);
  }
}

// Each champion weighs 1 and a paint majority adds 0.5 to its team. 14 samples are enough and 13
// are not, while 12 against 12 helps nobody. With presence 2 against 1 and all 24 samples on team
// 1, the result is 2.0 against 1.5, so paint narrows the gap without closing it.
TEST(WeightedPresence, PaintMajorityLooksAtTeamZeroFirst) {
  const struct {
    std::array<std::uint32_t, 2> presence;
    std::array<std::uint32_t, 2> samples;
    std::array<float, 2> weighted;
  } cases[] = {
      {{0, 0}, {14, 0}, {0.5f, 0.0f}},  {{0, 0}, {13, 0}, {0.0f, 0.0f}},
      {{0, 0}, {10, 14}, {0.0f, 0.5f}}, {{0, 0}, {12, 12}, {0.0f, 0.0f}},
      {{2, 1}, {0, 24}, {2.0f, 1.5f}},  {{1, 0}, {14, 10}, {1.5f, 0.0f}},
  };
  for (const auto& c : cases) EXPECT_EQ(weighted_presence(c.presence, c.samples), c.weighted);
}

TEST(CaptureBanner, TextsKeepTheirSpacing) {
  EXPECT_EQ(capture_banner_text(true, false, "A"), "CAPTURED OUTPOST A");
  EXPECT_EQ(capture_banner_text(false, false, "C"), "LOST OUTPOST C");
  // The hotspot texts end in a space and leave out the zone's name, so the "H" passed here must
  // not show up.
  EXPECT_EQ(capture_banner_text(true, true, "H"), "CAPTURED THE HOTSPOT ");
  EXPECT_EQ(capture_banner_text(false, true, "H"), "LOST THE HOTSPOT ");
}

TEST(StepZoneStatus, HotspotMovesAtFortyFiveSecondsAndResetsItsZone) {
  // The null arena and grid leave out floor and paint, and a step length of 0 leaves progress
  // nothing to grow by. Any change to the zone below therefore comes from the move itself.
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Hotspot, 4, nullptr);
  state.zones[0].progress = -0.7f;
  state.zones[0].owner = 0;

  ZoneStepEffects before = step_zone_status(state, {}, nullptr, nullptr, 44.9f, 0.0f);
  EXPECT_EQ(state.hotspot_stop, 0u);
  EXPECT_FALSE(before.banner);
  EXPECT_EQ(state.zones[0].owner, 0);

  ZoneStepEffects moved = step_zone_status(state, {}, nullptr, nullptr, 45.0f, 0.0f);
  EXPECT_EQ(state.hotspot_stop, 1u);
  // The move reuses the single zone instead of adding a second one. The assertion also guards the
  // indexing that follows.
  ASSERT_EQ(state.zones.size(), 1u);
  EXPECT_EQ(state.zones[0].name, "H");
  EXPECT_EQ(state.zones[0].position, glm::vec3(-18.0f, 0.0f, 0.0f));
  // Progress and owner start afresh at the new stop, otherwise team 0 would carry its -0.7 and its
  // ownership over to ground it never took.
  EXPECT_EQ(state.zones[0].progress, 0.0f);
  EXPECT_FALSE(state.zones[0].owner);
  ASSERT_TRUE(moved.banner);
  EXPECT_EQ(moved.banner->text, "HOTSPOT MOVED");
  EXPECT_EQ(moved.banner->colour, glm::vec4(1.0f, 0.86f, 0.3f, 1.0f));
  EXPECT_FLOAT_EQ(moved.banner->seconds, 2.2f);
  EXPECT_EQ(moved.beeps, 1u);

  // Setting the stop by hand stands in for the periods in between. 225 s gives row 0, which
  // differs from 4, so the wrap back to the first stop counts as a move and has its banner.
  state.hotspot_stop = 4;
  ZoneStepEffects wrapped = step_zone_status(state, {}, nullptr, nullptr, 225.0f, 0.0f);
  EXPECT_EQ(state.hotspot_stop, 0u);
  EXPECT_EQ(state.zones[0].position, glm::vec3(0.0f));
  EXPECT_TRUE(wrapped.banner);
}

TEST(StepZoneStatus, MovedHotspotStandsOnTheFloorUnderItsStop) {
  const Level level;
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Hotspot, 4, &level.arena);
  // One step from a fresh state goes straight to stop 2, since 90 / 45 = 2: the stop follows from
  // the elapsed time and is not advanced one at a time.
  step_zone_status(state, {}, &level.arena, &level.grid, 90.0f, 0.0f);
  EXPECT_EQ(state.hotspot_stop, 2u);
  // The comparison below is exact, so this probe has to use the same start point, reach and
  // fallback as the step does. Change one and the other must follow.
  const float floor = modes::floor_probe(&level.arena, {6.0f, 3.3f, 9.0f}, 10.0f, 0.0f);
  EXPECT_EQ(state.zones[0].position, glm::vec3(6.0f, floor, 9.0f));
}

TEST(StepZoneStatus, PaintAloneCapturesAZoneInTenSecondsAndTheHotspotInFive) {
  for (const modes::GameMode mode : {modes::GameMode::Outposts, modes::GameMode::Hotspot}) {
    // A new level for each mode, so that paint from the first round cannot help the second.
    Level level;
    modes::ModeState state = modes::new_mode_state(mode, 4, &level.arena);
    modes::Zone& zone = state.zones.back();
    // 4.5 m of paint covers the whole 3 m capture circle with some to spare, and the next line
    // confirms that the majority is there before the timing starts.
    level.paint_disc(zone.position, 450, 0);
    EXPECT_GE(zone_paint_samples(zone, level.arena, level.grid)[0], PAINT_MAJORITY);

    // Paint alone weighs 0.5. At an outpost a weight of 1 moves progress by 0.2 per second, so
    // half of that needs 10 s to get from 0 to 1; the hotspot moves twice as fast and needs 5 s.
    const float expected = mode == modes::GameMode::Hotspot ? 5.0f : 10.0f;
    const float dt = 1.0f / 60.0f;
    // Stays at -1 if no banner comes within the 900 frames, which are 15 s, so a capture that
    // never happens fails the time check below.
    float captured_at = -1.0f;
    for (int frame = 1; frame <= 900 && captured_at < 0.0f; ++frame) {
      // Elapsed time is held at 1 s while the frames add up, because a moving hotspot would reset
      // the progress being timed.
      const ZoneStepEffects effects =
          step_zone_status(state, {}, &level.arena, &level.grid, 1.0f, dt);
      if (effects.banner) {
        captured_at = static_cast<float>(frame) * dt;
        // Nobody local on the taking team.
        EXPECT_EQ(effects.banner->text,
                  capture_banner_text(false, mode == modes::GameMode::Hotspot, zone.name));
        EXPECT_EQ(effects.banner->colour, render::team_srgb(0));
        EXPECT_FLOAT_EQ(effects.banner->seconds, 2.0f);
        EXPECT_EQ(effects.beeps, 1u);
        EXPECT_EQ(effects.objectives, 0u);
      }
    }
    EXPECT_NEAR(captured_at, expected, 0.05f) << modes::mode_info(mode).name;
    EXPECT_EQ(zone.owner, 0);
  }
}

TEST(StepZoneStatus, LocalCaptureCountsAnObjectiveOnlyFromInsideTheZone) {
  const struct {
    glm::vec3 offset;
    bool knocked_out;
    std::uint32_t objectives;
  } cases[] = {{{0.0f, 0.0f, 0.0f}, false, 1},
               {{0.0f, 0.0f, 0.0f}, true, 1},
               {{5.0f, 0.0f, 0.0f}, false, 0}};
  for (const auto& c : cases) {
    modes::ModeState state = modes::new_mode_state(modes::GameMode::Outposts, 4, nullptr);
    // Negative progress belongs to team 0. One champion adds 0.2 * 0.1 = 0.02 in this step, enough
    // to pass -1 from -0.99, so the first champion makes the capture even when the local one is
    // down or away.
    state.zones[1].progress = -0.99f;
    std::vector<ZoneChampion> champions{standing(state.zones[1].position, 0, 2),
                                        standing(state.zones[1].position + c.offset, 0, 0)};
    champions[1].local = true;
    champions[1].knocked_out = c.knocked_out;
    const ZoneStepEffects effects =
        step_zone_status(state, champions, nullptr, nullptr, 1.0f, 0.1f);
    ASSERT_TRUE(effects.banner);
    EXPECT_EQ(effects.banner->text, "CAPTURED OUTPOST B");
    // Being knocked out does not cost the local champion the objective, though it adds no presence
    // then. At 5 m away it still reads the banner as its own team's capture, but gets no
    // objective.
    EXPECT_EQ(effects.objectives, c.objectives);
  }
}

TEST(StepZoneStatus, EnemyCaptureReadsLost) {
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Hotspot, 4, nullptr);
  state.zones[0].progress = 0.99f;
  std::vector<ZoneChampion> champions{standing({0.0f, 0.0f, 0.0f}, 1, 3),
                                      standing({20.0f, 0.0f, 0.0f}, 0, 0)};
  // The local champion is 20 m away and takes no part; it is here for its team, which decides
  // between "CAPTURED" and "LOST".
  champions[1].local = true;
  const ZoneStepEffects effects = step_zone_status(state, champions, nullptr, nullptr, 1.0f, 0.1f);
  ASSERT_TRUE(effects.banner);
  EXPECT_EQ(effects.banner->text, "LOST THE HOTSPOT ");
  EXPECT_EQ(effects.banner->colour, render::team_srgb(1));
  EXPECT_EQ(state.zones[0].owner, 1);
}

// The owner earns one point per second, so 0.25 in this step, and a second teammate adds nothing.
// With a lone enemy inside, team 0 still owns the zone, as progress has not yet reached 0, but it
// scores nothing. Outposts differ: they pay while empty or contested.
TEST(StepZoneStatus, HotspotScoresOnlyWhileItsOwnerHoldsItUnopposed) {
  const struct {
    std::vector<std::uint8_t> teams_inside;
    float points;
  } cases[] = {{{0}, 0.25f}, {{0, 0}, 0.25f}, {{0, 1}, 0.0f}, {{}, 0.0f}, {{1}, 0.0f}};
  for (const auto& c : cases) {
    modes::ModeState state = modes::new_mode_state(modes::GameMode::Hotspot, 4, nullptr);
    state.zones[0].progress = -1.0f;
    state.zones[0].owner = 0;
    std::vector<ZoneChampion> champions;
    for (const std::uint8_t team : c.teams_inside)
      champions.push_back(standing({0.5f, 0.0f, 0.0f}, team));
    step_zone_status(state, champions, nullptr, nullptr, 1.0f, 0.25f);
    EXPECT_FLOAT_EQ(state.scores[0], c.points) << c.teams_inside.size();
    EXPECT_EQ(state.scores[1], 0.0f);
  }
}

TEST(StepZoneStatus, OutpostsScoreEveryHeldZoneEmptyOrContestedUntilTheProgressCrossesZero) {
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Outposts, 4, nullptr);
  state.zones[0].progress = -1.0f;
  state.zones[0].owner = 0;
  state.zones[2].progress = 1.0f;
  state.zones[2].owner = 1;
  // Nobody stands anywhere, yet A and C each pay their owner one point per second. B has no owner
  // and pays neither team.
  step_zone_status(state, {}, nullptr, nullptr, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(state.scores[0], 0.5f);
  EXPECT_FLOAT_EQ(state.scores[1], 0.5f);

  // Contested A: unchanged progress, still owned and scoring.
  std::vector<ZoneChampion> contest{standing({-18.0f, 0.0f, 0.0f}, 0),
                                    standing({-18.0f, 0.0f, 0.5f}, 1)};
  step_zone_status(state, contest, nullptr, nullptr, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(state.scores[0], 1.0f);

  // Two of team 1 push A across 0 in 2.5 s of 0.4 per second; the step that crosses stops it
  // scoring.
  std::vector<ZoneChampion> push{standing({-18.0f, 0.0f, 0.0f}, 1),
                                 standing({-18.0f, 0.0f, 0.5f}, 1)};
  float held_points = state.scores[0];
  int steps = 0;
  // The limit of 100 steps ends the loop if ownership is never lost.
  while (state.zones[0].owner && steps < 100) {
    step_zone_status(state, push, nullptr, nullptr, 1.0f, 0.1f);
    ++steps;
    // Ownership is read after the step, so the step that crosses 0 is left out of the expected
    // sum. If that step still scored, the totals would differ by 0.1, far more than the 1e-4
    // allowed below.
    if (state.zones[0].owner) held_points += 0.1f;
  }
  // 1 / 0.04 makes 25 steps. Rounding may leave progress just short of 0 and cost one more, which
  // the tolerance of one and a half steps allows.
  EXPECT_NEAR(static_cast<float>(steps) * 0.1f, 2.5f, 0.15f);
  EXPECT_NEAR(state.scores[0], held_points, 1e-4f);
}

TEST(StepZoneStatus, CoresSettleAgeAndArePickedUpTogether) {
  const Level level;
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Harvest, 4, &level.arena);
  const glm::vec3 drop{-30.0f, 1.4f, 4.0f};
  const float floor =
      modes::floor_probe(&level.arena, drop + glm::vec3(0.0f, 0.2f, 0.0f), 30.0f, drop.y);
  // Two cores in the same spot, so that one champion can take both in a single step and the order
  // of the pick-ups can be checked.
  modes::drop_core(state, 7, drop, 1);
  modes::drop_core(state, 9, drop, 1);

  // Nobody near: both settle and wait.
  ZoneStepEffects shown = step_zone_status(state, {}, &level.arena, &level.grid, 1.0f, 0.5f);
  EXPECT_TRUE(shown.pickups.empty());
  for (const modes::Core& core : state.cores) {
    EXPECT_TRUE(core.spawned);
    EXPECT_EQ(core.position.y, floor);
    EXPECT_FLOAT_EQ(core.age, 0.5f);
  }

  // A remote champion and a knocked-out one never pick up; the next one in order takes both.
  ZoneChampion remote = standing({drop.x, floor, drop.z}, 0, 3);
  remote.remote = true;
  ZoneChampion down = standing({drop.x, floor, drop.z}, 0, 4);
  down.knocked_out = true;
  // Just inside both limits: 1.4 m of the 1.5 m sideways and 1.9 m of the 2 m in height. The two
  // champions listed before it stand right on the cores, so picker 5 shows that they were skipped.
  const ZoneChampion picker = standing({drop.x + 1.4f, floor + 1.9f, drop.z}, 0, 5);
  const std::vector<ZoneChampion> champions{remote, down, picker};
  ZoneStepEffects picked =
      step_zone_status(state, champions, &level.arena, &level.grid, 1.0f, 0.5f);
  ASSERT_EQ(picked.pickups.size(), 2u);
  EXPECT_EQ(picked.pickups[0].core_id, 7u);
  EXPECT_EQ(picked.pickups[1].core_id, 9u);
  EXPECT_EQ(picked.pickups[0].picker, 5u);
  // Taken cores wait for the event consumer; no second pick-up.
  ASSERT_EQ(state.cores.size(), 2u);
  EXPECT_TRUE(
      step_zone_status(state, champions, &level.arena, &level.grid, 1.0f, 0.5f).pickups.empty());
}

TEST(StepZoneStatus, PickUpNeedsToBeStrictlyWithinReach) {
  const struct {
    glm::vec3 offset;
    bool picked;
  } cases[] = {{{1.49f, 0.0f, 0.0f}, true},
               {{1.5f, 0.0f, 0.0f}, false},
               {{0.0f, 1.99f, 0.0f}, true},
               {{0.0f, 2.0f, 0.0f}, false},
               {{0.0f, -1.99f, 1.0f}, true}};
  for (const auto& c : cases) {
    modes::ModeState state = modes::new_mode_state(modes::GameMode::Harvest, 4, nullptr);
    modes::drop_core(state, 1, {2.0f, 0.0f, 2.0f}, 0);
    const ZoneChampion champion = standing(glm::vec3(2.0f, 0.0f, 2.0f) + c.offset, 1);
    const auto effects = step_zone_status(state, std::span<const ZoneChampion>(&champion, 1),
                                          nullptr, nullptr, 1.0f, 0.1f);
    EXPECT_EQ(effects.pickups.size(), c.picked ? 1u : 0u) << c.offset.x << "," << c.offset.y;
  }
}

TEST(StepZoneStatus, CoresGoAtThirtySecondsTakenOrNot) {
  modes::ModeState state = modes::new_mode_state(modes::GameMode::Harvest, 4, nullptr);
  modes::drop_core(state, 1, {0.0f, 0.0f, 0.0f}, 0);
  modes::drop_core(state, 2, {10.0f, 0.0f, 0.0f}, 1);
  modes::drop_core(state, 3, {20.0f, 0.0f, 0.0f}, 1);
  // With a step of 0.5 s the first and third reach exactly 30 s and go, while the second reaches
  // 29.5 s and stays for one more step. The third is already taken, which does not keep it.
  state.cores[0].age = 29.5f;
  state.cores[1].age = 29.0f;
  state.cores[2].age = 29.5f;
  state.cores[2].taken = true;
  step_zone_status(state, {}, nullptr, nullptr, 1.0f, 0.5f);
  ASSERT_EQ(state.cores.size(), 1u);
  EXPECT_EQ(state.cores[0].id, 2u);
  step_zone_status(state, {}, nullptr, nullptr, 1.0f, 0.5f);
  EXPECT_TRUE(state.cores.empty());
}

TEST(ReachesScoreTarget, AtTheTargetButNeverOnAFollowerOrWithoutATarget) {
  const struct {
    modes::GameMode mode;
    std::array<float, 2> scores;
    bool follower;
    bool ends;
  } cases[] = {
      {modes::GameMode::Knockout, {19.0f, 0.0f}, false, false},
      {modes::GameMode::Knockout, {20.0f, 3.0f}, false, true},
      {modes::GameMode::Knockout, {2.0f, 20.0f}, false, true},
      {modes::GameMode::Knockout, {20.0f, 0.0f}, true, false},
      {modes::GameMode::Outposts, {149.99f, 0.0f}, false, false},
      {modes::GameMode::Outposts, {150.0f, 0.0f}, false, true},
      {modes::GameMode::PaintControl, {1e9f, 1e9f}, false, false},
      {modes::GameMode::Knockout, {NAN, 0.0f}, false, false},
  };
  // Either team's score can end the match, and reaching the target exactly is enough. Paint
  // Control has no target, so even huge scores leave it running. NaN must not end a match, which a
  // test written as "not below the target" would get wrong.
  for (const auto& c : cases) {
    modes::ModeState state = modes::new_mode_state(c.mode, 2, nullptr);
    state.scores = c.scores;
    sim::MatchClock clock;
    clock.follower = c.follower;
    EXPECT_EQ(reaches_score_target(state, clock), c.ends) << c.scores[0] << "-" << c.scores[1];
  }
}

}  // namespace
}  // namespace quillmere::modes
