// Tests of the save-on-change system in a small app with a temporary folder.
#include "profile/profile_storage_systems.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "eng/app/app.hpp"
#include "profile/profile_file.hpp"

namespace quillmere::profile {
namespace {

namespace fs = std::filesystem;

// How many times a test system writes the profile in the coming frame.
struct PendingWrites {
  int count = 0;
};

void write_profile_xp(eng::ResMut<Profile> profile, eng::ResMut<PendingWrites> pending) {
  for (; pending.read().count > 0; --pending->count) {
    profile->xp += 1;
  }
}

void read_profile_only(eng::Res<Profile> profile, eng::Local<std::uint32_t> seen) {
  *seen = profile->xp;
}

class SaveProfileOnChange : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillmere_save_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path file() const { return root_ / "Quillmere" / "profile.json"; }

  // The writer runs before the saver, so a change is saved in its own frame.
  void build(std::optional<fs::path> path) {
    app_.insert_resource(default_profile())
        .insert_resource(ProfilePath{std::move(path)})
        .insert_resource(PendingWrites{});
    app_.add_systems(eng::Update, {eng::system(write_profile_xp, "write_profile_xp"),
                                   eng::system(read_profile_only, "read_profile_only")});
    app_.add_systems(eng::PostUpdate,
                     eng::system(save_profile_on_change, "save_profile_on_change"));
  }

  void frame(int writes = 0) {
    app_.world().resource_mut<PendingWrites>()->count = writes;
    app_.update();
  }

  std::optional<std::uint32_t> saved_xp() const {
    std::ifstream in(file(), std::ios::binary);
    if (!in) {
      return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ProfileReadResult read = read_profile_json(text);
    return std::get<Profile>(read).xp;
  }

  fs::path root_;
  eng::App app_;
};

TEST_F(SaveProfileOnChange, WritesNothingInTheFrameTheProfileIsInserted) {
  build(file());
  frame();
  frame();
  EXPECT_FALSE(fs::exists(root_ / "Quillmere"));
}

TEST_F(SaveProfileOnChange, SavesEachFrameWithAChangeAndOnlyThen) {
  build(file());
  frame();
  frame(2);  // two writes in one frame, one save of the final value
  EXPECT_EQ(saved_xp(), 2u);

  fs::remove(file());
  frame();  // reading alone is no change
  EXPECT_FALSE(fs::exists(file()));

  frame(1);
  EXPECT_EQ(saved_xp(), 3u);
  frame(1);
  EXPECT_EQ(saved_xp(), 4u);
}

TEST_F(SaveProfileOnChange, NeverSavesWithoutAPath) {
  build(std::nullopt);
  frame();
  frame(1);
  frame(1);
  EXPECT_FALSE(fs::exists(root_ / "Quillmere"));
}

TEST_F(SaveProfileOnChange, FailedSaveKeepsTheProfileAndTheNextChangeTriesAgain) {
  build(file());
  std::ofstream(root_ / "Quillmere") << "a file where the folder should be";
  frame();
  frame(1);
  EXPECT_EQ(app_.world().resource<Profile>()->xp, 1u);

  fs::remove(root_ / "Quillmere");
  frame(1);
  EXPECT_EQ(saved_xp(), 2u);
}

}  // namespace
}  // namespace quillmere::profile
