// Start-up decisions: window size, profile overrides and the saving rule.
#include "app/assembly.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "catalogue/catalogue.hpp"
#include "profile/progression.hpp"

namespace quillmere::app {
namespace {

// Checks the decisions taken from the launch options before play starts: the window's size, the
// profile a run uses, whether it may save, and what a room starts with. Some tests fill
// LaunchOptions by hand to try one decision alone; others send argument text through
// parse_launch_options first, so that the parser and the decision are checked as one path. The
// tests that need a profile file share a fixture that gives them an empty temporary directory.
LaunchOptions with_window(float w, float h) {
  LaunchOptions o;
  o.window = std::pair{w, h};
  return o;
}

// window_size only converts: each side is cut toward zero and held within the 32-bit range, so
// 1600.9 gives 1600, -5 and NaN give 0, and 1e20 gives 4294967295. It does not judge whether the
// result is usable; 0x600 passes through here, and opened_window is what refuses such a size.
TEST(Assembly, WindowSizeDropsFractionsAndClamps) {
  EXPECT_EQ(window_size(LaunchOptions{}), (WindowSize{1280, 720}));
  EXPECT_EQ(window_size(with_window(1600.9f, 900.0f)), (WindowSize{1600, 900}));
  EXPECT_EQ(window_size(with_window(-5.0f, 600.0f)), (WindowSize{0, 600}));
  EXPECT_EQ(window_size(with_window(std::nanf(""), 1e20f)), (WindowSize{0, 4294967295u}));
}

// "--window" from the command line to the window that opens: a size that cannot make a usable
// window opens at the default with one warning naming the value, a value that is no size at all
// is ignored as every value that does not parse; every other size opens as asked (one larger than
// the desktop is fitted to it when the window opens).
TEST(Assembly, AWindowSizeThatMakesNoUsableWindowOpensAtTheDefaultWithAWarning) {
  struct Case {
    std::vector<std::string> args;
    WindowSize opened;
    std::optional<std::string> warning;
  };
  // The warning shows the size as it was given, before fractions are dropped: "0.5x600" must not
  // be reported as 0x600.
  const auto refused = [](std::string shown) {
    return "--window " + shown +
           " is not a window size (each side a number of pixels from 320x180 to 16384x16384): "
           "the window opens at 1280x720";
  };
  // Both limits are inclusive: 320.9x180 opens at 320x180, while 319x720 is one pixel too narrow
  // and falls back to the default. An empty warning beside the default size marks text that never
  // became a size at all.
  const Case cases[] = {
      {{}, {1280, 720}, std::nullopt},
      {{"--window", "1600x900"}, {1600, 900}, std::nullopt},
      {{"--window", "320.9x180"}, {320, 180}, std::nullopt},
      {{"--window", "16384x16384"}, {16384, 16384}, std::nullopt},
      // An earlier size stays when a later value is no size.
      {{"--window", "800x600", "--window", "abc"}, {800, 600}, std::nullopt},
      {{"--window", "0x0"}, {1280, 720}, refused("0x0")},
      {{"--window", "-640x-480"}, {1280, 720}, refused("-640x-480")},
      {{"--window", "1x1"}, {1280, 720}, refused("1x1")},
      {{"--window", "319x720"}, {1280, 720}, refused("319x720")},
      {{"--window", "0.5x600"}, {1280, 720}, refused("0.5x600")},
      {{"--window", "nanxinf"}, {1280, 720}, refused("nanxinf")},
      {{"--window", "infxinf"}, {1280, 720}, refused("infxinf")},
      {{"--window", "99999x99999"}, {1280, 720}, refused("99999x99999")},
      {{"--window", "abc"}, {1280, 720}, std::nullopt},
      {{"--window", "1600X900"}, {1280, 720}, std::nullopt},
      {{"--window", "1600x"}, {1280, 720}, std::nullopt},
      {{"--window"}, {1280, 720}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The last argument names the failing case. The case without arguments needs its own text,
    // because back() on an empty vector is undefined.
    SCOPED_TRACE(c.args.empty() ? "no --window" : c.args.back());
    std::ostringstream ignored;
    const OpenedWindow opened = opened_window(parse_launch_options(c.args, ignored));
    EXPECT_EQ(opened.size, c.opened);
    EXPECT_EQ(opened.warning, c.warning);
  }
}

// Options outside the level range are clamped, so 0 gives level 1 and 4000 gives level 55. One
// experience point less must fall into the level below, which proves that the amount is the least
// for that level.
TEST(Assembly, LevelOptionGivesAFreshProfileAtTheLeastExperienceOfThatLevel) {
  // The knockout count and the renamed loadout mark this profile as played, so anything carried
  // over into the fresh one shows up below.
  profile::Profile played = profile::default_profile();
  played.kos = 40;
  played.loadouts[0].name = "Mine";
  struct Case {
    std::uint32_t option, level;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{20, 20}, Case{55, 55}, Case{4000, 55}}) {
    LaunchOptions o;
    o.level = c.option;
    const profile::Profile p = apply_profile_overrides(played, o);
    EXPECT_EQ(profile::level_for_xp(p.xp), c.level) << c.option;
    // At 0 experience there is no smaller amount to try, so the lower neighbour is checked only
    // above it.
    if (p.xp > 0) {
      EXPECT_EQ(profile::level_for_xp(p.xp - 1), c.level - 1) << c.option;
    }
    EXPECT_EQ(p.kos, 0u);
    EXPECT_EQ(p.loadouts, profile::default_profile().loadouts);
  }
}

// The weapon option is a catalogue index, but the loadout stores the id found at that index. It
// changes the active loadout, here the first, and leaves the others as they were. Setting 3
// reforges also gives 3 tokens.
TEST(Assembly, ReforgesAndItemsOverrideOnlyWhatTheyName) {
  LaunchOptions o;
  o.level = 10;
  o.reforges = 3;
  o.weapon = 1;
  profile::Profile base = profile::default_profile();
  const profile::Profile p = apply_profile_overrides(base, o);
  EXPECT_EQ(p.reforges, 3u);
  EXPECT_EQ(p.tokens, 3u);
  EXPECT_EQ(p.loadouts[0].primary, catalogue::primary_def(1).id);
  for (std::size_t i = 1; i < p.loadouts.size(); ++i) EXPECT_EQ(p.loadouts[i], base.loadouts[i]);

  profile::Profile far = profile::default_profile();
  far.active = 99;  // beyond the list: the last loadout is the active one
  LaunchOptions special;
  special.special = 2;
  EXPECT_EQ(apply_profile_overrides(far, special).loadouts.back().special,
            catalogue::special_def(2).id);
}

TEST(Assembly, SavingIsOffForUnattendedOrOverriddenRuns) {
  EXPECT_TRUE(saving_allowed(LaunchOptions{}));
  // Zero counts as given: reforges, weapon, secondary and special are set to 0 here and still turn
  // saving off, so the rule must ask whether an option is present and not what its value is.
  const std::vector<void (*)(LaunchOptions&)> switches = {
      [](LaunchOptions& o) { o.bot_pilot = true; }, [](LaunchOptions& o) { o.no_save = true; },
      [](LaunchOptions& o) { o.auto_exit = true; }, [](LaunchOptions& o) { o.full_meter = true; },
      [](LaunchOptions& o) { o.level = 3; },        [](LaunchOptions& o) { o.reforges = 0; },
      [](LaunchOptions& o) { o.weapon = 0; },       [](LaunchOptions& o) { o.secondary = 0; },
      [](LaunchOptions& o) { o.special = 0; }};
  for (auto set : switches) {
    // Each switch gets fresh options, which shows that it is enough by itself.
    LaunchOptions o;
    set(o);
    EXPECT_FALSE(saving_allowed(o));
  }
  LaunchOptions practice;
  practice.practice = true;
  practice.fps = true;
  EXPECT_TRUE(saving_allowed(practice));
}

class RunProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named after the seed and the running test, so tests of one run do not share
    // it. A later run with the same seed gets the same path, which is why leftovers are removed
    // before the directory is created.
    dir_ =
        std::filesystem::temp_directory_path() /
        ("quillmere-assembly-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(RunProfileTest, LevelOptionLoadsThenDiscardsTheFileAndNeverSaves) {
  const auto file = dir_ / "profile.json";
  profile::Profile stored = profile::default_profile();
  stored.xp = 123456;
  // save_profile returns something that tests false on success, so a true value here means the
  // file was not written.
  ASSERT_FALSE(profile::save_profile(stored, file));
  LaunchOptions o;
  o.level = 20;
  const RunProfile run = load_run_profile(o, file);
  EXPECT_EQ(profile::level_for_xp(run.profile.xp), 20u);
  EXPECT_FALSE(run.path.path);

  // Loading again without options also shows that the run with a level left the file as it was:
  // the 123456 experience points are still there.
  const RunProfile normal = load_run_profile(LaunchOptions{}, file);
  EXPECT_EQ(normal.profile.xp, 123456u);
  EXPECT_EQ(normal.path.path, file);
}

TEST_F(RunProfileTest, NoLocationMeansDefaultProfileAndNoSaving) {
  const RunProfile run = load_run_profile(LaunchOptions{}, std::nullopt);
  EXPECT_EQ(run.profile, profile::default_profile());
  EXPECT_FALSE(run.path.path);
}

TEST(Assembly, ADurationNoMatchCanBePlayedForIsNamedInAWarning) {
  struct Case {
    const char* value;
    bool warned;
  };
  // Only a finite number above 0 passes without a warning. "-0" equals 0 and is warned about,
  // while 3e38 still fits in a float and stays finite.
  const Case cases[] = {{"nan", true},   {"inf", true},   {"-inf", true}, {"0", true},
                        {"-0", true},    {"-10", true},   {"60", false},  {"+0.5", false},
                        {"1e-3", false}, {"3e38", false}, {"soon", false}};  // "soon": absent
  for (const Case& c : cases) {
    std::ostringstream ignored;
    const LaunchOptions o = parse_launch_options({"--duration", c.value}, ignored);
    const std::optional<std::string> warning = duration_warning(o);
    if (!c.warned) {
      EXPECT_EQ(warning, std::nullopt) << c.value;
      continue;
    }
    // The message repeats the value in the form it was typed, including "-0" and "-inf".
    EXPECT_EQ(warning, "--duration " + std::string(c.value) +
                           " is not a finite number of seconds above 0: matches take their mode's "
                           "default length")
        << c.value;
  }
  EXPECT_EQ(duration_warning(LaunchOptions{}), std::nullopt);
}

TEST(Assembly, RoomSetupTakesTheModeOption) {
  LaunchOptions o;
  EXPECT_EQ(initial_room_setup(o).mode, 0);
  o.mode = 1;
  EXPECT_EQ(initial_room_setup(o).mode, 1);
  EXPECT_EQ(initial_room_setup(o).cursor, 0);
}

}  // namespace
}  // namespace quillmere::app
