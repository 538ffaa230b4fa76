// Command-line parsing: the option table, value forms and their failures.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace quillmere::app {
namespace {

// Checks how argument text becomes LaunchOptions. The helper runs the parser against a string
// stream and hands back the messages only to a test that asks for them. The tests go from bare
// flags to valued options, numbers, lists and names. They also pin what a value that does not
// parse does, since this differs by option: the earlier value stays, the option becomes absent, or
// a fixed number takes its place.
LaunchOptions parse(std::vector<std::string> args, std::string* warnings = nullptr) {
  std::ostringstream out;
  LaunchOptions o = parse_launch_options(args, out);
  if (warnings) *warnings = out.str();
  return o;
}

TEST(LaunchOptions, NoArgumentsKeepEveryStartValue) {
  std::string warnings;
  EXPECT_EQ(parse({}, &warnings), LaunchOptions{});
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(LaunchOptions{}.signal, "ws://127.0.0.1:3536");
}

// Names are matched whole and by exact case, and "--armory=1" is not split at the equals sign.
// Each unknown argument gets its own line in the order given, and parsing goes on, so the "--fps"
// between them still counts.
TEST(LaunchOptions, UnknownArgumentsAreReportedAndSkipped) {
  std::string warnings;
  const LaunchOptions o = parse({"--Practice", "stray", "--fps", "--armory=1"}, &warnings);
  EXPECT_TRUE(o.fps);
  EXPECT_FALSE(o.practice);
  EXPECT_EQ(warnings,
            "ignoring unknown argument: --Practice\n"
            "ignoring unknown argument: stray\n"
            "ignoring unknown argument: --armory=1\n");
}

TEST(LaunchOptions, EveryFlagSetsItsField) {
  const std::pair<const char*, bool LaunchOptions::*> flags[] = {
      {"--bot-pilot", &LaunchOptions::bot_pilot},
      {"--practice", &LaunchOptions::practice},
      {"--auto-exit", &LaunchOptions::auto_exit},
      {"--full-meter", &LaunchOptions::full_meter},
      {"--armory", &LaunchOptions::armory},
      {"--no-save", &LaunchOptions::no_save},
      {"--overview", &LaunchOptions::overview},
      {"--touch-ui", &LaunchOptions::touch_ui},
      {"--map-open", &LaunchOptions::map_open},
      {"--options", &LaunchOptions::options},
      {"--paused", &LaunchOptions::paused},
      {"--cycle-loadouts", &LaunchOptions::cycle_loadouts},
      {"--bot-debug", &LaunchOptions::bot_debug},
      {"--fps", &LaunchOptions::fps},
  };
  // The whole struct is compared, so a flag that also changed a second field would fail here.
  for (const auto& [name, field] : flags) {
    LaunchOptions expected;
    expected.*field = true;
    EXPECT_EQ(parse({name}), expected) << name;
  }
}

// The argument after a valued option is always its value, even if it looks like an option:
// "--practice" becomes the room name and practice stays off. At the end of the line the missing
// value counts as empty text, which replaces even the default signalling address.
TEST(LaunchOptions, ValuedOptionConsumesTheNextArgumentWhateverItIs) {
  const LaunchOptions o = parse({"--room", "--practice"});
  EXPECT_EQ(o.room, "--PRACTICE");
  EXPECT_FALSE(o.practice);
  const LaunchOptions last = parse({"--room"});
  EXPECT_EQ(last.room, "");
  const LaunchOptions view = parse({"--armory-view"});
  EXPECT_TRUE(view.armory);
  EXPECT_EQ(view.armory_view, "");
  EXPECT_EQ(parse({"--signal"}).signal, "");
  EXPECT_EQ(parse({"--shot-on-death"}).shot_on_death, "");
}

TEST(LaunchOptions, RoomIsUpperCasedWithFullMappings) {
  EXPECT_EQ(parse({"--room", "play"}).room, "PLAY");
  // The literal is split because a hex escape takes every hex digit that follows, so an "e"
  // directly after \x9F would become part of the number. The two-byte letter turns into two
  // letters, giving STRASSE.
  EXPECT_EQ(parse({"--room",
                   "stra\xC3\x9F"
                   "e"})
                .room,
            "STRASSE");
  EXPECT_EQ(parse({"--room", "\xC3\xA9t\xC3\xA9"}).room, "\xC3\x89T\xC3\x89");  // été
  // Mappings that lengthen or add combining marks: ypogegrammeni and psili.
  EXPECT_EQ(parse({"--room", "\xE1\xBE\xB3\xE1\xBD\x90"}).room,  // U+1FB3 U+1F50
            "\xCE\x91\xCE\x99\xCE\xA5\xCC\x93");                 // U+0391 U+0399 U+03A5 U+0313
  // One character of three bytes becomes the three letters FFI, so the result can hold more
  // characters than the input.
  EXPECT_EQ(parse({"--room", "\xEF\xAC\x83x"}).room, "FFIX");    // U+FB03 ffi ligature
  // Ill-formed UTF-8 is copied byte for byte; the text between is upper-cased.
  EXPECT_EQ(parse({"--room", "\xFFok"}).room, "\xFFOK");
  // The byte C3 announces a continuation byte, but an opening bracket follows. Only the C3 is
  // copied as ill-formed; the bracket and the letter after it are read as normal text.
  EXPECT_EQ(parse({"--room", "a\xC3(b"}).room, "A\xC3(B");
  EXPECT_EQ(parse({"--room", "x\xED\xA0\x80y"}).room, "X\xED\xA0\x80Y");  // a surrogate
  // A sequence cut off by the end of the text is copied as well.
  EXPECT_EQ(parse({"--room", "z\xC3"}).room, "Z\xC3");
}

// The whole text must be digits after at most one plus sign. A number beyond the 32-bit range
// makes the option absent and does not wrap: 4294967295 is accepted and 4294967296 is not.
TEST(LaunchOptions, WholeNumbers) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> level;
  };
  const Case cases[] = {{"12", 12},
                        {"+12", 12},
                        {"-3", std::nullopt},
                        {"12a", std::nullopt},
                        {"", std::nullopt},
                        {"+", std::nullopt},
                        {"4294967295", 4294967295u},
                        {"4294967296", std::nullopt},
                        {" 1", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parse({"--level", c.text}).level, c.level) << c.text;
  EXPECT_EQ(parse({"--rematches", "3"}).rematches, 3u);
  // The rematch count is a plain number without an absent state, so a bad value resets the earlier
  // 3 to 0.
  EXPECT_EQ(parse({"--rematches", "3", "--rematches", "x"}).rematches, 0u);
  // The auto-start value is 64 bits wide, and its largest number must survive.
  EXPECT_EQ(parse({"--auto-start", "18446744073709551615"}).auto_start, 18446744073709551615ull);
}

TEST(LaunchOptions, Floats) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  const Case cases[] = {{"60", 60.0f},
                        {"+1.5", 1.5f},
                        {"-2", -2.0f},
                        {".5", 0.5f},
                        {"1e2", 100.0f},
                        {"", std::nullopt},
                        {"1.5s", std::nullopt},
                        {"+-1", std::nullopt},
                        {" 1", std::nullopt},
                        {"0x10", std::nullopt},
                        {"nan(1)", std::nullopt},
                        {"NaN()", std::nullopt},
                        {"-nan(0x1)", std::nullopt},
                        {"+nan(abc)", std::nullopt},
                        {"infinit", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parse({"--duration", c.text}).duration, c.value) << c.text;
  // Infinity and NaN are accepted in any letter case and with a sign, but a NaN with brackets is
  // not a number here. NaN never equals itself, so these values cannot go in the table above.
  EXPECT_TRUE(std::isinf(*parse({"--duration", "INF"}).duration));
  EXPECT_TRUE(std::isinf(*parse({"--duration", "Infinity"}).duration));
  EXPECT_TRUE(std::isnan(*parse({"--duration", "nan"}).duration));
  EXPECT_TRUE(std::isnan(*parse({"--duration", "-NaN"}).duration));
  EXPECT_TRUE(std::isinf(*parse({"--duration", "+iNf"}).duration));
  EXPECT_EQ(*parse({"--duration", "-INFINITY"}).duration, -INFINITY);
  // A number too large for a float becomes infinity and one too small becomes 0; neither counts as
  // a parse failure. Both then reach duration_warning, which reports them as lengths no match can
  // have.
  EXPECT_TRUE(std::isinf(*parse({"--duration", "1e999"}).duration));
  EXPECT_EQ(*parse({"--duration", "1e-999"}).duration, 0.0f);
}

// The separator is a lower-case x with one number on each side. The sides stay floats at this
// stage, and malformed text leaves an earlier size in place, unlike the camera, which is cleared.
TEST(LaunchOptions, WindowSizeAndItsMalformedFormsKeepTheEarlierValue) {
  EXPECT_EQ(parse({"--window", "1600x900"}).window, (std::pair{1600.0f, 900.0f}));
  EXPECT_EQ(parse({"--window", "1600x900", "--window", "1600X900"}).window,
            (std::pair{1600.0f, 900.0f}));
  EXPECT_EQ(parse({"--window", "1600x900", "--window", "axb"}).window,
            (std::pair{1600.0f, 900.0f}));
  EXPECT_FALSE(parse({"--window", "1600"}).window);
  EXPECT_FALSE(parse({"--window", "1600x900x2"}).window);
}

// Pieces that are not numbers are dropped before counting, so "1,2,x,3,4,5,6" still yields six.
// Five numbers make the camera absent, even if an earlier option had set it.
TEST(LaunchOptions, CameraNeedsExactlySixNumbers) {
  EXPECT_EQ(parse({"--camera", "1,2,3,4,5,6"}).camera, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(parse({"--camera", "1,2,x,3,4,5,6"}).camera, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(parse({"--camera", "1,2,3,4,5,6", "--camera", "1,2,3,4,5"}).camera);
  EXPECT_FALSE(parse({"--camera", "1,2,3,4,5, 6"}).camera);  // blanks are not trimmed
  // Empty pieces between, before or after the commas are skipped and do not become zeros.
  EXPECT_EQ(parse_float_list(",1,,2,"), (std::vector<float>{1, 2}));
}

TEST(LaunchOptions, ShotsSplitAtTheLastAt) {
  const LaunchOptions o = parse({"--shot", "a.png@0", "--shot", "me@home.png@2.5", "--shot", "@1",
                                 "--shot", "x.png", "--shot", "y.png@soon"});
  EXPECT_EQ(o.shots,
            (std::vector<ShotRequest>{{"a.png", 0.0f}, {"me@home.png", 2.5f}, {"", 1.0f}}));
}

// The whole word must match, so "elites" gives 255, the number for an unknown skill.
TEST(LaunchOptions, BotSkillIgnoresAsciiCase) {
  EXPECT_EQ(parse_bot_skill("recruit"), 0);
  EXPECT_EQ(parse_bot_skill("Regular"), 1);
  EXPECT_EQ(parse_bot_skill("VETERAN"), 2);
  EXPECT_EQ(parse_bot_skill("elite"), 3);
  EXPECT_EQ(parse_bot_skill("elites"), 255);
  EXPECT_EQ(parse_bot_skill(""), 255);
  EXPECT_EQ(parse({"--bot-skill-enemy", "ELITE"}).bot_skill_enemy, 3);
}

// Unlike bot skills, these names must match in case. An unknown item name makes the option absent,
// even after a valid one, whereas an unknown mode is stored as 255.
TEST(LaunchOptions, CatalogueAndModeNamesAreExact) {
  EXPECT_EQ(parse({"--weapon", "kestrel"}).weapon, 1);
  EXPECT_FALSE(parse({"--weapon", "Kestrel"}).weapon);
  EXPECT_FALSE(parse({"--weapon", "kestrel", "--weapon", "nothing"}).weapon);
  EXPECT_EQ(parse({"--secondary", "splash"}).secondary.has_value(), true);
  EXPECT_FALSE(parse({"--special", "Shell"}).special);
  EXPECT_EQ(parse({"--mode", "harvest"}).mode, 4);
  EXPECT_EQ(parse({"--mode", "Harvest"}).mode, 255);
  EXPECT_EQ(parse({"--vote", "knockout"}).vote, 1);
}

}  // namespace
}  // namespace quillmere::app
