// Tests of the profile file's text: the exact layout, round trips and the reader's errors.
#include "profile/profile_file.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace quillmere::profile {
namespace {

// The exact bytes the writer must give: fixed key order, two-space indentation, empty lists and
// maps on one line, and no line break after the last brace. All ten loadouts are written, locked
// or not, and a whole-number look keeps its .0.
constexpr std::string_view DEFAULT_PROFILE_TEXT = R"json({
  "version": 2,
  "xp": 0,
  "spent": 0,
  "matches": 0,
  "wins": 0,
  "kos": 0,
  "unlocked": [],
  "perks_owned": [],
  "primaries": {},
  "secondaries": {},
  "specials": {},
  "loadouts": [
    {
      "name": "Vanguard",
      "primary": "spitfire",
      "secondary": "splash",
      "special": "shell",
      "perks": [
        "featherweight",
        "deep_tank",
        "blast_liner"
      ]
    },
    {
      "name": "Skirmisher",
      "primary": "wasp",
      "secondary": "limpet",
      "special": "recon",
      "perks": [
        "eel_oil",
        "quick_refill",
        "quick_mend"
      ]
    },
    {
      "name": "Longwatch",
      "primary": "longshot",
      "secondary": "stim",
      "special": "frenzy",
      "perks": [
        "hushed",
        "sub_saver",
        "quick_mend"
      ]
    },
    {
      "name": "Breaker",
      "primary": "broadside",
      "secondary": "pocket_burner",
      "special": "shell",
      "perks": [
        "featherweight",
        "quick_refill",
        "blast_liner"
      ]
    },
    {
      "name": "Custom 5",
      "primary": "spitfire",
      "secondary": "splash",
      "special": "shell",
      "perks": [
        "",
        "",
        ""
      ]
    },
    {
      "name": "Custom 6",
      "primary": "spitfire",
      "secondary": "splash",
      "special": "shell",
      "perks": [
        "",
        "",
        ""
      ]
    },
    {
      "name": "Custom 7",
      "primary": "spitfire",
      "secondary": "splash",
      "special": "shell",
      "perks": [
        "",
        "",
        ""
      ]
    },
    {
      "name": "Custom 8",
      "primary": "spitfire",
      "secondary": "splash",
      "special": "shell",
      "perks": [
        "",
        "",
        ""
      ]
    },
    {
      "name": "Custom 9",
      "primary": "spitfire",
      "secondary": "splash",
      "special": "shell",
      "perks": [
        "",
        "",
        ""
      ]
    },
    {
      "name": "Custom 10",
      "primary": "spitfire",
      "secondary": "splash",
      "special": "shell",
      "perks": [
        "",
        "",
        ""
      ]
    }
  ],
  "active": 0,
  "reforges": 0,
  "tokens": 0,
  "permanent": [],
  "controls": {
    "look": 1.0,
    "invert_y": false,
    "aim_assist": true,
    "bot_difficulty": "Regular"
  }
})json";

// On an error it records a failure and hands back the default profile, so the calling test can go
// on to its comparisons instead of throwing from std::get.
Profile read_ok(std::string_view text) {
  ProfileReadResult result = read_profile_json(text);
  if (const auto* error = std::get_if<ProfileReadError>(&result)) {
    ADD_FAILURE() << "unexpected read error: " << error->text() << "\nin: " << text;
    return default_profile();
  }
  return std::get<Profile>(std::move(result));
}

ProfileReadError read_error(std::string_view text) {
  const ProfileReadResult result = read_profile_json(text);
  if (const auto* error = std::get_if<ProfileReadError>(&result)) {
    return *error;
  }
  // ADD_FAILURE is used because GoogleTest's fatal assertions need a function that returns void.
  // The empty error lets a loop over many documents continue with the next one.
  ADD_FAILURE() << "read should have failed: " << text;
  return {};
}

// Fills the written members with values that are easy to lose on the way. The legacy members stay
// unset: the writer leaves them out, so a profile holding them could not come back equal.
Profile rich_profile() {
  Profile profile;
  profile.xp = 123456;
  profile.spent = 17;
  profile.matches = 4294967295u;
  profile.wins = 12;
  profile.kos = 99;
  profile.unlocked = {"kestrel", "wasp"};
  profile.perks_owned = {"featherweight", "featherweight+"};
  profile.primaries["spitfire"] = {
      .xp = 900, .spent = 1, .owned = {"compensator"}, .equipped = {"compensator"}};
  // An id outside the catalogue must survive reading and writing; the file code does not drop
  // entries it cannot match.
  profile.primaries["not_in_catalogue"] = {.xp = 3, .spent = 0, .owned = {}, .equipped = {}};
  profile.secondaries["splash"] = {.xp = 40, .spent = 0, .owned = {}, .equipped = {}};
  profile.specials["shell"] = {.xp = 5, .spent = 2, .owned = {"a", "b"}, .equipped = {"b"}};
  // The name needs escapes for the quote, the backslash and the line break, and it also holds a
  // character outside ASCII.
  profile.loadouts[5] = {
      "Quote \" and \\ and \u00e9 \n", "kestrel", "limpet", "recon", {"hushed", "", "quick_mend"}};
  // The largest 64-bit value, far beyond the ten loadouts. The reader must keep it as it is and
  // not limit it to the list; one more is refused in the table of bad documents.
  profile.active = 18446744073709551615u;
  profile.reforges = 3;
  profile.tokens = 2;
  profile.permanent = {"anvil"};
  profile.controls = {
      .look = 0.75f, .invert_y = true, .aim_assist = false, .bot_difficulty = BotDifficulty::Elite};
  return profile;
}

std::string controls_look_text(float look) {
  Profile profile;
  profile.controls.look = look;
  const std::string text = write_profile_json(profile);
  // Searches from the end, where controls stands. The 8 is the length of the quoted key with its
  // colon and space. The value runs to the next comma, so this needs another member to follow
  // look, as invert_y does.
  const auto start = text.rfind("\"look\": ") + 8;
  return text.substr(start, text.find(',', start) - start);
}

TEST(ProfileFileWriter, WritesTheDefaultProfileByteForByte) {
  EXPECT_EQ(write_profile_json(default_profile()), DEFAULT_PROFILE_TEXT);
}

// Sets two of the old top-level members and expects the default text unchanged: they are neither
// written out nor moved into a loadout by the writer.
TEST(ProfileFileWriter, NeverWritesLegacyKeys) {
  Profile profile;
  profile.primary = "kestrel";
  profile.perks = LoadoutPerks{"a", "b", "c"};
  EXPECT_EQ(write_profile_json(profile), DEFAULT_PROFILE_TEXT);
}

TEST(ProfileFileWriter, WritesLookAsTheShortestFloatText) {
  struct Case {
    float look;
    std::string_view text;
  };
  // The text is the shortest that reads back to the same float: 0.1f gives 0.1, where its value
  // widened to double would print as 0.10000000149011612. Negative zero keeps its sign. JSON has
  // no infinity or NaN, so infinities become the largest finite float of their sign and NaN
  // becomes 1.0, the default.
  const Case cases[] = {
      {0.5f, "0.5"},
      {0.75f, "0.75"},
      {1.0f, "1.0"},
      {1.25f, "1.25"},
      {2.0f, "2.0"},
      {0.1f, "0.1"},
      {-0.0f, "-0.0"},
      {100.0f, "100.0"},
      {1e-45f, "1e-45"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      // Non-finite values would make a file the reader refuses.
      {std::numeric_limits<float>::infinity(), "3.4028235e+38"},
      {-std::numeric_limits<float>::infinity(), "-3.4028235e+38"},
      {std::numeric_limits<float>::quiet_NaN(), "1.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(controls_look_text(c.look), c.text) << c.look;
  }
}

TEST(ProfileFileRoundTrip, RichProfileComesBackUnchanged) {
  const Profile profile = rich_profile();
  const std::string text = write_profile_json(profile);
  EXPECT_EQ(read_ok(text), profile);
  // Comparing the text as well shows that a file which is loaded and saved again does not change.
  EXPECT_EQ(write_profile_json(read_ok(text)), text);
}

TEST(ProfileFileRoundTrip, EveryFiniteLookReadsBackToTheSameBits) {
  // Walks 1024 bit patterns spread over both signs and the whole exponent range. The step is 3
  // less than 2 to the 22nd, so the low bits change from one sample to the next. The counter has
  // 64 bits because the end value does not fit in 32, and a 32-bit counter would wrap before
  // reaching it.
  for (std::uint64_t bits = 12345; bits < 0x100000000ull; bits += 4194301) {
    const auto look = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    // The writer replaces infinities and NaN, so their bits cannot come back.
    if (!std::isfinite(look)) {
      continue;
    }
    Profile profile;
    profile.controls.look = look;
    const Profile back = read_ok(write_profile_json(profile));
    // Compares bits because == treats 0.0 and -0.0 as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.controls.look), std::bit_cast<std::uint32_t>(look))
        << controls_look_text(look);
  }
}

TEST(ProfileFileReader, MissingMembersTakeTheDefaults) {
  EXPECT_EQ(read_ok("{}"), default_profile());
  EXPECT_EQ(read_ok(" \t\r\n{}\r\n\t "), default_profile());

  Profile with_xp = default_profile();
  with_xp.xp = 5000;
  EXPECT_EQ(read_ok(R"({"xp": 5000})"), with_xp);

  // Defaults apply inside a record too: controls with one member given keeps the default look, aim
  // assist and difficulty.
  Profile partial_controls = default_profile();
  partial_controls.controls.invert_y = true;
  EXPECT_EQ(read_ok(R"({"controls": {"invert_y": true}})"), partial_controls);
}

// Puts an unknown key in the profile, an item, a loadout and the controls, some with nested values
// that the reader has to skip whole.
TEST(ProfileFileReader, SkipsUnknownKeysAtEveryLevel) {
  const Profile profile = read_ok(R"({
    "extra": [1, {"deep": [[{}]]}, "x"],
    "xp": 7,
    "primaries": {"spitfire": {"xp": 1, "spent": 0, "owned": [], "equipped": [], "note": null}},
    "loadouts": [{"name": "A", "primary": "p", "secondary": "s", "special": "x",
                  "perks": ["", "", ""], "colour": "red"}],
    "controls": {"look": 2, "mood": {"a": 1}}
  })");
  EXPECT_EQ(profile.xp, 7u);
  EXPECT_EQ(profile.primaries.at("spitfire").xp, 1u);
  // A list in the file replaces the ten default loadouts and is not filled up again. The assertion
  // must stop the test, since loadouts[0] needs an element.
  ASSERT_EQ(profile.loadouts.size(), 1u);
  EXPECT_EQ(profile.loadouts[0].name, "A");
  // The file holds the integer 2, which is accepted where a float is expected.
  EXPECT_EQ(profile.controls.look, 2.0f);
}

// Null means absent for these optional members, whereas a null count such as kos is refused. Empty
// strings inside perks are kept as empty positions.
TEST(ProfileFileReader, ReadsLegacyMembersAndNullAsAbsent) {
  const Profile profile = read_ok(R"({"primary": "kestrel", "secondary": null, "special": "recon",
                                      "perks": ["hushed", "", "quick_mend"]})");
  EXPECT_EQ(profile.primary, "kestrel");
  EXPECT_EQ(profile.secondary, std::nullopt);
  EXPECT_EQ(profile.special, "recon");
  EXPECT_EQ(profile.perks, (LoadoutPerks{"hushed", "", "quick_mend"}));
  EXPECT_EQ(read_ok(R"({"perks": null})").perks, std::nullopt);
}

// Item ids are map keys, so a repeated one is allowed and the later entry replaces the earlier as
// a whole: the owned "a" does not carry over. A repeated member of a record is an error instead,
// as with xp in the table below.
TEST(ProfileFileReader, LaterItemEntryReplacesAnEarlierOne) {
  const Profile profile = read_ok(R"({"primaries": {
    "spitfire": {"xp": 1, "spent": 0, "owned": ["a"], "equipped": []},
    "spitfire": [2, 0, [], []]}})");
  ASSERT_EQ(profile.primaries.size(), 1u);
  EXPECT_EQ(profile.primaries.at("spitfire"), (ItemProgress{2, 0, {}, {}}));
}

// A difficulty may be its bare name or an object with that name as its one key and null as the
// value. Other values in the object are refused, and names are case-sensitive.
TEST(ProfileFileReader, BotDifficultyByNameOrUnitVariantObject) {
  EXPECT_EQ(read_ok(R"({"controls": {"bot_difficulty": "Veteran"}})").controls.bot_difficulty,
            BotDifficulty::Veteran);
  EXPECT_EQ(
      read_ok(R"({"controls": {"bot_difficulty": {"Recruit": null}}})").controls.bot_difficulty,
      BotDifficulty::Recruit);
}

TEST(ProfileFileReader, AcceptsTheArrayFormOfEveryRecord) {
  // Values are matched by position alone. The order is that of the written file, except that the
  // four legacy members stand between permanent and controls, which makes 21 places. Reordering
  // the reader's members would change what such a file means.
  const Profile profile =
      read_ok(R"([1, 10, 2, 3, 1, 4, ["wasp"], [], {"spitfire": [400, 1, ["x"], ["x"]]},
    {}, {}, [["A", "p", "s", "x", ["", "", ""]]], 3, 1, 0, ["anvil"], "kestrel", null, null, null,
    [1.5, true]])");
  // The version is kept as read and not raised to 2.
  EXPECT_EQ(profile.version, 1u);
  EXPECT_EQ(profile.xp, 10u);
  EXPECT_EQ(profile.unlocked, std::vector<std::string>{"wasp"});
  EXPECT_EQ(profile.primaries.at("spitfire"), (ItemProgress{400, 1, {"x"}, {"x"}}));
  EXPECT_EQ(profile.loadouts, (std::vector<SavedLoadout>{{"A", "p", "s", "x", {"", "", ""}}}));
  EXPECT_EQ(profile.active, 3u);
  EXPECT_EQ(profile.permanent, std::vector<std::string>{"anvil"});
  EXPECT_EQ(profile.primary, "kestrel");
  EXPECT_EQ(profile.controls.look, 1.5f);
  EXPECT_TRUE(profile.controls.invert_y);
  // The controls array stopped after two values, so this one comes from the defaults.
  EXPECT_TRUE(profile.controls.aim_assist);

  // A profile array may end early and leaves the rest at the defaults. Item and loadout arrays may
  // not: the table below expects an invalid length for short ones.
  Profile short_form = default_profile();
  short_form.version = 2;
  short_form.xp = 5;
  EXPECT_EQ(read_ok("[2, 5]"), short_form);
}

TEST(ProfileFileReader, ClampsALookBeyondTheFloatRange) {
  // 1e39 is above the float maximum of about 3.4e38 but still fits in a double, so it is clamped.
  // 1e400 does not fit in a double either and is refused in the table below.
  EXPECT_EQ(read_ok(R"({"controls": {"look": 1e39}})").controls.look,
            std::numeric_limits<float>::max());
  EXPECT_EQ(read_ok(R"({"controls": {"look": -1e300}})").controls.look,
            -std::numeric_limits<float>::max());
  // Too small for a float, so it rounds to zero without an error.
  EXPECT_EQ(read_ok(R"({"controls": {"look": 1e-60}})").controls.look, 0.0f);
  EXPECT_EQ(read_ok(R"({"controls": {"look": 18446744073709551615}})").controls.look,
            1.8446744e19f);
}

// One refused text with the error it must give. The name identifies the case when an expectation
// fails.
struct BadDocument {
  std::string_view name;
  std::string_view text;
  std::string_view message;
  std::size_t line;
  std::size_t column;
};

// Columns count the bytes read on the line, so they point at the last byte read.
const BadDocument BAD_DOCUMENTS[] = {
    {"empty file", "", "", 1, 0},
    {"open brace alone", "{", "", 1, 1},
    {"truncated member", "{\n  \"xp\": 5,\n  \"spent\"", "", 3, 9},
    {"byte order mark", "\xEF\xBB\xBF{}", "expected value", 1, 1},
    {"text before the brace", "x{}", "", 1, 1},
    {"text after the document", "{}\n  x", "trailing characters", 2, 3},
    {"second document", "{} {}", "trailing characters", 1, 4},
    {"negative count", R"({"xp": -1})", "invalid value: integer `-1`, expected u32", 1, 9},
    {"fractional count", R"({"xp": 1.5})", "invalid type: floating point `1.5`, expected u32", 1,
     10},
    {"count past 32 bits", R"({"xp": 4294967296})",
     "invalid value: integer `4294967296`, expected u32", 1, 17},
    {"active past 64 bits", R"({"active": 18446744073709551616})",
     "invalid type: floating point `18446744073709551616`, expected u64", 1, 31},
    {"count as text", "{\n\"wins\": \"3\"}", "invalid type: string \"3\", expected u32", 2, 11},
    {"null count", R"({"kos": null})", "invalid type: null, expected u32", 1, 12},
    {"duplicate key", "{\"xp\": 1,\n \"xp\": 2}", "duplicate field `xp`", 2, 5},
    {"duplicate legacy key", R"({"primary": null, "primary": "x"})", "duplicate field `primary`", 1,
     27},
    {"duplicate controls key", R"({"controls": {"look": 1, "look": 2}})", "duplicate field `look`",
     1, 31},
    {"top level number", "5", "invalid type: integer `5`, expected struct Profile", 1, 1},
    {"top level string", R"("x")", "invalid type: string \"x\", expected struct Profile", 1, 3},
    {"controls as list of wrong kinds", R"({"controls": [true]})",
     "invalid type: boolean `true`, expected f32", 1, 18},
    {"controls as text", R"({"controls": "x"})",
     "invalid type: string \"x\", expected struct Controls", 1, 16},
    {"loadout missing special",
     "{\"loadouts\": [{\"name\": \"a\", \"primary\": \"b\", \"secondary\": \"c\",\n \"perks\": "
     "[\"\", \"\", \"\"]}]}",
     "missing field `special`", 2, 23},
    {"loadout as text", R"({"loadouts": ["a"]})",
     "invalid type: string \"a\", expected struct SavedLoadout", 1, 17},
    {"short loadout array", R"({"loadouts": [["a", "b", "c", "d"]]})",
     "invalid length 4, expected struct SavedLoadout with 5 elements", 1, 34},
    {"long loadout array", R"({"loadouts": [["a", "b", "c", "d", ["", "", ""], "e"]]})",
     "trailing characters", 1, 52},
    {"two perks", R"({"loadouts": [["a", "b", "c", "d", ["", ""]]]})",
     "invalid length 2, expected an array of length 3", 1, 43},
    {"four perks", R"({"perks": ["", "", "", ""]})", "trailing characters", 1, 25},
    {"legacy perks of two", R"({"perks": ["a", "b"]})",
     "invalid length 2, expected an array of length 3", 1, 20},
    {"perks as text", R"({"perks": "a"})",
     "invalid type: string \"a\", expected an array of length 3", 1, 13},
    {"item missing equipped", R"({"primaries": {"spitfire": {"xp": 1, "spent": 0, "owned": []}}})",
     "missing field `equipped`", 1, 61},
    {"short item array", R"({"specials": {"shell": [1, 2, []]}})",
     "invalid length 3, expected struct ItemProgress with 4 elements", 1, 33},
    {"item map as list", R"({"primaries": []})", "invalid type: sequence, expected a map", 1, 15},
    {"string list with a number", R"({"unlocked": ["a", 1]})",
     "invalid type: integer `1`, expected a string", 1, 20},
    {"lowercase difficulty", R"({"controls": {"bot_difficulty": "regular"}})",
     "unknown variant `regular`, expected one of `Recruit`, `Regular`, `Veteran`, `Elite`", 1, 41},
    {"difficulty as number", R"({"controls": {"bot_difficulty": 1}})",
     "invalid type: integer `1`, expected variant identifier", 1, 33},
    {"difficulty variant with a value", R"({"controls": {"bot_difficulty": {"Elite": 1}}})",
     "invalid type: integer `1`, expected unit variant", 1, 43},
    {"huge number", R"({"controls": {"look": 1e400}})", "", 1, 27},
    {"profile array too long",
     R"([2,5,0,0,0,0,[],[],{},{},{},[],0,0,0,[],null,null,null,null,[],7])", "trailing characters",
     1, 64},
    {"bad escape", R"({"unlocked": ["\q"]})", "", 1, 17},
};

TEST(ProfileFileReader, RefusesBadDocumentsWithMessageAndPosition) {
  // The position depends on when the error is noticed. A duplicate key is reported at the end of
  // the key, before its value; a missing member at the record's closing brace; a surplus array
  // element at its own last byte. An integer past 64 bits has already become a floating point
  // number, so active reports a wrong type where xp past 32 bits reports a wrong value.
  for (const BadDocument& bad : BAD_DOCUMENTS) {
    const ProfileReadError error = read_error(bad.text);
    // An empty expected message means the JSON library's own wording.
    if (!bad.message.empty()) {
      EXPECT_EQ(error.message, bad.message) << bad.name;
    } else {
      EXPECT_FALSE(error.message.empty()) << bad.name;
    }
    // Adds the full error text, so a failure shows the actual message together with the position.
    EXPECT_EQ(error.line, bad.line) << bad.name << ": " << error.text();
    EXPECT_EQ(error.column, bad.column) << bad.name << ": " << error.text();
  }
}

TEST(ProfileReadError, TextEndsWithThePosition) {
  // The parentheses around the braces keep the macro from splitting its arguments at the inner
  // commas.
  EXPECT_EQ((ProfileReadError{"trailing characters", 3, 7}).text(),
            "trailing characters at line 3 column 7");
}

}  // namespace
}  // namespace quillmere::profile
