// Tests of the profile file's path, loading with recovery and saving, in a temporary APPDATA.
#include "profile/profile_storage.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "eng/core/log.hpp"
#include "profile/profile_file.hpp"

namespace quillmere::profile {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, so the tests can compare file contents exactly. The stream
// closes when the function returns, which puts the text on disk before the code under test opens
// the file.
void write_text(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Reads raw bytes to the end. A file that cannot be opened gives an empty string, not an error.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh APPDATA folder per test, and the profile warnings logged meanwhile.
class ProfileStorage : public ::testing::Test {
 protected:
  // Points APPDATA at a new folder and hooks a sink onto the profile logger. Both are state of the
  // whole process, so TearDown has to undo them.
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quillmere_profile_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    appdata_ = pattern;
    const char* old = std::getenv("APPDATA");
    // The value is copied before setenv runs, because setenv may invalidate the pointer that
    // getenv returned.
    old_appdata_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("APPDATA", appdata_.c_str(), 1);
    // The ring holds the last 16 messages; older ones would drop out and make the warning counts
    // too low.
    sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    eng::log::logger("quillmere::profile")->sinks().push_back(sink_);
  }

  // Undoes SetUp, so that later tests in the same process see the old environment and logger.
  void TearDown() override {
    auto& sinks = eng::log::logger("quillmere::profile")->sinks();
    // Removes just this test's sink by pointer equality; the logger's other sinks stay.
    std::erase(sinks, sink_);
    // An unset variable and an empty one are different states, so an APPDATA that was unset before
    // is unset again rather than set to "".
    if (old_appdata_) {
      ::setenv("APPDATA", old_appdata_->c_str(), 1);
    } else {
      ::unsetenv("APPDATA");
    }
    fs::remove_all(appdata_);
  }

  fs::path folder() const { return appdata_ / "Quillmere"; }
  fs::path file() const { return folder() / "profile.json"; }
  fs::path corrupt_file() const { return folder() / "profile.corrupt.json"; }

  // create_directories accepts a folder that already exists, so a test may call this several times
  // to replace the file.
  void write_profile_file(std::string_view text) const {
    fs::create_directories(folder());
    write_text(file(), text);
  }

  // Returns the captured messages, oldest first, as bare text without the time or level that a log
  // pattern would add. They are not filtered by level.
  std::vector<std::string> warnings() const {
    std::vector<std::string> lines;
    for (const auto& message : sink_->last_raw()) {
      // The payload is a view into the message with no promise of a closing null, so its size is
      // passed and the text is copied out.
      lines.emplace_back(message.payload.data(), message.payload.size());
    }
    return lines;
  }

  fs::path appdata_;
  std::optional<std::string> old_appdata_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// Changing APPDATA inside the test is fine, since TearDown restores the value that SetUp kept.
TEST_F(ProfileStorage, PathComesFromAppdataAndEmptyCountsAsUnset) {
  EXPECT_EQ(profile_path(), file());
  ::setenv("APPDATA", "", 1);
  EXPECT_EQ(profile_path(), std::nullopt);
  ::unsetenv("APPDATA");
  EXPECT_EQ(profile_path(), std::nullopt);
}

// A missing file is a normal first start: saving stays allowed because there is nothing to lose,
// and making the folder is left to the first save.
TEST_F(ProfileStorage, MissingFileGivesTheDefaultSilentlyAndCreatesNothing) {
  const LoadedProfile loaded = load_profile(file());
  EXPECT_EQ(loaded.profile, default_profile());
  EXPECT_TRUE(loaded.may_save);
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(ProfileStorage, CorruptFileIsSetAsideReplacingAnOlderCopy) {
  write_profile_file("{\"xp\": 1}\n} older");
  EXPECT_EQ(load_profile(file()).profile, default_profile());
  EXPECT_EQ(read_text(corrupt_file()), "{\"xp\": 1}\n} older");

  write_profile_file("{");
  const LoadedProfile loaded = load_profile(file());
  EXPECT_EQ(loaded.profile, default_profile());
  // Saving stays on because the bad text now lives under the other name, so a new profile.json
  // destroys nothing.
  EXPECT_TRUE(loaded.may_save);
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(read_text(corrupt_file()), "{");
  // One warning per load, in order. Setting the file aside successfully adds no message of its
  // own.
  const std::vector<std::string> logged = warnings();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], "could not read profile " + file().string() +
                           ": trailing characters at line 2 column 1");
  EXPECT_EQ(logged[1], "could not read profile " + file().string() +
                           ": syntax error while parsing object key - unexpected end of input; "
                           "expected string literal at line 1 column 1");
}

TEST_F(ProfileStorage, BadDocumentsGoAsideAndGiveTheDefault) {
  // In order: empty input, a negative value for an unsigned field, a repeated key, a UTF-8 byte
  // order mark, a list where a loadout object belongs, and an extra closing bracket.
  const std::string_view documents[] = {
      "",
      "{\"xp\": -1}",
      "{\"xp\": 1, \"xp\": 2}",
      "\xEF\xBB\xBF{}",
      "{\"loadouts\": [[\"a\"]]}",
      "[]]",
  };
  for (const std::string_view text : documents) {
    write_profile_file(text);
    const LoadedProfile loaded = load_profile(file());
    EXPECT_EQ(loaded.profile, default_profile()) << text;
    EXPECT_TRUE(loaded.may_save) << text;
    EXPECT_FALSE(fs::exists(file())) << text;
    // The copy must hold the original bytes, byte order mark included. Each pass replaces the copy
    // left by the pass before.
    EXPECT_EQ(read_text(corrupt_file()), text);
  }
}

// A failed read says nothing about the content, so the file is neither moved aside nor open to
// being overwritten: may_save is false.
TEST_F(ProfileStorage, UnreadableFileIsKeptAndSavingIsOff) {
  // A folder where the file should be: present, but reading it fails.
  fs::create_directories(file() / "inner");
  const LoadedProfile loaded = load_profile(file());
  EXPECT_EQ(loaded.profile, default_profile());
  EXPECT_FALSE(loaded.may_save);
  EXPECT_TRUE(fs::is_directory(file() / "inner"));
  EXPECT_FALSE(fs::exists(corrupt_file()));
  EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(ProfileStorage, CorruptFileThatCannotBeSetAsideIsKeptAndSavingIsOff) {
  write_profile_file("{");
  // A folder that is not empty holds the target name, so the corrupt file cannot be renamed onto
  // it.
  fs::create_directories(corrupt_file() / "blocker");
  const LoadedProfile loaded = load_profile(file());
  EXPECT_EQ(loaded.profile, default_profile());
  EXPECT_FALSE(loaded.may_save);
  EXPECT_EQ(read_text(file()), "{");
  // One warning for the unreadable document and one for the failed move. With saving off, the only
  // copy of the text survives.
  EXPECT_EQ(warnings().size(), 2u);
}

TEST_F(ProfileStorage, LoadNormalisesLoadoutsLegacyValuesAndVersion) {
  const std::vector<SavedLoadout> ready = default_loadouts();
  const SavedLoadout mine{"Mine", "kestrel", "limpet", "recon", {"", "", ""}};
  // Builds a JSON list of the given number of copies of "mine"; the comma goes before each entry
  // but the first, so a count of 1 has none.
  const auto loadouts_json = [](std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
      text += (i ? "," : "") +
              std::string(R"({"name": "Mine", "primary": "kestrel", "secondary": "limpet",
                                               "special": "recon", "perks": ["", "", ""]})");
    }
    return text + "]";
  };

  // With 3 saved loadouts, indices 0 to 2 are kept and 3 to 9 come from the defaults at the same
  // indices. The version rises from 1 to 2, while active stays 12 although there are ten loadouts.
  write_profile_file(R"({"version": 1, "active": 12, "loadouts": )" + loadouts_json(3) + "}");
  Profile three = load_profile(file()).profile;
  EXPECT_EQ(three.version, 2u);
  EXPECT_EQ(three.active, 12u);
  // Fatal on purpose, since the lines below index the list and step three entries into it.
  ASSERT_EQ(three.loadouts.size(), LOADOUT_COUNT);
  EXPECT_EQ(three.loadouts[2], mine);
  EXPECT_EQ(three.loadouts[3].name, "Breaker");
  EXPECT_EQ(std::vector<SavedLoadout>(three.loadouts.begin() + 3, three.loadouts.end()),
            std::vector<SavedLoadout>(ready.begin() + 3, ready.end()));

  // Too many loadouts are cut to LOADOUT_COUNT, so 12 become 10.
  write_profile_file(R"({"loadouts": )" + loadouts_json(12) + "}");
  EXPECT_EQ(load_profile(file()).profile.loadouts, std::vector<SavedLoadout>(LOADOUT_COUNT, mine));

  write_profile_file(R"({"loadouts": []})");
  EXPECT_EQ(load_profile(file()).profile.loadouts, ready);
}

// Without a "loadouts" list the defaults are filled in first, then the old top-level values
// overwrite the first one. Its name stays "Vanguard", as the old format had no name.
TEST_F(ProfileStorage, LegacyLoadoutMovesIntoTheFirstLoadout) {
  write_profile_file(R"({"xp": 900, "primary": "wasp", "secondary": "limpet", "special": "recon",
                         "perks": ["eel_oil", "", "quick_mend"]})");
  const Profile legacy = load_profile(file()).profile;
  EXPECT_EQ(legacy.loadouts[0],
            (SavedLoadout{"Vanguard", "wasp", "limpet", "recon", {"eel_oil", "", "quick_mend"}}));
  const std::vector<SavedLoadout> ready = default_loadouts();
  EXPECT_EQ(std::vector<SavedLoadout>(legacy.loadouts.begin() + 1, legacy.loadouts.end()),
            std::vector<SavedLoadout>(ready.begin() + 1, ready.end()));
  // The old fields must be cleared once moved.
  EXPECT_FALSE(legacy.primary || legacy.secondary || legacy.special || legacy.perks);

  // The next save drops the legacy keys.
  ASSERT_FALSE(save_profile(legacy, file()));
  // Each loadout has its own "primary" key, deeper in the text. The line break and two spaces of
  // indent match a top-level key alone.
  EXPECT_EQ(read_text(file()).find("\n  \"primary\""), std::string::npos);

  // A single old key is enough, and an empty list is filled before the value is moved, so there is
  // a first loadout to receive it.
  write_profile_file(R"({"loadouts": [], "primary": "anvil"})");
  EXPECT_EQ(load_profile(file()).profile.loadouts[0].primary, "anvil");
}

TEST_F(ProfileStorage, SaveCreatesTheFolderAndWritesTheWholeText) {
  Profile profile;
  profile.xp = 4321;
  profile.primaries["spitfire"].xp = 10;
  // save_profile returns something that tests true on failure, so false here means the save went
  // through.
  ASSERT_FALSE(save_profile(profile, file()));
  EXPECT_EQ(read_text(file()), write_profile_json(profile));
  // No temporary file may remain beside the finished one.
  EXPECT_FALSE(fs::exists(folder() / "profile.tmp"));
  EXPECT_EQ(load_profile(file()).profile, profile);
}

// A plain file holds the folder's name. The save has to report failure and leave that file alone.
TEST_F(ProfileStorage, SaveFailsWhenTheFolderCannotBeMade) {
  write_text(appdata_ / "Quillmere", "a file where the folder should be");
  EXPECT_TRUE(save_profile(default_profile(), file()));
  EXPECT_EQ(read_text(appdata_ / "Quillmere"), "a file where the folder should be");
}

TEST_F(ProfileStorage, FailedSaveLeavesTheOldFileUntouched) {
  Profile old_profile;
  old_profile.xp = 1;
  ASSERT_FALSE(save_profile(old_profile, file()));
  const std::string old_text = read_text(file());

  // The temporary file cannot be written while a folder holds its name.
  fs::create_directories(folder() / "profile.tmp" / "blocker");
  Profile new_profile;
  new_profile.xp = 2;
  // The save fails at the temporary file, before profile.json is touched, so the old progress
  // stays readable.
  EXPECT_TRUE(save_profile(new_profile, file()));
  EXPECT_EQ(read_text(file()), old_text);

  // Once the way is clear the next save goes through.
  fs::remove_all(folder() / "profile.tmp");
  EXPECT_FALSE(save_profile(new_profile, file()));
  EXPECT_EQ(load_profile(file()).profile.xp, 2u);
}

}  // namespace
}  // namespace quillmere::profile
