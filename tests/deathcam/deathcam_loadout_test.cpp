// The deathcam's loadout change over runs of frames: presses only count while down, and with
// "--cycle-loadouts" each knock-out advances the loadout once by itself.
#include "deathcam/deathcam_loadout.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "profile/loadouts.hpp"

namespace quillmere::deathcam {
namespace {

// Feeds loadout_advances one frame at a time and counts how often it says to advance, then checks
// separately that advancing wraps round. A Frame holds the inputs that change between frames, and
// the constants below name the four combinations the cases use.
struct Frame {
  bool recap = false;
  bool down = false;
  bool pressed = false;
};

constexpr Frame ALIVE{};
constexpr Frame ALIVE_PRESS{false, false, true};
constexpr Frame DOWN{true, true, false};
constexpr Frame DOWN_PRESS{true, true, true};

TEST(LoadoutAdvances, PressesWhileDownAndOncePerKnockoutWhenCycling) {
  struct Case {
    const char* name;
    bool cycle;
    std::vector<Frame> frames;
    int advances;
  };
  const Case cases[] = {
      {"a press while alive changes nothing", false, {ALIVE, ALIVE_PRESS, ALIVE}, 0},
      {"two presses while down advance twice", false, {DOWN, DOWN_PRESS, DOWN, DOWN_PRESS}, 2},
      {"no press, no cycling: nothing", false, {DOWN, DOWN, DOWN, ALIVE}, 0},
      {"cycling advances once per knock-out", true, {ALIVE, DOWN, DOWN, DOWN, ALIVE}, 1},
      {"cycling, and a press while down advances again", true, {DOWN, DOWN_PRESS, DOWN}, 2},
      {"cycling, two knock-outs", true, {DOWN, DOWN, ALIVE, ALIVE, DOWN, DOWN}, 2},
      {"cycling, a press while alive changes nothing", true, {ALIVE_PRESS, ALIVE}, 0},
  };
  for (const Case& c : cases) {
    // Carried from frame to frame within a case and reset between cases. It lets cycling count
    // DOWN, DOWN, DOWN as one knock-out, yet count again after an ALIVE frame.
    bool seen = false;
    int advances = 0;
    for (const Frame& f : c.frames)
      advances += loadout_advances(seen, c.cycle, f.recap, f.down, f.pressed) ? 1 : 0;
    EXPECT_EQ(advances, c.advances) << c.name;
  }
}

TEST(AdvanceActiveLoadout, WrapsAtTheUsableSlots) {
  profile::Profile profile;
  const std::uint32_t slots = profile::loadout_slot_count(profile);
  // With fewer than two slots, the unsigned subtraction below would wrap to a huge index.
  ASSERT_GT(slots, 1u);
  profile.active = slots - 2;
  advance_active_loadout(profile);
  EXPECT_EQ(profile.active, slots - 1);
  // From the last usable slot the next one is 0.
  advance_active_loadout(profile);
  EXPECT_EQ(profile.active, 0u);
}

}  // namespace
}  // namespace quillmere::deathcam
