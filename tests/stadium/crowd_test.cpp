// The crowd's rules: where the seats are, which are filled in which colour for a seed, how a
// figure moves with the mood, the mood's rise and decay, and the 20 Hz step.
#include "stadium/crowd.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "stadium/crowd_mood.hpp"
#include "stadium/periodic_step.hpp"

namespace quillmere::stadium {
namespace {

constexpr float NEAR = 1e-4f;

TEST(SeatPosition, RowsStepDownTowardTheArenaAndSeatsSpreadAlongTheStand) {
  // Stand 1 faces the arena from the north (z = -38, yaw 0): rows nearer the arena sit lower.
  const render::Grandstand& north = render::GRANDSTANDS[1];
  const float heights[] = {4.85f, 3.59f, 2.51f, 1.25f};
  const float depths[] = {-42.86f, -39.44f, -36.2f, -32.96f};
  for (std::size_t row = 0; row < SEAT_ROWS.size(); ++row) {
    const glm::vec3 p = seat_position(north, row, 1.0f, SEAT_OFFSETS[0]);
    EXPECT_NEAR(p.y, heights[row], NEAR) << row;
    EXPECT_NEAR(p.z, depths[row], NEAR) << row;
  }
  const float laterals[] = {2.88f, 4.23f, 5.58f, 6.93f, 8.28f, 9.63f};
  for (std::size_t k = 0; k < SEAT_OFFSETS.size(); ++k) {
    EXPECT_NEAR(seat_position(north, 0, 1.0f, SEAT_OFFSETS[k]).x, laterals[k], NEAR);
    EXPECT_NEAR(seat_position(north, 0, -1.0f, SEAT_OFFSETS[k]).x, -laterals[k], NEAR);
  }
  // Stand 6 on the west side is turned a quarter: its front row is nearest the arena in x.
  const render::Grandstand& west = render::GRANDSTANDS[6];
  const glm::vec3 front = seat_position(west, 3, -1.0f, SEAT_OFFSETS[0]);
  EXPECT_NEAR(front.x, -60.0f + 5.04f, NEAR);
  EXPECT_NEAR(front.y, 1.25f, NEAR);
  EXPECT_NEAR(front.z, -22.0f + 2.88f, NEAR);
}

TEST(OrangeShare, FollowsTheSideOfTheStadiumAndStopsPastSixtyMetres) {
  struct Case {
    float x, orange;
  };
  for (const Case c : {Case{-100, 0.72f}, Case{-60, 0.72f}, Case{0, 0.42f}, Case{30, 0.27f},
                       Case{60, 0.12f}, Case{100, 0.12f}}) {
    EXPECT_NEAR(orange_share(c.x), c.orange, 1e-6f) << c.x;
  }
}

TEST(SeatCrowd, ASeedAlwaysSeatsTheSameCrowdAndLeavesTheGeneratorWhereItsDrawsEnd) {
  GameRng a{0x5EED1234u};
  GameRng b{0x5EED1234u};
  const std::vector<SeatedSpectator> first = seat_crowd(a);
  const std::vector<SeatedSpectator> second = seat_crowd(b);
  ASSERT_EQ(first.size(), second.size());
  std::size_t neutral = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].spectator.base, second[i].spectator.base);
    EXPECT_EQ(first[i].spectator.phase, second[i].spectator.phase);
    EXPECT_EQ(first[i].spectator.energy, second[i].spectator.energy);
    EXPECT_EQ(first[i].material, second[i].material);
    neutral += first[i].material >= 2 ? 1 : 0;
    EXPECT_GE(first[i].spectator.phase, 0.0f);
    EXPECT_LT(first[i].spectator.phase, glm::two_pi<float>());
    EXPECT_GE(first[i].spectator.energy, 0.5f);
    EXPECT_LT(first[i].spectator.energy, 1.5f);
    EXPECT_LT(first[i].material, SPECTATOR_COLOURS.size());
  }
  EXPECT_EQ(a.state, b.state);
  // One draw per seat, three more per filled seat and one more per neutral figure.
  GameRng replay{0x5EED1234u};
  const std::size_t draws = 480 + 3 * first.size() + neutral;
  for (std::size_t i = 0; i < draws; ++i) replay.next();
  EXPECT_EQ(a.state, replay.state);
  // About 68 % of the 480 seats.
  EXPECT_GT(first.size(), 280u);
  EXPECT_LT(first.size(), 380u);

  GameRng other{0x0BADC0DEu};
  const std::vector<SeatedSpectator> different = seat_crowd(other);
  EXPECT_TRUE(different.size() != first.size() ||
              different.front().spectator.base != first.front().spectator.base ||
              different.front().material != first.front().material);
}

TEST(SeatCrowd, OrangeFillsTheWestStandsAndTealTheEast) {
  std::array<std::array<std::size_t, 3>, 2> counts{};  // west, east: orange, teal, neutral
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    GameRng rng{seed * 2654435761u};
    for (const SeatedSpectator& s : seat_crowd(rng)) {
      if (std::abs(s.spectator.base.x) < 50.0f) continue;
      const std::size_t side = s.spectator.base.x < 0.0f ? 0 : 1;
      ++counts[side][std::min<std::size_t>(s.material, 2)];
    }
  }
  // Far out (|x| >= 50) the odds are at least 0.67 for the home team against 0.17 at most.
  EXPECT_GT(counts[0][0], 3 * counts[0][1]);
  EXPECT_GT(counts[1][1], 3 * counts[1][0]);
  EXPECT_GT(counts[0][2], 0u);
  EXPECT_GT(counts[1][2], 0u);
}

TEST(SpectatorMesh, IsOneBodyWithItsHeadOnTop) {
  const eng::Mesh mesh = spectator_mesh();
  EXPECT_TRUE(eng::is_well_formed(mesh));
  EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
  const std::optional<eng::Aabb> bounds = eng::compute_aabb(mesh);
  ASSERT_TRUE(bounds);
  EXPECT_NEAR(bounds->min.y, -0.695f, 1e-3f);
  // The head's icosphere has no vertex right at its top.
  EXPECT_LE(bounds->max.y, 1.1f + 1e-5f);
  EXPECT_GT(bounds->max.y, 1.08f);
  EXPECT_NEAR(bounds->max.x, 0.42f, 1e-3f);
}

TEST(SpectatorPose, BreathesAtRestAndHopsWithTheMood) {
  const Spectator s{{3, 4, 5}, glm::half_pi<float>(), 1.0f};
  // At t = 0 the hop wave and the breath are at their peaks.
  const SpectatorPose calm = spectator_pose(s, 0.0f, 0.0f);
  EXPECT_NEAR(calm.translation.y, 4.04f, 1e-5f);
  EXPECT_EQ(calm.translation.x, 3.0f);
  EXPECT_EQ(calm.translation.z, 5.0f);
  const SpectatorPose excited = spectator_pose(s, 0.0f, 1.0f);
  EXPECT_NEAR(excited.translation.y, 4.0f + 0.85f + 0.04f, 1e-5f);
  // The sway turns about +Y by 0.25 sin(phase + 0.4 t).
  EXPECT_NEAR(glm::angle(excited.rotation), 0.25f, 1e-5f);
  EXPECT_NEAR(excited.rotation.y, std::sin(0.125f), 1e-6f);
  EXPECT_EQ(excited.rotation.x, 0.0f);
  EXPECT_EQ(excited.rotation.z, 0.0f);
  // At mood 0 no figure leaves its seat by more than the breath, whatever the time.
  for (float t = 0.0f; t < 20.0f; t += 0.37f) {
    EXPECT_LE(std::abs(spectator_pose(s, t, 0.0f).translation.y - 4.0f), 0.04f + 1e-6f);
  }
}

TEST(CrowdMood, RisesToOneAtMostAndDecaysToZeroAtLeast) {
  CrowdMood mood;
  for (int i = 0; i < 3; ++i) raise_crowd_mood(mood, 0.75f);
  EXPECT_EQ(mood.value, 1.0f);
  mood.value = 0.9f;
  raise_crowd_mood(mood, 0.2f);
  EXPECT_EQ(mood.value, 1.0f);

  mood.value = 0.5f;
  decay_crowd_mood(mood, 0.016f);
  EXPECT_NEAR(mood.value, 0.5f - 0.00448f, 1e-7f);
  mood.value = 0.001f;
  decay_crowd_mood(mood, 0.016f);
  EXPECT_EQ(mood.value, 0.0f);
  decay_crowd_mood(mood, 0.016f);
  EXPECT_EQ(mood.value, 0.0f);
}

TEST(PeriodicStep, ALongFrameStepsOnceAndShortFramesWaitOutThePeriod) {
  float timer = 0.0f;
  EXPECT_TRUE(periodic_step_due(timer, 0.3f, CROWD_STEP_SECONDS));
  EXPECT_EQ(timer, CROWD_STEP_SECONDS);
  // 0.05 s at 0.016 s a frame: the fourth frame steps.
  int due = 0;
  for (int frame = 1; frame <= 4; ++frame)
    due += periodic_step_due(timer, 0.016f, 0.05f) ? frame : 0;
  EXPECT_EQ(due, 4);
}

}  // namespace
}  // namespace quillmere::stadium
