// Tests of the Armory reducer: flows of button presses over the screen state and the profile.
#include "armory/armory_actions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"

namespace quillmere::armory {
namespace {

using profile::Profile;

// Total XP at which a level begins: level 2 needs 800, level 3 needs 1600 + 120 = 1720, so each
// step costs 120 more than the one before. The level must be at least 1, as the unsigned
// subtraction wraps for 0.
std::uint32_t xp_for_level(std::uint32_t level) {
  return 800 * (level - 1) + 60 * (level - 1) * (level - 2);
}

// A byte read as a signed page step.
constexpr std::uint8_t BACK_ONE = 255;

// One press and what the screen shows after it; absent expectations are not checked.
struct Step {
  // Not explicit, so that the tests can write steps as plain braced lists. The notice and the view
  // are checked on every step: a step that leaves the view out expects Loadouts, and only focus,
  // item and page can go unchecked.
  Step(ArmoryAction kind, std::uint8_t argument, std::string notice,
       ArmoryView view = ArmoryView::Loadouts, std::optional<std::uint8_t> focus = {},
       std::optional<std::uint64_t> item = {}, std::optional<std::uint64_t> page = {})
      : kind(kind),
        argument(argument),
        notice(std::move(notice)),
        view(view),
        focus(focus),
        item(item),
        page(page) {}

  ArmoryAction kind;
  std::uint8_t argument;
  std::string notice;
  ArmoryView view;
  std::optional<std::uint8_t> focus;
  std::optional<std::uint64_t> item;
  std::optional<std::uint64_t> page;
};

// State, profile and focus carry over from step to step and from one run to the next within a
// test, so later expectations build on earlier presses. Each test gets a fresh fixture.
class ArmoryFlow : public ::testing::Test {
 protected:
  // Replaces the XP and leaves points spent, tokens and owned items as they are.
  void set_level(std::uint32_t level) { profile.xp = xp_for_level(level); }

  void run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      apply_armory_action(state, profile, focus, step.kind, step.argument);
      // The trace adds the step number to failures below. They are EXPECTs, so one wrong step does
      // not hide the results of the later ones.
      SCOPED_TRACE(testing::Message() << "step " << i);
      EXPECT_EQ(state.notice, step.notice);
      EXPECT_EQ(state.view, step.view);
      if (step.focus) {
        EXPECT_EQ(focus.order, *step.focus);
      }
      if (step.item) {
        EXPECT_EQ(state.selected_item, *step.item);
      }
      if (step.page) {
        EXPECT_EQ(state.item_page, *step.page);
      }
    }
  }

  ArmoryState state;
  Profile profile;
  ui::MenuFocus focus;
};

TEST_F(ArmoryFlow, PlayLoadoutMakesOnlyUsableLoadoutsActive) {
  set_level(25);  // five usable loadouts
  profile.active = 1;
  run({
      {ArmoryAction::PlayLoadout, 6, "Playing as Custom 7"},
      {ArmoryAction::PlayLoadout, 3, "Playing as Breaker"},
  });
  EXPECT_EQ(state.selected_loadout, 3u);
  EXPECT_EQ(profile.active, 3u);
  // Index 6 lies past the five usable loadouts. Pressing it again after Breaker became active
  // shows that it moves the selection to 6 while active stays at 3.
  apply_armory_action(state, profile, focus, ArmoryAction::PlayLoadout, 6);
  EXPECT_EQ(state.selected_loadout, 6u);
  EXPECT_EQ(profile.active, 3u);
}

TEST_F(ArmoryFlow, LockedLoadoutRefusesToOpenASlot) {
  set_level(3);
  focus.order = 7;
  // A stale notice and a focus other than 0 make the refusal visible: the notice is replaced, the
  // focus stays at 7, and remembered_focus stays 0 because no view was opened.
  state.notice = "old";
  run({{ArmoryAction::OpenSlot, 0, "Vanguard can't be changed yet: Requires level 5",
        ArmoryView::Loadouts, 7}});
  EXPECT_EQ(state.remembered_focus, 0u);
  EXPECT_FALSE(state.slot_is_perk);
}

TEST_F(ArmoryFlow, OpenSlotSelectsTheHeldRowOnItsPage) {
  struct Case {
    std::uint8_t slot;
    std::string_view primary;
    std::string_view perk_one;
    std::uint64_t item;
    std::uint64_t page;
    std::uint8_t focus;
  };
  // Item is the row in the whole catalogue, page counts from 0 in pages of 20, and focus is the
  // place on that page. Steamroll is row 24, so page 1 and focus 24 - 20 = 4. Perk rows count from
  // the first row of their tier: salvager is 13 - 10 = 3. An empty perk position falls back to its
  // tier's first row, 20 for slot 5.
  const Case cases[] = {
      {4, "spitfire", "salvager", 13, 0, 3},  // rows 10..19, salvager is the fourth
      {0, "steamroll", "", 24, 1, 4},
      {0, "spitfire", "", 0, 0, 0},
      {0, "bogus", "", 0, 0, 0},  // held by nothing: the first row
      {5, "spitfire", "", 20, 0, 0},
      {1, "spitfire", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Both are reset for each case, or the view, page and remembered focus of the last one would
    // leak into the next.
    profile = Profile{};
    state = ArmoryState{};
    state.selected_loadout = 4;
    // The perk goes into the middle position, the one slot 4 opens.
    profile.loadouts[4] =
        profile::make_saved_loadout("Mine", c.primary, "splash", "shell", {"", c.perk_one, ""});
    focus.order = 9;
    SCOPED_TRACE(testing::Message() << "slot " << int{c.slot} << " " << c.primary);
    run({{ArmoryAction::OpenSlot, c.slot, "", ArmoryView::Pick, c.focus, c.item, c.page}});
    EXPECT_EQ(state.remembered_focus, 9u);
    EXPECT_EQ(state.slot_is_perk, LOADOUT_SLOTS[c.slot].is_perk);
    EXPECT_EQ(state.slot_kind, LOADOUT_SLOTS[c.slot].kind_or_position);
  }
}

// The first press on a row that is not selected only selects it and leaves the focus alone. The
// second buys if needed, equips, closes the view and puts the focus back at 5, the value saved
// when the slot was opened.
TEST_F(ArmoryFlow, FirstPressSelectsSecondBuysAndEquips) {
  set_level(2);  // 8 points
  state.selected_loadout = 4;
  focus.order = 5;
  run({
      {ArmoryAction::OpenSlot, 0, "", ArmoryView::Pick, 0, 0},
      {ArmoryAction::PickRow, 5, "", ArmoryView::Pick, 0, 5},  // wasp: level 2, price 1
      {ArmoryAction::PickRow, 5, "Equipped", ArmoryView::Loadouts, 5},
  });
  EXPECT_EQ(profile.loadouts[4].primary, "wasp");
  EXPECT_EQ(profile.unlocked, (std::vector<std::string>{"wasp"}));
  EXPECT_EQ(profile.spent, 1u);
  EXPECT_TRUE(state.dirty);
  // Equipping an owned item spends nothing.
  run({
      {ArmoryAction::OpenSlot, 0, "", ArmoryView::Pick, 5, 5},
      {ArmoryAction::PickRow, 0, "", ArmoryView::Pick, 5, 0},
      {ArmoryAction::PickRow, 0, "Equipped", ArmoryView::Loadouts, 5},
  });
  EXPECT_EQ(profile.loadouts[4].primary, "spitfire");
  EXPECT_EQ(profile.spent, 1u);
}

// With 49 of 50 points spent, 1 is left. The notice names the full price of 2, not the 1 point
// short. Comparing the whole profile also catches a change in a list or loadout that the single
// fields would miss.
TEST_F(ArmoryFlow, RefusedPurchaseStaysInThePickViewAndChangesNothing) {
  set_level(9);  // 50 points earned
  profile.spent = 49;
  state.selected_loadout = 4;
  const Profile before = profile;
  run({
      {ArmoryAction::OpenSlot, 0, "", ArmoryView::Pick},
      {ArmoryAction::PickRow, 6, "", ArmoryView::Pick},  // bandit: price 2
      {ArmoryAction::PickRow, 6, "Requires 2 points", ArmoryView::Pick},
      {ArmoryAction::PickRow, 7, "", ArmoryView::Pick},  // riot_nine: level 27
      {ArmoryAction::PickRow, 7, "Requires level 27", ArmoryView::Pick},
  });
  EXPECT_EQ(profile, before);
}

// Opening the slot again selects the held row 13, so a single press is enough to take the perk
// out. Removing it shows the same notice as fitting it, keeps the perk owned and gives no points
// back.
TEST_F(ArmoryFlow, PerkRowsBuyTheBaseThenToggleInAndOut) {
  set_level(8);
  state.selected_loadout = 4;
  run({
      {ArmoryAction::OpenSlot, 4, "", ArmoryView::Pick, 0, 10},
      {ArmoryAction::PickRow, 13, "", ArmoryView::Pick, 0, 13},
      {ArmoryAction::PickRow, 13, "Equipped", ArmoryView::Loadouts},
  });
  EXPECT_EQ(profile.loadouts[4].perks[1], "salvager");
  EXPECT_EQ(profile.perks_owned, (std::vector<std::string>{"salvager"}));
  EXPECT_EQ(profile.spent, 2u);
  run({
      {ArmoryAction::OpenSlot, 4, "", ArmoryView::Pick, 3, 13},
      {ArmoryAction::PickRow, 13, "Equipped", ArmoryView::Loadouts},
  });
  EXPECT_EQ(profile.loadouts[4].perks[1], "");
  EXPECT_EQ(profile.spent, 2u);
}

// The step is added to the page and wrapped by the page count: with two pages, 3 from page 0 lands
// on page 1, and an even step stays where it is. Opening a slot works out the page anew, so page 1
// of the primaries does not carry over to the secondaries.
TEST_F(ArmoryFlow, PagesWrapBothWaysAndSelectThePagesFirstRow) {
  state.selected_loadout = 4;
  focus.order = 3;
  run({
      {ArmoryAction::OpenSlot, 0, "", ArmoryView::Pick, 0, 0, 0},
      {ArmoryAction::PageItems, BACK_ONE, "", ArmoryView::Pick, 0, 20, 1},
      {ArmoryAction::PageItems, 1, "", ArmoryView::Pick, 0, 0, 0},
      {ArmoryAction::PageItems, 3, "", ArmoryView::Pick, 0, 20, 1},
      {ArmoryAction::PageItems, 128, "", ArmoryView::Pick, 0, 20, 1},  // -128 is even
      {ArmoryAction::OpenSlot, 1, "", ArmoryView::Pick, 0, 0, 0},
      {ArmoryAction::PageItems, BACK_ONE, "", ArmoryView::Pick, 0, 0, 0},  // 18 rows: one page
      {ArmoryAction::OpenSlot, 5, "", ArmoryView::Pick, 0, 20, 0},
      {ArmoryAction::PageItems, 1, "", ArmoryView::Pick, 0, 20, 0},
  });
}

// Upgrades need no selecting press: one press on compensator both buys and fits it, and the next
// takes it off while it stays owned and the item's spent count stays at 1. The level asked for
// here is the weapon's mastery level, not the player's.
TEST_F(ArmoryFlow, UpgradesBuyFitRemoveAndPage) {
  state.selected_loadout = 4;
  profile.primaries["spitfire"].xp = 400;  // mastery level 2: 2 item points
  run({
      {ArmoryAction::OpenSlot, 0, "", ArmoryView::Pick, 0, 0},
      {ArmoryAction::OpenUpgrades, 0, "", ArmoryView::Upgrades, 0},
      {ArmoryAction::PickUpgrade, 1, "Requires level 6", ArmoryView::Upgrades},  // flash_hider
      {ArmoryAction::PickUpgrade, 0, "Upgrade changed", ArmoryView::Upgrades},   // compensator
  });
  const profile::ItemProgress& spitfire = profile.primaries.at("spitfire");
  EXPECT_EQ(spitfire.owned, (std::vector<std::string>{"compensator"}));
  EXPECT_EQ(spitfire.equipped, (std::vector<std::string>{"compensator"}));
  EXPECT_EQ(spitfire.spent, 1u);
  run({{ArmoryAction::PickUpgrade, 0, "Upgrade changed", ArmoryView::Upgrades}});
  EXPECT_TRUE(profile.primaries.at("spitfire").equipped.empty());
  EXPECT_EQ(profile.primaries.at("spitfire").spent, 1u);

  // Eighteen rifle upgrades make two pages of nine.
  apply_armory_action(state, profile, focus, ArmoryAction::PageUpgrades, BACK_ONE);
  EXPECT_EQ(state.upgrade_page, 1u);
  apply_armory_action(state, profile, focus, ArmoryAction::PageUpgrades, 1);
  EXPECT_EQ(state.upgrade_page, 0u);
}

// Row 22 is already selected, so one press in the upgrades view equips it. That leads back to the
// pick list with focus 0, not to the loadouts with the remembered focus of 6.
TEST_F(ArmoryFlow, EquipFromTheUpgradesViewReturnsToThePickList) {
  state.selected_loadout = 4;
  focus.order = 6;
  run({
      {ArmoryAction::OpenSlot, 0, "", ArmoryView::Pick},
      {ArmoryAction::PickRow, 22, "", ArmoryView::Pick},
      {ArmoryAction::OpenUpgrades, 0, "", ArmoryView::Upgrades, 0},
      {ArmoryAction::PickRow, 22, "Equipped", ArmoryView::Pick, 0},
  });
  EXPECT_EQ(profile.loadouts[4].primary, "broadside");
}

// With a perk position open, the upgrade presses are ignored without a notice: the view stays at
// Pick and the page at 0.
TEST_F(ArmoryFlow, PerkPositionsHaveNoUpgrades) {
  state.selected_loadout = 4;
  run({
      {ArmoryAction::OpenSlot, 3, "", ArmoryView::Pick},
      {ArmoryAction::PageUpgrades, 1, "", ArmoryView::Pick},
      {ArmoryAction::PickUpgrade, 0, "", ArmoryView::Pick},
  });
  EXPECT_EQ(state.upgrade_page, 0u);
}

// A token acts on the selected row at once, with no second press. Tokens go from 2 to 1 for
// attuned, stay at 1 for the refused repeat and reach 0 with cataclysm. A base perk unlocked by
// token is listed in permanent and is enough for buying the pro version, so perks_owned holds only
// "attuned+".
TEST_F(ArmoryFlow, TokensAndProVersions) {
  set_level(30);
  state.selected_loadout = 4;
  run({
      {ArmoryAction::OpenSlot, 4, "", ArmoryView::Pick},
      {ArmoryAction::UseToken, 0, "No Reforge tokens left", ArmoryView::Pick},
  });
  profile.tokens = 2;
  run({
      {ArmoryAction::PickRow, 15, "", ArmoryView::Pick},
      {ArmoryAction::UseToken, 0, "Unlocked for good", ArmoryView::Pick},
      {ArmoryAction::UseToken, 0, "Already owned", ArmoryView::Pick},
      {ArmoryAction::BuyPro, 0, "Pro version unlocked", ArmoryView::Pick},
      {ArmoryAction::BuyPro, 0, "Already owned", ArmoryView::Pick},
  });
  EXPECT_EQ(profile.permanent, (std::vector<std::string>{"attuned"}));
  EXPECT_EQ(profile.perks_owned, (std::vector<std::string>{"attuned+"}));
  EXPECT_EQ(profile.tokens, 1u);  // the refused second use kept it
  run({
      {ArmoryAction::OpenSlot, 2, "", ArmoryView::Pick},
      {ArmoryAction::PickRow, 13, "", ArmoryView::Pick},
      {ArmoryAction::UseToken, 0, "Unlocked for good", ArmoryView::Pick},
  });
  EXPECT_EQ(profile.permanent, (std::vector<std::string>{"attuned", "cataclysm"}));
  EXPECT_EQ(profile.tokens, 0u);
}

// The first press arms and the second acts. Even a refusal at level 54 disarms, goes back to the
// loadouts and selects loadout 0, with focus 0 instead of the remembered 8.
TEST_F(ArmoryFlow, ReforgeNeedsTwoPressesAndAlwaysReturnsToTheFirstLoadout) {
  set_level(54);
  state.selected_loadout = 6;
  focus.order = 8;
  run({
      {ArmoryAction::OpenReforge, 0, "", ArmoryView::Reforge, 0},
      {ArmoryAction::Reforge, 0, "", ArmoryView::Reforge, 0},
      {ArmoryAction::Reforge, 0, "Requires level 55", ArmoryView::Loadouts, 0},
  });
  EXPECT_EQ(state.remembered_focus, 8u);
  EXPECT_EQ(state.selected_loadout, 0u);
  EXPECT_FALSE(state.reforge_armed);
  EXPECT_EQ(profile.reforges, 0u);

  set_level(55);
  // Moved off 0 again, so that the return to the first loadout can be seen after the successful
  // reforge too.
  state.selected_loadout = 6;
  run({
      {ArmoryAction::OpenReforge, 0, "", ArmoryView::Reforge, 0},
      {ArmoryAction::Reforge, 0, "", ArmoryView::Reforge},
  });
  EXPECT_TRUE(state.reforge_armed);
  // Opening the view again disarms it.
  run({
      {ArmoryAction::OpenReforge, 0, "", ArmoryView::Reforge},
      {ArmoryAction::Reforge, 0, "", ArmoryView::Reforge},
      {ArmoryAction::Reforge, 0, "Reforged. Spend your token on anything in the armory.",
       ArmoryView::Loadouts, 0},
  });
  EXPECT_EQ(profile.reforges, 1u);
  EXPECT_EQ(profile.tokens, 1u);
  EXPECT_EQ(profile.xp, 0u);
  EXPECT_EQ(state.selected_loadout, 0u);
}

// Back in the loadouts view keeps both the notice and the armed flag. Equipping takes one press
// here, as opening the slot already left row 0 selected.
TEST_F(ArmoryFlow, SuccessfulEquipDisarmsReforgeAndBackDoesNothing) {
  state.selected_loadout = 4;
  state.reforge_armed = true;
  state.notice = "kept";
  run({{ArmoryAction::Back, 0, "kept", ArmoryView::Loadouts}});
  EXPECT_TRUE(state.reforge_armed);
  run({
      {ArmoryAction::OpenSlot, 0, "", ArmoryView::Pick},
      {ArmoryAction::PickRow, 0, "Equipped", ArmoryView::Loadouts},
  });
  EXPECT_FALSE(state.reforge_armed);
}

// The same state is pointed at one slot after another. Perk rows are catalogue rows, so position 1
// holds row 12, while row 1 belongs to position 0 and does not match there.
TEST(SlotHoldsItem, ComparesTheOpenedSlotOfTheSelectedLoadout) {
  Profile profile;
  ArmoryState state;
  state.selected_loadout = 1;  // Skirmisher: wasp, limpet, recon, eel_oil, quick_refill
  EXPECT_TRUE(slot_holds_item(profile, state, 5));
  EXPECT_FALSE(slot_holds_item(profile, state, 0));
  state.slot_kind = 2;
  EXPECT_TRUE(slot_holds_item(profile, state, 2));
  state.slot_is_perk = true;
  state.slot_kind = 0;
  EXPECT_TRUE(slot_holds_item(profile, state, 1));
  state.slot_kind = 1;
  EXPECT_TRUE(slot_holds_item(profile, state, 12));
  EXPECT_FALSE(slot_holds_item(profile, state, 1));
  EXPECT_DEATH(slot_holds_item(profile, state, 30), "perk row out of range");
  state.selected_loadout = 10;
  EXPECT_DEATH(slot_holds_item(profile, state, 0), "selected loadout past the list");
}

TEST(NoticeText, SuccessTextOrTheRefusal) {
  EXPECT_EQ(notice_text(std::nullopt, "Equipped"), "Equipped");
  EXPECT_EQ(notice_text(profile::ArmoryError{profile::ArmoryErrorKind::RequiresPoints, 3}, "x"),
            "Requires 3 points");
}

// EXPECT_DEATH runs its statement in a child process, so the state here is unchanged after each
// stop. The OpenSlot press for slot 1 is made outside of it because the next three checks need an
// item slot open. It lists 18 rows, 0 to 17, so 18 is the first one past the end.
TEST_F(ArmoryFlow, ValuesTheScreenNeverShowsStop) {
  EXPECT_DEATH(apply_armory_action(state, profile, focus, ArmoryAction::PlayLoadout, 10),
               "loadout index past the list");
  EXPECT_DEATH(apply_armory_action(state, profile, focus, ArmoryAction::OpenSlot, 6),
               "loadout slot out of range");
  state.selected_loadout = 4;
  apply_armory_action(state, profile, focus, ArmoryAction::OpenSlot, 1);
  EXPECT_DEATH(apply_armory_action(state, profile, focus, ArmoryAction::PickRow, 18),
               "row not in the pick list");
  EXPECT_DEATH(apply_armory_action(state, profile, focus, ArmoryAction::PickUpgrade, 9),
               "upgrade position past the choice list");
  EXPECT_DEATH(apply_armory_action(state, profile, focus, ArmoryAction::BuyPro, 0),
               "pro version asked for an item slot");
  EXPECT_DEATH(apply_armory_action(state, profile, focus, static_cast<ArmoryAction>(12), 0),
               "armory action out of range");
}

}  // namespace
}  // namespace quillmere::armory
