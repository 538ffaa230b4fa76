// Held-spot and alive-time tracking.
#include "deathcam/held_spot.hpp"

#include <gtest/gtest.h>

namespace quillmere::deathcam {
namespace {

// Each row starts at 2.0 s held and 3.0 s alive and steps 0.5 s, so a time that runs on ends at
// 2.5 or 3.5.
TEST(StepHeldSpot, HoldsWithinFiveMetresOnlyWhilePlaying) {
  struct Case {
    const char* name;
    bool knocked_out;
    bool playing;
    float moved;
    float held_after;
    float alive_after;
  };
  const Case cases[] = {
      {"near the anchor in play", false, true, 4.9f, 2.5f, 3.5f},
      {"past five metres restarts", false, true, 5.1f, 0.0f, 3.5f},
      {"outside play restarts but stays alive", false, false, 0.0f, 0.0f, 3.5f},
      {"knocked out restarts and stops the alive time", true, true, 0.0f, 0.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Champion champion;
    champion.knocked_out = c.knocked_out;
    champion.anchor = {1.0f, 0.0f, 1.0f};
    // The offset lies along x alone, so moved is the whole distance from the anchor; 4.9 and 5.1
    // sit on either side of the limit.
    champion.position = champion.anchor + glm::vec3{c.moved, 0.0f, 0.0f};
    champion.held_time = 2.0f;
    champion.alive_time = 3.0f;
    step_held_spot(champion, c.playing, 0.5f);
    EXPECT_FLOAT_EQ(champion.held_time, c.held_after);
    EXPECT_FLOAT_EQ(champion.alive_time, c.alive_after);
    // A restart also moves the anchor to where the champion stands, so the next hold is measured
    // from there.
    if (c.held_after == 0.0f) {
      EXPECT_EQ(champion.anchor, champion.position);
    }
  }
}

}  // namespace
}  // namespace quillmere::deathcam
