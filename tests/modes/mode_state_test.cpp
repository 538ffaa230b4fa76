// Each mode's start state, the floor probe under zones, core drops and capture steps.
#include "modes/mode_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "arena/arena.hpp"

namespace quillmere::modes {
namespace {

// Checks the mode state's functions directly, without an app or a running match. Building a state
// picks the target and zones for a mode and uses the floor probe to set outpost heights, after
// which core drops and capture steps change that state. Arena boxes are given in whole centimetres
// while zones and probes work in metres, so a box top of 120 is expected back as 1.2. Capture
// progress is signed: team 0 pulls it to -1 and team 1 to +1.
arena::ArenaBox box_cm(glm::ivec3 min, glm::ivec3 max) {
  arena::ArenaBox box;
  box.min = min;
  box.max = max;
  return box;
}

struct TargetCase {
  GameMode mode;
  std::uint32_t players;
  std::uint32_t target;
  std::size_t zones;
};

TEST(NewModeState, TargetsAndZonesPerMode) {
  // Knockout asks for 10 points per player but at least 15, so 1 player gives 15 and 3 give 30.
  // Harvest asks for 8 per player but at least 12, so 1 gives 12 and 2 give 16. A target of 0
  // means that the mode has no score to reach.
  const TargetCase cases[] = {
      {GameMode::PaintControl, 4, 0, 0}, {GameMode::Knockout, 0, 15, 0},
      {GameMode::Knockout, 1, 15, 0},    {GameMode::Knockout, 2, 20, 0},
      {GameMode::Knockout, 3, 30, 0},    {GameMode::Knockout, 4, 40, 0},
      {GameMode::Harvest, 0, 12, 0},     {GameMode::Harvest, 1, 12, 0},
      {GameMode::Harvest, 2, 16, 0},     {GameMode::Harvest, 4, 32, 0},
      {GameMode::Outposts, 4, 150, 3},   {GameMode::Hotspot, 4, 60, 1},
  };
  for (const TargetCase& c : cases) {
    const ModeState state = new_mode_state(c.mode, c.players, nullptr);
    EXPECT_EQ(state.mode, c.mode);
    EXPECT_EQ(state.target, c.target) << mode_info(c.mode).name << " n=" << c.players;
    EXPECT_EQ(state.zones.size(), c.zones);
    EXPECT_TRUE(state.cores.empty());
    EXPECT_TRUE(state.collected_ids.empty());
    EXPECT_EQ(state.scores[0], 0.0f);
    EXPECT_EQ(state.scores[1], 0.0f);
    EXPECT_EQ(state.hotspot_stop, 0u);
  }
}

TEST(NewModeState, OutpostZonesInTableOrderOnTheFloorUnderThem) {
  arena::Arena arena;
  arena.boxes.push_back(box_cm({-1900, -100, -100}, {-1700, 30, 100}));  // under A, top 0.3 m
  arena.boxes.push_back(box_cm({-100, 0, -100}, {100, 120, 100}));       // platform at B, top 1.2 m
  arena.boxes.push_back(box_cm({1700, -2000, -100}, {1900, -1000, 100}));  // under C, out of reach
  const ModeState state = new_mode_state(GameMode::Outposts, 4, &arena);
  ASSERT_EQ(state.zones.size(), 3u);
  const char* names[] = {"A", "B", "C"};
  const float xs[] = {-18.0f, 0.0f, 18.0f};
  // The third height is the fallback: the box under C has its top at -10 m, beyond the probe's
  // reach, so the zone stays at 0.
  const float ys[] = {0.3f, 1.2f, 0.0f};
  for (std::size_t i = 0; i < 3; ++i) {
    const Zone& zone = state.zones[i];
    EXPECT_EQ(zone.name, names[i]);
    EXPECT_EQ(zone.position.x, xs[i]);
    EXPECT_EQ(zone.position.z, 0.0f);
    EXPECT_NEAR(zone.position.y, ys[i], 1e-5f) << names[i];
    EXPECT_EQ(zone.progress, 0.0f);
    EXPECT_FALSE(zone.owner.has_value());
    EXPECT_EQ(zone.presence[0] + zone.presence[1], 0u);
  }
}

TEST(FloorProbe, NearestHitWithinReachOrTheFallback) {
  arena::Arena arena;
  arena.boxes.push_back(box_cm({-500, -100, -500}, {500, 0, 500}));
  arena.boxes.push_back(box_cm({-50, 0, -50}, {50, 120, 50}));
  // All probes start at 3.3 m. Over the column the top at 1.2 m is met before the floor, and at x
  // = 2 the column, 0.5 m to each side, is missed. At x = 20 the floor, which ends at 5 m, is
  // missed too. A reach of 3 m stops 0.3 m short of the floor, and without an arena the fallback
  // comes back unchanged.
  EXPECT_NEAR(floor_probe(&arena, {0.0f, 3.3f, 0.0f}, 10.0f, -7.0f), 1.2f, 1e-5f);
  EXPECT_NEAR(floor_probe(&arena, {2.0f, 3.3f, 0.0f}, 10.0f, -7.0f), 0.0f, 1e-5f);
  EXPECT_EQ(floor_probe(&arena, {20.0f, 3.3f, 0.0f}, 10.0f, -7.0f), -7.0f);
  EXPECT_EQ(floor_probe(&arena, {2.0f, 3.3f, 0.0f}, 3.0f, -7.0f), -7.0f);
  EXPECT_EQ(floor_probe(nullptr, {0.0f, 3.3f, 0.0f}, 10.0f, 0.5f), 0.5f);
}

TEST(NewModeState, HotspotZoneStandsOnTheFirstStop) {
  const ModeState state = new_mode_state(GameMode::Hotspot, 4, nullptr);
  ASSERT_EQ(state.zones.size(), 1u);
  EXPECT_EQ(state.zones[0].name, "H");
  EXPECT_EQ(state.zones[0].position, glm::vec3(0.0f));
}

TEST(WholeScore, TruncatesAndSaturates) {
  EXPECT_EQ(whole_score(12.9f), 12u);
  EXPECT_EQ(whole_score(-3.0f), 0u);
  EXPECT_EQ(whole_score(std::nanf("")), 0u);
  // A float cannot hold 4294967295 exactly; the nearest value is 2^32, which is already out of
  // range. The limit therefore has to catch this value itself and not just those above it.
  EXPECT_EQ(whole_score(4294967296.0f), 4294967295u);
  EXPECT_EQ(whole_score(std::numeric_limits<float>::infinity()), 4294967295u);
}

TEST(DropCore, OnlyInHarvestAndNeverForACollectedId) {
  ModeState paint = new_mode_state(GameMode::PaintControl, 4, nullptr);
  drop_core(paint, 7, {1.0f, 2.0f, 3.0f}, 1);
  EXPECT_TRUE(paint.cores.empty());

  ModeState harvest = new_mode_state(GameMode::Harvest, 4, nullptr);
  // 65537 is 1 x 65536 + 1, an id with 1 in its upper half and 1 in its lower half.
  drop_core(harvest, 65537, {1.0f, 2.0f, 3.0f}, 1);
  drop_core(harvest, 65537, {4.0f, 2.0f, 3.0f}, 1);  // the list is not searched
  ASSERT_EQ(harvest.cores.size(), 2u);
  EXPECT_EQ(harvest.cores[0].id, 65537u);
  EXPECT_EQ(harvest.cores[0].team, 1);
  EXPECT_FALSE(harvest.cores[0].taken);
  EXPECT_FALSE(harvest.cores[0].spawned);
  EXPECT_EQ(harvest.cores[0].age, 0.0f);

  // Collected ids are the one guard against a repeated drop, so an id must be recorded here when
  // its core is taken, or a late drop would bring the core back.
  harvest.collected_ids.insert(9);
  drop_core(harvest, 9, {0.0f, 0.0f, 0.0f}, 0);
  EXPECT_EQ(harvest.cores.size(), 2u);
}

TEST(StepCaptureProgress, OneDefenderTakesANeutralZoneInFiveSecondsOnce) {
  Zone zone;
  // One defender moves the progress by 0.2 per second, so five steps of one second reach -1. The
  // capture is returned just in the step that sets the owner; later steps at the end return
  // nothing, which keeps a caller from rewarding it twice.
  EXPECT_EQ(step_capture_progress(zone, 1.0f, 0.0f, 1.0f), std::nullopt);
  EXPECT_FLOAT_EQ(zone.progress, -0.2f);
  std::optional<std::uint8_t> taken;
  int reports = 0;
  for (int second = 2; second <= 5; ++second) {
    const auto result = step_capture_progress(zone, 1.0f, 0.0f, 1.0f);
    if (result) {
      taken = result;
      ++reports;
    }
  }
  EXPECT_EQ(zone.progress, -1.0f);
  EXPECT_EQ(taken, std::optional<std::uint8_t>(0));
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(step_capture_progress(zone, 1.0f, 0.0f, 1.0f), std::nullopt);
  EXPECT_EQ(zone.owner, std::optional<std::uint8_t>(0));
}

TEST(StepCaptureProgress, AnOwnedZoneIsLostPastZeroAndTakenAtTheOtherEnd) {
  Zone zone;
  zone.progress = -1.0f;
  zone.owner = 0;
  int step = 0;
  // Two attackers move 0.4 per second, or 0.04 per step, so 25 steps bring -1 to about 0 and the
  // owner goes once the value is above 0. The loss itself returns nothing. The step limit keeps a
  // stalled zone from looping for ever.
  while (zone.owner.has_value()) {
    ASSERT_EQ(step_capture_progress(zone, 0.0f, 2.0f, 0.1f), std::nullopt);
    ++step;
    ASSERT_LT(step, 100);
  }
  EXPECT_GT(zone.progress, 0.0f);
  EXPECT_NEAR(step * 0.1f, 2.6f, 0.11f);  // the first step above 0, just past 2.5 s
  std::optional<std::uint8_t> taken;
  while (!taken && step < 200) {
    taken = step_capture_progress(zone, 0.0f, 2.0f, 0.1f);
    ++step;
  }
  EXPECT_EQ(taken, std::optional<std::uint8_t>(1));
  EXPECT_EQ(zone.progress, 1.0f);
}

TEST(StepCaptureProgress, EmptyZonesDriftToTheirOwnersEndAndContestedOnesHold) {
  Zone owned;
  owned.progress = -0.5f;
  owned.owner = 0;
  // An empty zone drifts by 0.05 per second, or 0.005 per step, so 99 steps lead from -0.5 to
  // about -0.995. The second of the two steps after the loop absorbs rounding and checks that the
  // value stops at -1.
  for (int i = 0; i < 99; ++i)
    EXPECT_EQ(step_capture_progress(owned, 0.0f, 0.0f, 0.1f), std::nullopt);
  EXPECT_GT(owned.progress, -1.0f);
  EXPECT_EQ(step_capture_progress(owned, 0.0f, 0.0f, 0.1f), std::nullopt);  // 10 s: back at -1
  EXPECT_EQ(step_capture_progress(owned, 0.0f, 0.0f, 0.1f), std::nullopt);
  EXPECT_EQ(owned.progress, -1.0f);
  EXPECT_EQ(owned.owner, std::optional<std::uint8_t>(0));

  Zone neutral;
  // One second of drift would be 0.05, more than the 0.02 left, so the step must stop at 0 instead
  // of crossing to the other side.
  neutral.progress = 0.02f;
  step_capture_progress(neutral, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(neutral.progress, 0.0f);

  Zone contested;
  contested.progress = 0.3f;
  step_capture_progress(contested, 2.0f, 2.0f, 1.0f);
  EXPECT_EQ(contested.progress, 0.3f);

  Zone painted;
  // Strengths may be fractions: 0.5 moves half as fast as one defender, 0.1 in a second.
  step_capture_progress(painted, 0.5f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(painted.progress, -0.1f);
}

}  // namespace
}  // namespace quillmere::modes
