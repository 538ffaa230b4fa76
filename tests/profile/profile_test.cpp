// Tests of the default profile and the ready-made loadouts.
#include "profile/profile.hpp"

#include <gtest/gtest.h>

namespace quillmere::profile {
namespace {

// A new player has no purchases, yet has ten usable loadouts.
TEST(DefaultProfile, StartsFreshWithTenLoadoutsAndDefaultControls) {
  const Profile profile = default_profile();
  EXPECT_EQ(profile.version, 2u);
  EXPECT_EQ(profile.xp, 0u);
  EXPECT_EQ(profile.spent, 0u);
  EXPECT_EQ(profile.matches, 0u);
  EXPECT_EQ(profile.reforges, 0u);
  EXPECT_EQ(profile.tokens, 0u);
  EXPECT_TRUE(profile.unlocked.empty());
  EXPECT_TRUE(profile.perks_owned.empty());
  EXPECT_TRUE(profile.permanent.empty());
  EXPECT_TRUE(profile.primaries.empty());
  EXPECT_EQ(profile.active, 0u);
  // These are the old top-level loadout fields; loading moves them into the first loadout, so a
  // new profile must leave them unset.
  EXPECT_FALSE(profile.primary || profile.secondary || profile.special || profile.perks);
  EXPECT_EQ(profile.loadouts, default_loadouts());
  EXPECT_EQ(profile.controls.look, 1.0f);
  EXPECT_FALSE(profile.controls.invert_y);
  EXPECT_TRUE(profile.controls.aim_assist);
  EXPECT_EQ(profile.controls.bot_difficulty, BotDifficulty::Regular);
}

// Position matters as well as content, because loading fills a short saved list from the same
// indices. The custom ones are numbered by position, 5 to 10, and repeat Vanguard's items with
// three empty perk slots.
TEST(DefaultLoadouts, AreTheFourReadyMadeThenSixCustom) {
  const std::vector<SavedLoadout> expected{
      {"Vanguard", "spitfire", "splash", "shell", {"featherweight", "deep_tank", "blast_liner"}},
      {"Skirmisher", "wasp", "limpet", "recon", {"eel_oil", "quick_refill", "quick_mend"}},
      {"Longwatch", "longshot", "stim", "frenzy", {"hushed", "sub_saver", "quick_mend"}},
      {"Breaker",
       "broadside",
       "pocket_burner",
       "shell",
       {"featherweight", "quick_refill", "blast_liner"}},
      {"Custom 5", "spitfire", "splash", "shell", {"", "", ""}},
      {"Custom 6", "spitfire", "splash", "shell", {"", "", ""}},
      {"Custom 7", "spitfire", "splash", "shell", {"", "", ""}},
      {"Custom 8", "spitfire", "splash", "shell", {"", "", ""}},
      {"Custom 9", "spitfire", "splash", "shell", {"", "", ""}},
      {"Custom 10", "spitfire", "splash", "shell", {"", "", ""}},
  };
  EXPECT_EQ(default_loadouts(), expected);
}

// The item arguments are all strings, so swapping two would still compile; different values in
// each place expose that. The empty middle perk must keep its slot.
TEST(MakeSavedLoadout, CopiesEveryField) {
  const SavedLoadout loadout =
      make_saved_loadout("Mine", "wasp", "limpet", "recon", {"eel_oil", "", "quick_mend"});
  EXPECT_EQ(loadout,
            (SavedLoadout{"Mine", "wasp", "limpet", "recon", {"eel_oil", "", "quick_mend"}}));
}

// Inserted in reverse of the expected order. Where char is signed, 0xC3 is -61 and a plain char
// comparison would put it before "Z" (0x5A); as an unsigned byte it is 195 and comes last.
TEST(ItemProgressMap, OrdersIdsByUnsignedBytes) {
  ItemProgressMap map;
  map["\xC3\xA9"] = {};  // a byte above 0x7F sorts after ASCII
  map["zebra"] = {};
  map["Zebra"] = {};
  std::vector<std::string> keys;
  for (const auto& [id, progress] : map) {
    keys.push_back(id);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Zebra", "zebra", "\xC3\xA9"}));
}

}  // namespace
}  // namespace quillmere::profile
