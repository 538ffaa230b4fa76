// The deathcam's texts and rules: the hint in each device's words, the killer marker's text, the
// killer health shown, and the recap clock that counts while down and clears once up.
#include "deathcam/deathcam_hud.hpp"

#include <gtest/gtest.h>

namespace quillmere::deathcam {
namespace {

TEST(DeathcamHint, InTheWordsOfTheDeviceInUse) {
  using D = input::InputDevice;
  struct Case {
    D device;
    const char* text;
  };
  const Case cases[] = {
      {D::KeyboardMouse,
       "[F / Middle Click] to call them out   |   Next life: Rusher  [C] to change"},
      {D::Gamepad, "[D-Pad Up] to call them out   |   Next life: Rusher  [D-Pad Right] to change"},
      {D::Touch, "Tap PING to call them out   |   Next life: Rusher  Change it in Pause"},
  };
  for (const Case& c : cases) EXPECT_EQ(deathcam_hint(c.device, "Rusher"), c.text);
}

TEST(KillerMarkerText, DistanceInWholeMetres) {
  EXPECT_EQ(killer_marker_text(12.4f), "KILLER\n12 m");
  EXPECT_EQ(killer_marker_text(0.6f), "KILLER\n1 m");
}

TEST(ShownKillerHealth, OwnWhileUpEmptyOnceDownStoredWhenGone) {
  sim::Champion killer;
  killer.health = 63.0f;
  EXPECT_EQ(shown_killer_health(&killer, 80.0f), 63.0f);
  killer.knocked_out = true;
  EXPECT_EQ(shown_killer_health(&killer, 80.0f), 0.0f);
  EXPECT_EQ(shown_killer_health(nullptr, 80.0f), 80.0f);
}

TEST(StepRecapClock, CountsWhileDownAndClearsOnceUp) {
  DeathRecap recap;
  recap.recap = Recap{"Champion 5   Splattershot   12 m   Mid", ""};
  recap.has_killer = true;
  recap.killer_slot = 4;
  for (int i = 0; i < 3; ++i) step_recap_clock(recap, true, 0.5f);
  EXPECT_FLOAT_EQ(recap.time_down, 1.5f);
  EXPECT_TRUE(recap.recap.has_value());
  EXPECT_LT(recap.time_down, KILLER_LINE_SECONDS);
  step_recap_clock(recap, true, 1.1f);
  EXPECT_GE(recap.time_down, KILLER_LINE_SECONDS);
  step_recap_clock(recap, false, 0.5f);
  EXPECT_FALSE(recap.recap.has_value());
  EXPECT_FALSE(recap.has_killer);
  EXPECT_EQ(recap.time_down, 0.0f);
}

}  // namespace
}  // namespace quillmere::deathcam
