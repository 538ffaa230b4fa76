// Hit confirmation runs, the marker's step, and champion hit boxes.
#include "sim/hit_marker.hpp"

#include <gtest/gtest.h>

#include "sim/hit_boxes.hpp"

namespace quillmere {
namespace {

using weapons::HitMarker;

// Steps the hit marker in slices of 0.01 s, with the slice count rounded to the nearest. The tests
// mark hits, let time pass and read back strength, timer and age. A final test covers champion hit
// boxes.
void step_for(HitMarker& marker, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i) weapons::step_hit_marker(marker, 0.01f);
}

TEST(MarkHit, HitsWithinTheGapAddUpAndALaterHitStartsAgain) {
  HitMarker marker;
  weapons::mark_hit(marker, 20.0f);
  EXPECT_EQ(marker.timer, 0.22f);
  step_for(marker, 0.5f);
  weapons::mark_hit(marker, 15.0f);
  EXPECT_EQ(marker.strength, 35.0f);
  EXPECT_EQ(marker.age, 0.0f);
  // The gap lies between the two waits: after 0.5 s the hits add up to 20 + 15 = 35, and after 0.9
  // s the new hit starts over at 12.
  step_for(marker, 0.9f);
  weapons::mark_hit(marker, 12.0f);
  EXPECT_EQ(marker.strength, 12.0f);
}

TEST(StepHitMarker, TimerStopsAtZeroAndAgeKeepsGrowing) {
  HitMarker marker;
  weapons::mark_hit(marker, 5.0f);
  weapons::step_hit_marker(marker, 0.2f);
  EXPECT_NEAR(marker.timer, 0.02f, 1e-6f);
  // Only 0.02 is left, so this step would reach -0.18 without the stop at zero.
  weapons::step_hit_marker(marker, 0.2f);
  EXPECT_EQ(marker.timer, 0.0f);
  weapons::step_hit_marker(marker, 1.0f);
  EXPECT_EQ(marker.timer, 0.0f);
  EXPECT_NEAR(marker.age, 1.4f, 1e-6f);
  EXPECT_EQ(marker.strength, 5.0f);
}

TEST(HitBoxes, SubmergedChampionsAreHalfAMetreTallAndKnockedOutOnesAreNoEnemies) {
  sim::Champion champion;
  champion.position = {1.0f, 2.0f, 3.0f};
  champion.team = 1;
  sim::ChampionHitBox box = sim::hit_box_of(champion);
  EXPECT_EQ(box.min, glm::vec3(0.6f, 2.0f, 2.6f));
  EXPECT_EQ(box.max, glm::vec3(1.4f, 3.8f, 3.4f));
  champion.submerged = true;
  box = sim::hit_box_of(champion);
  EXPECT_EQ(box.max.y, 2.5f);
  EXPECT_TRUE(sim::is_enemy(box, 0));
  EXPECT_FALSE(sim::is_enemy(box, 1));
  // The earlier box is a copy, so a new one is made to pick this up.
  champion.knocked_out = true;
  EXPECT_FALSE(sim::is_enemy(sim::hit_box_of(champion), 0));
}

}  // namespace
}  // namespace quillmere
