// Hit confirmation runs and the marker's step.
#include "weapons/hit_marker.hpp"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

using weapons::HitMarker;

// Moves a marker on in 0.01 s ticks, rounding the count, so the tests can space hits apart and
// watch strength, timer and age.
void step_for(HitMarker& marker, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i)
    weapons::step_hit_marker(marker, 0.01f);
}

TEST(MarkHit, HitsWithinTheGapAddUpAndALaterHitStartsAgain) {
  HitMarker marker;
  weapons::mark_hit(marker, 20.0f);
  EXPECT_EQ(marker.timer, 0.22f);
  step_for(marker, 0.5f);
  weapons::mark_hit(marker, 15.0f);
  // Half a second lies inside the gap, so 20 + 15 add up and the age restarts; the later 0.9 s is
  // too long.
  EXPECT_EQ(marker.strength, 35.0f);
  EXPECT_EQ(marker.age, 0.0f);
  step_for(marker, 0.9f);
  weapons::mark_hit(marker, 12.0f);
  EXPECT_EQ(marker.strength, 12.0f);
}

TEST(StepHitMarker, TimerStopsAtZeroAndAgeKeepsGrowing) {
  HitMarker marker;
  weapons::mark_hit(marker, 5.0f);
  weapons::step_hit_marker(marker, 0.2f);
  EXPECT_NEAR(marker.timer, 0.02f, 1e-6f);
  weapons::step_hit_marker(marker, 0.2f);
  // The timer had 0.02 s left, so a 0.2 s step must clamp it.
  EXPECT_EQ(marker.timer, 0.0f);
  weapons::step_hit_marker(marker, 1.0f);
  EXPECT_EQ(marker.timer, 0.0f);
  EXPECT_NEAR(marker.age, 1.4f, 1e-6f);
  EXPECT_EQ(marker.strength, 5.0f);
}

}  // namespace
}  // namespace quillmere
