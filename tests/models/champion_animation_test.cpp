// The rules of champion animation: the clip table, the body's facing, footsteps, landings and
// the dive change, on a rig and a champion record alone.
#include "models/champion_animation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <limits>
#include <string>

namespace quillmere::models {
namespace {

// Serves both as the input to frame_factors and as the elapsed time, so frame counts below convert
// to seconds: 90 frames are 1.5 s.
constexpr float FRAME = 1.0f / 60.0f;

// Starts grounded because an ungrounded champion gets the air clip, which would hide the ground
// rows the tests aim at. Fields not set here keep their defaults.
sim::Champion standing(float yaw = 0.0f) {
  sim::Champion c;
  c.yaw = yaw;
  c.grounded = true;
  return c;
}

// The expected speeds fit horizontal speed over a reference, then clamped. Aiming uses 2.8: (2.8,
// 0, -1) is 2.973 m/s and gives 1.0619, while 1 m/s would give 0.357 and is raised to 0.5. Running
// uses 6: 6.6 m/s gives 1.1, 3 m/s would give 0.5 but is raised to 0.7, and 12 m/s would give 2
// but is held at 1.5.
TEST(ChooseClip, FirstRowThatAppliesGivesClipSpeedAndReach) {
  // Yaw 0: right is +x, front is -z.
  struct Case {
    std::string name;
    glm::vec3 velocity;
    bool aim_facing;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*edit)(sim::Champion&);
    ClipChoice want;
  };
  // Fills edit where velocity and aim_facing alone decide the row, because the loop calls edit
  // without a null test.
  const auto none = [](sim::Champion&) {};
  // Some rows sit on boundaries: exactly 0.5 m/s still idles, and equal sideways and forward
  // motion, (1, 0, -1), counts as forward. Falling at 5 m/s idles because vertical speed is left
  // out.
  const Case cases[] = {
      {"knocked out",
       {3, 0, 0},
       false,
       [](sim::Champion& c) { c.knocked_out = true; },
       {clips::KNOCK_OUT, 1.0f, 0.0f}},
      {"climbing",
       {0, 2, 0},
       false,
       [](sim::Champion& c) { c.climbing = true; },
       {clips::CLIMB, 1.3f, 0.0f}},
      {"in the air",
       {4, -2, 0},
       true,
       [](sim::Champion& c) { c.grounded = false; },
       {clips::AIR, 1.0f, 1.0f}},
      {"rolling",
       {0, 0, -1.6f},
       true,
       [](sim::Champion& c) { c.rolling = true; },
       {clips::ROLLER, 0.6f, 1.0f}},
      {"rolling fast",
       {0, 0, -8},
       true,
       [](sim::Champion& c) { c.rolling = true; },
       {clips::ROLLER, 1.6f, 1.0f}},
      {"aiming, moving right", {2.8f, 0, -1}, true, none, {clips::STRAFE_RIGHT, 1.0619f, 1.0f}},
      {"aiming, moving left", {-2.8f, 0, 1}, true, none, {clips::STRAFE_LEFT, 1.0619f, 1.0f}},
      {"aiming, moving back", {1, 0, 2}, true, none, {clips::AIM_BACKWARD, 0.7986f, 1.0f}},
      {"aiming, moving forward", {0, 0, -1}, true, none, {clips::AIM_FORWARD, 0.5f, 1.0f}},
      {"aiming, diagonal forward", {1, 0, -1}, true, none, {clips::AIM_FORWARD, 0.5051f, 1.0f}},
      {"running", {0, 0, -3}, false, none, {clips::RUN, 0.7f, 1.0f}},
      {"sprinting", {6.6f, 0, 0}, false, none, {clips::RUN, 1.1f, 1.0f}},
      {"running very fast", {0, 0, 12}, false, none, {clips::RUN, 1.5f, 1.0f}},
      {"exactly 0.5 m/s", {0.5f, 0, 0}, true, none, {clips::IDLE, 1.0f, 1.0f}},
      {"falling straight down while grounded", {0, -5, 0}, false, none, {clips::IDLE, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    // A fresh champion for each row keeps one row's flags from leaking into the next.
    sim::Champion champion = standing();
    champion.velocity = c.velocity;
    c.edit(champion);
    const ClipChoice got = choose_clip(champion, c.aim_facing);
    EXPECT_EQ(got.clip, c.want.clip) << c.name;
    // The table's speeds are rounded to four decimals, hence a tolerance instead of equality.
    EXPECT_NEAR(got.speed, c.want.speed, 1e-4f) << c.name;
    EXPECT_EQ(got.reach_target, c.want.reach_target) << c.name;
  }
}

TEST(ChooseClip, LateralMotionIsMeasuredInTheChampionsOwnFrame) {
  // Facing +x (yaw -pi/2): moving along +z is moving to its right.
  sim::Champion c = standing(-glm::half_pi<float>());
  // At yaw 0 this same velocity would be backward motion, so a choice made on world axes would
  // fail here.
  c.velocity = {0, 0, 3};
  EXPECT_EQ(choose_clip(c, true).clip, clips::STRAFE_RIGHT);
  c.velocity = {3, 0, 0};
  EXPECT_EQ(choose_clip(c, true).clip, clips::AIM_FORWARD);
}

// Travel yaw is atan2(-x, -z), which makes -z yaw 0; moving along +x therefore gives -pi/2. Below
// the speed limit the target falls back to the champion's own yaw without reporting aim.
TEST(Facing, AimWhileActingElseTravelAboveOneMetrePerSecond) {
  sim::Champion c = standing(0.4f);
  c.velocity = {0.6f, 0, 0.6f};  // 0.85 m/s
  EXPECT_FLOAT_EQ(facing_of(c).target, 0.4f);
  EXPECT_FALSE(facing_of(c).aim);
  c.velocity = {3, 0, 0};
  EXPECT_FLOAT_EQ(facing_of(c).target, std::atan2(-3.0f, -0.0f));
  EXPECT_FALSE(facing_of(c).aim);
  // The unary plus turns each lambda into a function pointer, giving the braced list a single
  // element type.
  for (auto act :
       {+[](sim::Champion& x) { x.firing = true; }, +[](sim::Champion& x) { x.charge = 0.3f; },
        +[](sim::Champion& x) { x.rolling = true; }}) {
    // The copy still moves at 3 m/s, so the aim has to win over a travel direction that would
    // otherwise apply.
    sim::Champion acting = c;
    act(acting);
    EXPECT_FLOAT_EQ(facing_of(acting).target, 0.4f);
    EXPECT_TRUE(facing_of(acting).aim);
  }
}

TEST(TurnBodyYaw, TakesTheShorterWayRound) {
  struct Case {
    // Here turn is the fraction of the remaining angle to cover: from 0 toward 1 with 0.5 ends at
    // 0.5.
    float body, target, turn, want;
  };
  const float pi = glm::pi<float>();
  const Case cases[] = {
      {0.0f, 1.0f, 0.5f, 0.5f},
      {3.0f, -3.0f, 1.0f, 3.0f + (2 * pi - 6.0f)},  // across +-pi, not back through 0
      {-3.0f, 3.0f, 1.0f, -3.0f - (2 * pi - 6.0f)},
      {0.0f, 4 * pi + 0.2f, 1.0f, 0.2f},  // whole turns are dropped
      {1.0f, 1.0f, 0.2f, 1.0f},
  };
  for (const Case& c : cases) {
    // The result is not wrapped into +-pi: 3.0 turning fully to -3.0 ends near 3.283, the same
    // direction reached by the short way.
    EXPECT_NEAR(turn_body_yaw(c.body, c.target, c.turn), c.want, 1e-4f)
        << c.body << " " << c.target;
  }
}

TEST(FootstepIndex, OnePerPiTruncatedAndSaturating) {
  const float pi = glm::pi<float>();
  EXPECT_EQ(footstep_index(0.0f), 0);
  EXPECT_EQ(footstep_index(pi * 0.999f), 0);
  EXPECT_EQ(footstep_index(pi * 3.001f), 3);
  // Converting NaN or an out-of-range float to an integer is undefined in C++, so these inputs
  // need their own results: 0 for NaN, the largest 32-bit value for the rest.
  EXPECT_EQ(footstep_index(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(footstep_index(1e30f), 2147483647);
  EXPECT_EQ(footstep_index(std::numeric_limits<float>::infinity()), 2147483647);
}

// The dip is 0.28 per second in the air: 0.36 s gives 0.1008, while 2 s would give 0.56 and is
// held at 0.32.
TEST(LandingDip, GrowsWithTheTimeInTheAirUpToItsCap) {
  EXPECT_NEAR(landing_dip(0.36f), 0.1008f, 1e-6f);
  EXPECT_FLOAT_EQ(landing_dip(2.0f), 0.32f);
}

// The rig persists between calls to frame(), so tests edit the champion, advance, and read what
// the rig has accumulated.
class RigFrames : public ::testing::Test {
 protected:
  RigCues frame(bool local = false) {
    return advance_rig(rig, champion, local, frame_factors(FRAME, 0.0f), FRAME);
  }
  ChampionRig rig;
  sim::Champion champion = standing();
};

TEST_F(RigFrames, FootstepsSoundEveryPiOverTwoPointSixMetresWalked) {
  // 10 m walked at 60 frames a second: the footstep distance grows 2.6 per metre.
  int steps = 0;
  float walked = 0.0f;
  std::vector<float> at;
  for (int i = 0; i < 600; ++i) {
    walked += 10.0f / 600.0f;
    champion.step_distance = 2.6f * walked;
    // The comma operator keeps both the push and the count under the one condition.
    if (frame().step) at.push_back(walked), ++steps;
  }
  EXPECT_EQ(steps, 8);  // 10 / 1.208
  ASSERT_GE(at.size(), 2u);
  // A step is noticed on the first frame past its mark, and a frame covers 0.0167 m, so the
  // spacing can be off by about that much.
  EXPECT_NEAR(at[1] - at[0], glm::pi<float>() / 2.6f, 0.02f);
}

TEST_F(RigFrames, NoStepsWhileDivingInTheAirDownOrSilentButTheCounterFollows) {
  const auto silent = [](sim::Champion& c) {
    c.stats.perks.flags = catalogue::perk_flag(catalogue::PerkFlag::SilentSteps);
  };
  for (auto quiet : {+[](sim::Champion& c) { c.submerged = true; },
                     +[](sim::Champion& c) { c.grounded = false; },
                     +[](sim::Champion& c) { c.knocked_out = true; }, +silent}) {
    // A new rig starts its counter afresh, so index 12 must come from this one silent frame: 40 /
    // pi is 12.7, truncated to 12.
    rig = ChampionRig{};
    champion = standing();
    quiet(champion);
    champion.step_distance = 40.0f;
    EXPECT_FALSE(frame().step);
    EXPECT_EQ(rig.step_index, 12);
  }
  // Back on its feet after a long jump: the counter has followed, so no burst of steps.
  champion = standing();
  // The rig still holds index 12 from the last silent pass. 40 stays within it, while 41 / pi is
  // 13.05 and crosses into the next step.
  champion.step_distance = 40.0f;
  EXPECT_FALSE(frame().step);
  champion.step_distance = 41.0f;
  EXPECT_TRUE(frame().step);
}

TEST_F(RigFrames, LandingAfterMoreThanAThirdOfASecondSoundsAndDipsTheLocalView) {
  champion.grounded = false;
  for (int i = 0; i < 22; ++i) EXPECT_FALSE(frame(true).landed);  // 0.3667 s up
  // Read before touching down, because the landing frame resets it to zero.
  const float air = rig.air_time;
  champion.grounded = true;
  const RigCues local = frame(true);
  EXPECT_TRUE(local.landed);
  ASSERT_TRUE(local.dip);
  EXPECT_NEAR(*local.dip, 0.28f * air, 1e-6f);
  EXPECT_EQ(rig.air_time, 0.0f);

  // Another champion's landing sounds and bursts but moves no camera; a short hop does nothing.
  rig.air_time = 2.0f;
  const RigCues other = frame(false);
  EXPECT_TRUE(other.landed);
  EXPECT_FALSE(other.dip);
  rig.air_time = 0.3f;
  EXPECT_FALSE(frame(true).landed);
}

// Bursts come from comparing the champion's dive state with rig.was_diving, so the order of these
// frames matters.
TEST_F(RigFrames, DiveChangesSplashAndSoundForOthersButNotWhileDown) {
  champion.submerged = true;
  RigCues cues = frame(false);
  EXPECT_TRUE(cues.dive_burst);
  EXPECT_EQ(cues.dive_sound, audio::SoundCue::Dive);
  champion.submerged = false;
  cues = frame(false);
  EXPECT_EQ(cues.dive_sound, audio::SoundCue::Surface);
  // The local player's own splash sounds come from its swimming, not from here.
  champion.submerged = true;
  cues = frame(true);
  EXPECT_TRUE(cues.dive_burst);
  EXPECT_FALSE(cues.dive_sound);
  // Down: the state is noted so nothing fires later either.
  champion.knocked_out = true;
  champion.submerged = false;
  cues = frame(false);
  EXPECT_FALSE(cues.dive_burst);
  EXPECT_FALSE(cues.dive_sound);
  EXPECT_FALSE(rig.was_diving);
  champion.knocked_out = false;
  // Had the change not been noted while down, was_diving would still be true and this frame would
  // burst.
  EXPECT_FALSE(frame(false).dive_burst);
}

TEST_F(RigFrames, DiveBlendMovesAtMostOneFrameOverPointFourteenSeconds) {
  champion.submerged = true;
  frame();
  // One frame moves the blend by 0.119, so it needs nine frames to fill; the 21 run here also show
  // that it stops at 1.
  EXPECT_NEAR(rig.dive_blend, FRAME / 0.14f, 1e-6f);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_FLOAT_EQ(rig.dive_blend, 1.0f);
  const glm::vec3 flat = dive_form_scale(1.0f);
  EXPECT_FLOAT_EQ(flat.x, 1.35f);
  EXPECT_FLOAT_EQ(flat.y, 0.02f);
}

TEST_F(RigFrames, DownTimeCountsOnlyWhileKnockedOut) {
  champion.knocked_out = true;
  for (int i = 0; i < 90; ++i) frame();
  // Ninety float additions leave a small rounding error, unlike the reset below, which is exact.
  EXPECT_NEAR(rig.down_time, 1.5f, 1e-4f);
  champion.knocked_out = false;
  frame();
  EXPECT_EQ(rig.down_time, 0.0f);
}

TEST_F(RigFrames, TheBlobFadesOutWhileASwimmerLiesStillAndHidesForPhantoms) {
  champion.submerged = true;
  champion.swimming = true;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(dive_blob_shown(rig, champion, false));
  // Taken after 0.17 s of stillness, as the larger size to compare with once the fade has run.
  const glm::vec3 early = dive_blob_scale(true, 1.0f, rig.dive_blend, rig.still_time);
  for (int i = 0; i < 40; ++i) frame();  // 0.83 s still
  EXPECT_FALSE(dive_blob_shown(rig, champion, false));
  EXPECT_LT(dive_blob_scale(true, 1.0f, rig.dive_blend, rig.still_time).x, early.x);

  champion.velocity = {5, 0, 0};
  frame();
  EXPECT_EQ(rig.still_time, 0.0f);
  EXPECT_TRUE(dive_blob_shown(rig, champion, false));
  champion.stats.perks.flags = catalogue::perk_flag(catalogue::PerkFlag::NoSwimRipple);
  EXPECT_FALSE(dive_blob_shown(rig, champion, false));
  EXPECT_TRUE(dive_blob_shown(rig, champion, true));  // the player still sees its own
}

}  // namespace
}  // namespace quillmere::models
