// The whole asset set: every file the game loads is present, writing is repeatable and stable.
#include "assetgen/asset_set.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "shared/sound_cues.hpp"

namespace {

namespace ag = quillmere::assetgen;

// The model and texture names are written out by hand, apart from the generator, so a file added
// or dropped there shows up as a difference. Only the sound names follow the game's own table.
std::set<std::string> expected_paths() {
  std::set<std::string> out = {"models/champion.glb", "textures/champion_orange.jpg",
                               "textures/champion_teal.jpg", "audio/crowd.wav"};
  for (const char* m :
       {"idle", "strafe_right", "strafe_left", "air", "roller", "hero", "victory", "defeat"}) {
    out.insert(std::string("models/motions/") + m + ".glb");
  }
  for (const char* m :
       {"spitfire",  "broadside",  "longshot", "w_smg",    "w_lmg",   "w_shotgun", "w_launcher",
        "w_bucket",  "w_brush",    "w_bow",    "w_brella", "w_blade", "w_pistol",  "grandstand",
        "jumbotron", "floodlight", "drums",    "gate",     "bomb",    "container", "barrier",
        "pad",       "silo",       "pipes",    "lift_pad", "pump",    "crane",     "crucible",
        "hall",      "stacks",     "tower"}) {
    out.insert(std::string("models/") + m + ".glb");
  }
  // The game loads one file per row of its cue table.
  for (const quillmere::audio::SoundCueRow& row : quillmere::audio::SOUND_CUES) {
    out.insert(quillmere::audio::sound_file(row));
  }
  return out;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so two tests of this fixture never share one.
    // It is emptied before use because files left by a run that ended before TearDown would look
    // like earlier output; removing a folder that is absent is no error.
    root = std::filesystem::temp_directory_path() /
           ("assetgen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST(AssetSet, HoldsExactlyTheFilesTheGameLoads) {
  std::set<std::string> paths;
  for (const ag::AssetFile& f : ag::build_asset_files()) {
    // A set swallows repeats, so the comparison below could not see a path built twice; the flag
    // from insert does.
    EXPECT_TRUE(paths.insert(f.path).second) << "duplicate " << f.path;
    EXPECT_FALSE(f.bytes.empty()) << f.path;
  }
  EXPECT_EQ(paths, expected_paths());
}

TEST(AssetSet, TwoRunsGiveByteIdenticalFiles) {
  const auto first = ag::build_asset_files();
  const auto second = ag::build_asset_files();
  // Fatal, because the loop indexes the second run by the first one's size.
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].path, second[i].path);
    EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].path;
  }
}

TEST_F(TempFolder, WritesEveryFileAndRewritesOnlyChangedOnes) {
  const auto files = ag::build_asset_files();
  ASSERT_EQ(ag::write_asset_files(root, files), std::nullopt);
  for (const ag::AssetFile& f : files) {
    EXPECT_TRUE(read_file(root / f.path) == f.bytes) << f.path;
  }
  const auto stamp = std::filesystem::last_write_time(root / files[0].path);
  std::vector<ag::AssetFile> changed = {files[0], files[1]};
  changed[1].bytes.push_back(0);
  // The file that stays the same is dated back an hour, so a rewrite shows even where file times
  // are coarse. Only the second file, one byte longer now, may be written again.
  std::filesystem::last_write_time(root / files[0].path, stamp - std::chrono::hours(1));
  ASSERT_EQ(ag::write_asset_files(root, changed), std::nullopt);
  EXPECT_EQ(std::filesystem::last_write_time(root / files[0].path), stamp - std::chrono::hours(1));
  EXPECT_TRUE(read_file(root / files[1].path) == changed[1].bytes);
  // The temporary name beside the target must be gone once the write has succeeded.
  EXPECT_FALSE(std::filesystem::exists(root / (files[1].path + ".tmp")));
}

TEST_F(TempFolder, ReportsAFolderThatCannotBeCreated) {
  std::filesystem::create_directories(root);
  // A plain file takes the name of the folder that "models/x.glb" needs, so creating that folder
  // fails. SetUp only removes the root, which is why it is created first here.
  std::ofstream(root / "models") << "a file where a folder should be";
  const std::vector<ag::AssetFile> files = {{"models/x.glb", {1, 2, 3}}};
  const auto error = ag::write_asset_files(root, files);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("models"), std::string::npos);
}

}  // namespace
