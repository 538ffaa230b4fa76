// Tests of loadout slots and locks, Reforge, tokens and the Reforge mark.
#include "profile/loadouts.hpp"

#include <gtest/gtest.h>

namespace quillmere::profile {
namespace {

// Smallest experience that reaches the level.
std::uint32_t xp_for_level(std::uint32_t level) {
  // Each level costs 120 more than the one before, starting at 800: level 2 needs 800, level 3
  // needs 1720 and level 55 needs 214920. At level 1 the unsigned level - 2 wraps to a huge value,
  // but level - 1 is 0 and cancels it. Level 0 must not be passed.
  return 800 * (level - 1) + 60 * (level - 1) * (level - 2);
}

std::size_t primary(std::string_view id) { return catalogue::parse_primary_id(id).value(); }
const catalogue::PerkDef& perk(std::string_view id) {
  return catalogue::perk_def(catalogue::parse_perk_id(id).value());
}

// The level follows from xp, and the profile sits exactly on the threshold, so one point less
// would be the level before. The rest keeps its defaults, with nothing bought.
Profile profile_at(std::uint32_t level, std::uint32_t reforges = 0) {
  Profile profile;
  profile.xp = xp_for_level(level);
  profile.reforges = reforges;
  return profile;
}

TEST(LoadoutSlots, CountAndNextSlotLevel) {
  struct Case {
    std::uint32_t level;
    std::uint32_t reforges;
    std::uint32_t slots;
    // Empty when no later level adds a slot: level 55 is reached, or the cap of 10 slots already
    // is.
    std::optional<std::uint32_t> next;
  };
  // The base is 4 slots. Levels 25, 35, 45 and 55 add one each, and so does each reforge, up to
  // 10. Level 25 with 4 reforges gives 4 + 1 + 4 = 9; level 45 with 6 would give 13 and is held at
  // 10.
  const Case cases[] = {
      {1, 0, 4, 25},
      {24, 0, 4, 25},
      {25, 0, 5, 35},
      {34, 0, 5, 35},
      {35, 0, 6, 45},
      {45, 0, 7, 55},
      {54, 0, 7, 55},
      {55, 0, 8, std::nullopt},
      {1, 3, 7, 25},
      {45, 3, 10, std::nullopt},
      {45, 6, 10, std::nullopt},
      {55, 10, 10, std::nullopt},
      {25, 4, 9, 35},
  };
  for (const Case& c : cases) {
    const Profile profile = profile_at(c.level, c.reforges);
    EXPECT_EQ(loadout_slot_count(profile), c.slots)
        << "level " << c.level << " reforges " << c.reforges;
    EXPECT_EQ(next_slot_level(profile), c.next)
        << "level " << c.level << " reforges " << c.reforges;
  }
}

// Loadouts 0 to 3 open at levels 5, 10, 15 and 20, and the error carries the level needed. Indexes
// 4 to 9 are custom loadouts without a lock, and one reforge opens the ready-made ones even at
// level 1.
TEST(LoadoutChangeLock, HoldsOnlyForReadyMadeLoadoutsBeforeTheFirstReforge) {
  struct Case {
    std::uint32_t level;
    std::uint32_t reforges;
    std::size_t loadout;
    ArmoryResult result;
  };
  // A default result holds no error, which means success, the same as std::nullopt in the other
  // tests.
  const ArmoryResult open;
  const Case cases[] = {
      {4, 0, 0, ArmoryError{ArmoryErrorKind::RequiresLevel, 5}},
      {5, 0, 0, open},
      {9, 0, 1, ArmoryError{ArmoryErrorKind::RequiresLevel, 10}},
      {14, 0, 2, ArmoryError{ArmoryErrorKind::RequiresLevel, 15}},
      {15, 0, 2, open},
      {19, 0, 3, ArmoryError{ArmoryErrorKind::RequiresLevel, 20}},
      {20, 0, 3, open},
      {1, 0, 4, open},
      {1, 0, 9, open},
      {1, 1, 0, open},
      {1, 1, 3, open},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(loadout_change_lock(profile_at(c.level, c.reforges), c.loadout), c.result)
        << "level " << c.level << " reforges " << c.reforges << " loadout " << c.loadout;
  }
}

TEST(EquipLoadoutItem, LockFirstThenOwnership) {
  // Loadout 2 opens at level 15. The unbought anvil gets the level error here but BuyThisFirst in
  // the open loadout below, so the lock has to be checked before ownership.
  Profile locked = profile_at(14);
  const Profile before = locked;
  EXPECT_EQ(equip_loadout_item(locked, 2, catalogue::SlotKind::Primary, primary("spitfire")),
            (ArmoryError{ArmoryErrorKind::RequiresLevel, 15}));
  EXPECT_EQ(equip_loadout_item(locked, 2, catalogue::SlotKind::Primary, primary("anvil")),
            (ArmoryError{ArmoryErrorKind::RequiresLevel, 15}));
  EXPECT_EQ(locked, before);

  Profile reforged = profile_at(1, 1);
  EXPECT_EQ(equip_loadout_item(reforged, 2, catalogue::SlotKind::Primary, primary("spitfire")),
            std::nullopt);
  EXPECT_EQ(reforged.loadouts[2].primary, "spitfire");

  Profile custom = profile_at(1);
  EXPECT_EQ(equip_loadout_item(custom, 6, catalogue::SlotKind::Primary, primary("anvil")),
            ArmoryError{ArmoryErrorKind::BuyThisFirst});
  // An entry in the permanent list is enough for ownership; unlocked stays empty.
  custom.permanent = {"anvil"};
  EXPECT_EQ(equip_loadout_item(custom, 6, catalogue::SlotKind::Primary, primary("anvil")),
            std::nullopt);
  // These pass plain table indexes, and the loadout stores the matching ids: secondary 1 becomes
  // pocket_burner and special 0 becomes shell.
  EXPECT_EQ(equip_loadout_item(custom, 6, catalogue::SlotKind::Secondary, 1), std::nullopt);
  EXPECT_EQ(equip_loadout_item(custom, 6, catalogue::SlotKind::Special, 0), std::nullopt);
  EXPECT_EQ(custom.loadouts[6],
            (SavedLoadout{"Custom 7", "anvil", "pocket_burner", "shell", {"", "", ""}}));
  EXPECT_TRUE(loadout_has_item(custom, 6, catalogue::SlotKind::Primary, primary("anvil")));
  EXPECT_FALSE(loadout_has_item(custom, 6, catalogue::SlotKind::Primary, primary("spitfire")));
  EXPECT_TRUE(loadout_has_item(custom, 6, catalogue::SlotKind::Secondary, 1));
}

// The tier fixes the position: sub_saver lands in the middle although the first position is free,
// and hushed later takes the first without moving the middle one.
TEST(ToggleLoadoutPerk, GoesToItsTiersPosition) {
  Profile profile = profile_at(1);
  profile.perks_owned = {"sub_saver", "quick_refill"};
  EXPECT_EQ(toggle_loadout_perk(profile, 5, perk("sub_saver")), std::nullopt);
  EXPECT_EQ(profile.loadouts[5].perks, (LoadoutPerks{"", "sub_saver", ""}));
  // Another perk of the tier replaces it.
  EXPECT_EQ(toggle_loadout_perk(profile, 5, perk("quick_refill")), std::nullopt);
  EXPECT_EQ(profile.loadouts[5].perks, (LoadoutPerks{"", "quick_refill", ""}));

  EXPECT_EQ(toggle_loadout_perk(profile, 5, perk("hushed")),
            ArmoryError{ArmoryErrorKind::BuyThisFirst});
  profile.permanent = {"hushed"};
  EXPECT_EQ(toggle_loadout_perk(profile, 5, perk("hushed")), std::nullopt);
  EXPECT_EQ(profile.loadouts[5].perks, (LoadoutPerks{"hushed", "quick_refill", ""}));
}

TEST(ToggleLoadoutPerk, EmptiesItsPositionEvenWhenNoLongerOwned) {
  Profile profile = profile_at(5);
  ASSERT_EQ(profile.loadouts[0].perks[2], "blast_liner");
  // Neither perks_owned nor permanent holds blast_liner, which came with the default loadout.
  // Ownership is needed to put a perk in, not to take it out, but the level lock below covers
  // both.
  EXPECT_EQ(toggle_loadout_perk(profile, 0, perk("blast_liner")), std::nullopt);
  EXPECT_EQ(profile.loadouts[0].perks, (LoadoutPerks{"featherweight", "deep_tank", ""}));

  Profile locked = profile_at(4);
  EXPECT_EQ(toggle_loadout_perk(locked, 0, perk("blast_liner")),
            (ArmoryError{ArmoryErrorKind::RequiresLevel, 5}));
  EXPECT_EQ(locked.loadouts[0].perks[2], "blast_liner");
}

TEST(NextLevelReward, NearestAboveTheLevelWithTiesInCandidateOrder) {
  struct Case {
    std::uint32_t level;
    std::uint32_t reforges;
    std::optional<LevelReward> reward;
  };
  // Level 10 offers both the Skirmisher change and Skimmer, and the change wins the tie. After a
  // reforge nothing is locked, so Skimmer shows instead. At level 54 with 2 reforges there are 4 +
  // 3 + 2 = 9 slots, so level 55 still brings a slot, which goes ahead of Reforge.
  const Case cases[] = {
      {1, 0, LevelReward{2, "Wasp"}},
      {4, 0, LevelReward{5, "change Vanguard"}},
      {9, 0, LevelReward{10, "change Skirmisher"}},
      {9, 1, LevelReward{10, "Skimmer"}},
      {20, 0, LevelReward{21, "Tidecaller"}},
      {24, 0, LevelReward{25, "a new loadout slot"}},
      {54, 0, LevelReward{55, "a new loadout slot"}},
      {54, 2, LevelReward{55, "a new loadout slot"}},
      {54, 3, LevelReward{55, "Reforge"}},  // ten slots already: no slot candidate
      {55, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_level_reward(profile_at(c.level, c.reforges)), c.reward)
        << "level " << c.level << " reforges " << c.reforges;
  }
}

TEST(Reforge, RefusedAtTheLimitBeforeTheLevel) {
  Profile at_limit = profile_at(55, 10);
  const Profile before = at_limit;
  EXPECT_EQ(reforge(at_limit), ArmoryError{ArmoryErrorKind::AlreadyAtLimit});
  EXPECT_EQ(at_limit, before);

  // Both conditions fail here, and the limit must be the one reported, since reaching level 55
  // would not help.
  Profile low_at_limit = profile_at(1, 10);
  EXPECT_EQ(reforge(low_at_limit), ArmoryError{ArmoryErrorKind::AlreadyAtLimit});

  Profile too_low = profile_at(54);
  const Profile too_low_before = too_low;
  EXPECT_EQ(reforge(too_low), (ArmoryError{ArmoryErrorKind::RequiresLevel, 55}));
  EXPECT_EQ(too_low, too_low_before);
}

TEST(Reforge, ResetsTheTrackAndKeepsCareerAndPermanentUnlocks) {
  Profile profile = profile_at(55, 2);
  profile.xp = 300000;
  profile.spent = 100;
  profile.matches = 40;
  profile.wins = 21;
  profile.kos = 333;
  profile.tokens = 1;
  profile.unlocked = {"kestrel"};
  profile.perks_owned = {"hushed", "hushed+"};
  profile.permanent = {"anvil"};
  profile.primaries["spitfire"] = {
      .xp = 900, .spent = 2, .owned = {"compensator"}, .equipped = {"compensator"}};
  profile.secondaries["splash"].xp = 50;
  profile.specials["shell"].xp = 5;
  profile.loadouts[4].primary = "kestrel";
  profile.active = 6;
  profile.controls = {
      .look = 1.5f, .invert_y = true, .aim_assist = false, .bot_difficulty = BotDifficulty::Elite};

  // Starts from the defaults and copies over just what must survive, so the full comparison also
  // fails if reforge leaves behind spent points, item progress, changed loadouts or the active
  // index.
  Profile expected = default_profile();
  expected.matches = 40;
  expected.wins = 21;
  expected.kos = 333;
  expected.reforges = 3;
  expected.tokens = 2;
  expected.permanent = {"anvil"};
  expected.controls = profile.controls;

  EXPECT_EQ(reforge(profile), std::nullopt);
  EXPECT_EQ(profile, expected);
  EXPECT_EQ(player_level(profile), 1u);
  EXPECT_EQ(player_points(profile), 2u);
}

TEST(Reforge, TokensSaturateInsteadOfWrapping) {
  Profile profile = profile_at(55);
  // One more would wrap to 0. The reforge still goes ahead and is counted; just the extra token is
  // lost.
  profile.tokens = 4294967295u;
  EXPECT_EQ(reforge(profile), std::nullopt);
  EXPECT_EQ(profile.tokens, 4294967295u);
  EXPECT_EQ(profile.reforges, 1u);
}

TEST(SpendReforgeToken, NeedsATokenAndAFreshId) {
  Profile profile;
  EXPECT_EQ(spend_reforge_token(profile, "anvil"), ArmoryError{ArmoryErrorKind::NoReforgeTokens});
  EXPECT_TRUE(profile.permanent.empty());

  profile.tokens = 2;
  EXPECT_EQ(spend_reforge_token(profile, "anvil"), std::nullopt);
  EXPECT_EQ(profile.tokens, 1u);
  EXPECT_EQ(profile.permanent, std::vector<std::string>{"anvil"});

  // A repeated id must not cost a token or add a second entry to the list.
  EXPECT_EQ(spend_reforge_token(profile, "anvil"), ArmoryError{ArmoryErrorKind::AlreadyOwned});
  EXPECT_EQ(profile.tokens, 1u);
  EXPECT_EQ(profile.permanent, std::vector<std::string>{"anvil"});
}

TEST(ChampionDisplayName, AddsTheReforgeMarkAsUtf8) {
  struct Case {
    // Counts from zero and is shown plus one, in a wider type: 255 has to give 256, not wrap to 0.
    std::uint8_t slot;
    std::uint32_t reforges;
    std::string name;
  };
  // The mark is repeated for 1 to 3 reforges; from 4 on it stands once, followed by a sign and the
  // count. The literals are split before the digits because a hex escape swallows all hex digits
  // that follow it.
  const Case cases[] = {
      {0, 0, "Champion 1"},
      {3, 1, "Champion 4 \xE2\x97\x86"},
      {3, 2, "Champion 4 \xE2\x97\x86\xE2\x97\x86"},
      {6, 3, "Champion 7 \xE2\x97\x86\xE2\x97\x86\xE2\x97\x86"},
      {7, 4,
       "Champion 8 \xE2\x97\x86\xC3\x97"
       "4"},
      {7, 12,
       "Champion 8 \xE2\x97\x86\xC3\x97"
       "12"},
      {255, 0, "Champion 256"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(champion_display_name(c.slot, c.reforges), c.name);
  }
}

}  // namespace
}  // namespace quillmere::profile
