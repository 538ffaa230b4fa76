// The ambient pieces' poses at chosen moments of their cycles, and the steam timer across frames
// of every length.
#include "map/ambient_animation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quillmere::map {
namespace {

// Checks the pose functions directly, without an app or a world, against values worked out by
// hand. Ring and ember poses depend on the piece's parameters and the time passed in, while a
// steam pose depends on the puff's stored timer, which advance_steam_timer moves on. The last test
// joins the two by feeding the advanced timer back into steam_pose.
TEST(LiftRingPose, RisesShrinksAndCollapsesNearTheTop) {
  struct Case {
    std::string name;
    float phase, t;
    float u;  // where in the cycle phase + 0.45 t lands
    float scale;
  };
  // Except in the first case, t is solved from the wanted u as (u - phase) / 0.45: half way needs
  // (0.5 - 0.25) / 0.45. A whole cycle has to land on u = 0, back at the bottom in full size, and
  // not on u = 1.
  const Case cases[] = {
      // 0.55f + 0.45f is exactly 1 in single precision.
      {"exact whole cycle", 0.55f, 1.0f, 0.0f, 1.0f},
      {"half way", 0.25f, 0.25f / 0.45f, 0.5f, 0.875f},
      {"fade start", 0.25f, 0.6f / 0.45f, 0.85f, 0.7875f},
      {"just before the wrap", 0.25f, 0.7499f / 0.45f, 0.9999f, 0.75f * 0.1f},
  };
  for (const Case& c : cases) {
    const AmbientPose pose = lift_ring_pose({{2.0f, 0.15f, -3.0f}, 5.2f, c.phase}, c.t);
    EXPECT_NEAR(pose.translation.y, 0.15f + 5.2f * c.u, 1e-3f) << c.name;
    EXPECT_EQ(pose.translation.x, 2.0f) << c.name;
    EXPECT_EQ(pose.translation.z, -3.0f) << c.name;
    // The size follows 1 - 0.25 u, 0.7875 at u = 0.85, and shrinks to a tenth of that by the top.
    // The last case expects the value at u = 1 exactly, and the tolerance covers the small
    // remainder at 0.9999.
    EXPECT_NEAR(pose.scale, c.scale, 1e-3f) << c.name;
  }
}

TEST(EmberPose, ClimbsEightMetresAndSwaysWhileItShrinksToItsSmallest) {
  const Ember ember{{1.0f, 11.2f, -2.0f}, 0.1f, 0.25f};
  const AmbientPose start = ember_pose(ember, 0.0f);
  EXPECT_NEAR(start.translation.x, 1.0f + 0.8f * std::sin(10.0f), 1e-5f);
  EXPECT_NEAR(start.translation.y, 11.2f + 8.0f * 0.25f, 1e-5f);
  EXPECT_NEAR(start.translation.z, -2.0f + 0.8f * std::cos(6.25f), 1e-5f);
  EXPECT_NEAR(start.scale, 0.035f * 0.75f, 1e-6f);
  const float t = 3.0f;  // w = 0.55
  const AmbientPose later = ember_pose(ember, t);
  EXPECT_NEAR(later.translation.x, 1.0f + 0.8f * std::sin(10.0f + 1.3f * t), 1e-5f);
  EXPECT_NEAR(later.translation.y, 11.2f + 8.0f * 0.55f, 1e-4f);
  EXPECT_NEAR(later.translation.z, -2.0f + 0.8f * std::cos(6.25f + 0.9f * t), 1e-5f);
  // From w = 0.95 on the ember keeps its smallest size, 5 % of 0.035.
  for (const float late : {7.0f, 7.4f}) {  // w = 0.95, 0.99
    // Without the lower limit, 1 - w would give 1 % of 0.035 at w = 0.99.
    EXPECT_NEAR(ember_pose(ember, late).scale, 0.035f * 0.05f, 1e-7f) << late;
  }
}

TEST(SteamPose, GrowsToFourAtFourFifthsAndVanishesAtTheEnd) {
  struct Case {
    float timer;
    float rise;
    float scale;
  };
  // With u = timer / 3.2 the rise is 5 u and the size 0.8 + 4 u, faded out over the last fifth. At
  // 2.88 s u is 0.9, so 4.4 is halved.
  const Case cases[] = {{0.0f, 0.0f, 0.8f},
                        {1.6f, 2.5f, 2.8f},
                        {2.56f, 4.0f, 4.0f},
                        {2.88f, 4.5f, 4.4f * 0.5f},
                        {3.2f, 5.0f, 0.0f}};
  for (const Case& c : cases) {
    const Steam puff{{-18.5f, 0.1f, -23.0f}, c.timer};
    const AmbientPose pose = steam_pose(puff);
    const float u = c.timer / 3.2f;
    EXPECT_NEAR(pose.translation.x, -18.5f + 0.6f * std::sin(3.0f * u - 23.0f), 1e-5f) << c.timer;
    EXPECT_NEAR(pose.translation.y, 0.1f + c.rise, 1e-5f) << c.timer;
    EXPECT_EQ(pose.translation.z, -23.0f) << c.timer;
    EXPECT_NEAR(pose.scale, c.scale, 1e-5f) << c.timer;
  }
}

TEST(SteamTimer, WrapsOnceAFrameOfAnyLengthAndNeverLeavesItsCycle) {
  struct Case {
    std::string name;
    float timer, dt, after;
  };
  // Taking off a single cycle is not enough for long frames: 3.2 + 3.3 = 6.5 would still leave
  // 3.3, past the end, where the remainder is 0.1.
  const Case cases[] = {
      {"ordinary frame", 1.0f, 1.0f / 60.0f, 1.0f + 1.0f / 60.0f},
      {"reaching the end exactly", 3.0f, 0.2f, 3.2f},
      {"passing the end", 3.1f, 0.2f, 3.3f - 3.2f},
      {"a 7 s stall", 3.0f, 7.0f, std::fmod(10.0f, 3.2f)},
      {"a 3.3 s frame from the end", 3.2f, 3.3f, std::fmod(6.5f, 3.2f)},
  };
  for (const Case& c : cases) {
    const float after = advance_steam_timer(c.timer, c.dt);
    EXPECT_NEAR(after, c.after, 1e-5f) << c.name;
    EXPECT_GE(after, 0.0f) << c.name;
    // The end itself is allowed, because a timer that lands on 3.2 stays there and wraps only once
    // it goes past.
    EXPECT_LE(after, STEAM_CYCLE) << c.name;
    EXPECT_GE(steam_pose({{}, after}).scale, 0.0f) << c.name;  // never a negative size
  }
}

}  // namespace
}  // namespace quillmere::map
