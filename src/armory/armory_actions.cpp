// The Armory reducer, one small function per action kind.
#include "armory/armory_actions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "eng/core/check.hpp"
#include "profile/loadouts.hpp"

namespace quillmere::armory {
namespace {

using catalogue::SlotKind;
using profile::ArmoryResult;
using profile::Profile;

// Applies one button press to the Armory: apply_armory_action picks a helper by kind, which checks
// the argument, calls the profile rules and updates view, focus and notice. Opening a slot stores
// slot_is_perk and slot_kind; picking, token spending and upgrades read them back to know which
// table selected_item indexes, so a slot has to be opened first. The profile rules return an empty
// result on success and an error otherwise, which notice_text turns into display text.
std::vector<std::size_t> opened_slot_rows(const ArmoryState& state) {
  return catalogue::slot_item_indices(state.slot_is_perk, state.slot_kind);
}

// For a perk slot slot_kind is a position, so without the first check perk position 1 would be
// read as an item kind.
catalogue::SlotKind opened_item_kind(const ArmoryState& state) {
  CHECK(!state.slot_is_perk, "the opened slot is a perk position");
  CHECK(state.slot_kind <= static_cast<std::uint8_t>(catalogue::SlotKind::Special),
        "slot kind out of range");
  return static_cast<catalogue::SlotKind>(state.slot_kind);
}

const profile::SavedLoadout& selected_loadout(const Profile& profile, const ArmoryState& state) {
  CHECK(state.selected_loadout < profile.loadouts.size(), "selected loadout past the list");
  return profile.loadouts[state.selected_loadout];
}

// Wraps in both directions; the page count is at least 1.
std::uint64_t step_page(std::uint64_t page, std::uint8_t step_byte, std::uint64_t row_count,
                        std::uint64_t rows_per_page) {
  // Rounds up so a partly filled last page counts: 41 rows at 20 a page give 60 / 20 = 3. The max
  // keeps an empty list at one page, so the modulo below cannot divide by zero.
  const auto pages = static_cast<std::int64_t>(
      std::max<std::uint64_t>(1, (row_count + rows_per_page - 1) / rows_per_page));
  // A step back travels as byte 255 and becomes -1 here.
  const auto step = static_cast<std::int8_t>(step_byte);
  const auto current = static_cast<std::int64_t>(page % static_cast<std::uint64_t>(pages));
  // A C++ remainder keeps the sign of its dividend, so pages is added and reduced again: page 0 of
  // 3 with step -1 gives -1, then 2, the last page.
  const std::int64_t next = ((current + step) % pages + pages) % pages;
  return static_cast<std::uint64_t>(next);
}

void play_loadout(ArmoryState& state, Profile& profile, std::uint8_t loadout) {
  CHECK(loadout < profile.loadouts.size(), "loadout index past the list");
  state.selected_loadout = loadout;
  // Any listed loadout can be selected, but the active one changes only for an index below the
  // slot count.
  if (loadout < profile::loadout_slot_count(profile)) profile.active = loadout;
  state.notice = fmt::format("Playing as {}", profile.loadouts[loadout].name);
}

void open_slot(ArmoryState& state, const Profile& profile, ui::MenuFocus& focus,
               std::uint8_t slot) {
  CHECK(slot < LOADOUT_SLOTS.size(), "loadout slot out of range");
  const profile::SavedLoadout& loadout = selected_loadout(profile, state);
  // A value here is the reason for the lock. Returning now leaves the view, focus and previously
  // opened slot untouched.
  if (const ArmoryResult lock =
          profile::loadout_change_lock(profile, static_cast<std::size_t>(state.selected_loadout))) {
    state.notice =
        fmt::format("{} can't be changed yet: {}", loadout.name, profile::armory_error_text(*lock));
    return;
  }
  // Saved before focus is overwritten below, so pick_row can restore it in the loadouts view.
  state.remembered_focus = focus.order;
  // Both slot fields must be set before the search below, since opened_slot_rows and
  // slot_holds_item read them.
  state.slot_is_perk = LOADOUT_SLOTS[slot].is_perk;
  state.slot_kind = LOADOUT_SLOTS[slot].kind_or_position;
  state.view = ArmoryView::Pick;
  state.notice.clear();
  const std::vector<std::size_t> rows = opened_slot_rows(state);
  CHECK(!rows.empty(), "loadout slot without rows");
  const auto held = std::find_if(rows.begin(), rows.end(), [&](std::size_t row) {
    return slot_holds_item(profile, state, row);
  });
  const std::size_t position =
      held == rows.end() ? 0 : static_cast<std::size_t>(held - rows.begin());
  // position counts within the slot's list, while selected_item keeps the table row found there.
  // At 20 rows a page, position 27 opens page 1 with focus 7.
  state.selected_item = rows[position];
  state.item_page = position / ITEM_PAGE_ROWS;
  focus.order = static_cast<std::uint8_t>(position % ITEM_PAGE_ROWS);
}

// The second press on a row: buy it when needed, then put it in the loadout.
ArmoryResult buy_and_equip(const ArmoryState& state, Profile& profile, std::size_t row) {
  const auto loadout = static_cast<std::size_t>(state.selected_loadout);
  if (state.slot_is_perk) {
    const catalogue::PerkDef& perk = catalogue::perk_def(row);
    if (!profile::owns_perk(profile, perk)) {
      // A refusal returns before the loadout changes. Buying and equipping are separate steps, so
      // a purchase stays made even if the equip below is refused.
      if (ArmoryResult refused = profile::buy_perk(profile, perk)) return refused;
    }
    return profile::toggle_loadout_perk(profile, loadout, perk);
  }
  const catalogue::SlotKind kind = opened_item_kind(state);
  if (!profile::owns_item(profile, kind, row)) {
    if (ArmoryResult refused = profile::buy_item(profile, kind, row)) return refused;
  }
  return profile::equip_loadout_item(profile, loadout, kind, row);
}

void pick_row(ArmoryState& state, Profile& profile, ui::MenuFocus& focus, std::uint8_t row) {
  const std::vector<std::size_t> rows = opened_slot_rows(state);
  CHECK(std::find(rows.begin(), rows.end(), row) != rows.end(), "row not in the pick list");
  // A press on another row only selects it. open_slot and page_items also select a row, so a
  // single press on that one goes straight to buy_and_equip.
  if (row != state.selected_item) {
    state.selected_item = row;
    state.notice.clear();
    return;
  }
  const ArmoryResult result = buy_and_equip(state, profile, row);
  state.notice = notice_text(result, "Equipped");
  // A refusal keeps the view and the selection, with the reason in the notice.
  if (result) return;
  state.reforge_armed = false;
  state.dirty = true;
  // From the upgrades the way back is one step, to the pick list; focus goes to 0 because
  // remembered_focus belongs to the loadouts view.
  if (state.view == ArmoryView::Upgrades) {
    state.view = ArmoryView::Pick;
    focus.order = 0;
  } else if (state.view != ArmoryView::Loadouts) {
    state.view = ArmoryView::Loadouts;
    focus.order = state.remembered_focus;
  }
}

void page_items(ArmoryState& state, ui::MenuFocus& focus, std::uint8_t step) {
  const std::vector<std::size_t> rows = opened_slot_rows(state);
  CHECK(!rows.empty(), "loadout slot without rows");
  state.item_page = step_page(state.item_page, step, rows.size(), ITEM_PAGE_ROWS);
  // In range because the list is not empty and step_page stays below the page count: with 45 rows
  // the last page, 2, starts at index 40.
  state.selected_item = rows[state.item_page * ITEM_PAGE_ROWS];
  focus.order = 0;
}

void use_token(ArmoryState& state, Profile& profile) {
  const auto row = static_cast<std::size_t>(state.selected_item);
  // The same row number names different things in the two tables, so the slot type decides where
  // the id comes from.
  const std::string_view id = state.slot_is_perk
                                  ? catalogue::perk_def(row).id
                                  : catalogue::item_row(opened_item_kind(state), row).id;
  state.notice = notice_text(profile::spend_reforge_token(profile, id), "Unlocked for good");
}

void buy_pro(ArmoryState& state, Profile& profile) {
  // Only a perk's panel offers it; on an item slot the row would name some other perk.
  CHECK(state.slot_is_perk, "pro version asked for an item slot");
  const catalogue::PerkDef& perk =
      catalogue::perk_def(static_cast<std::size_t>(state.selected_item));
  // The same call buys the perk itself in buy_and_equip; here no ownership test precedes it.
  state.notice = notice_text(profile::buy_perk(profile, perk), "Pro version unlocked");
}

void page_upgrades(ArmoryState& state, std::uint8_t step) {
  // opened_item_kind would stop the program for a perk slot, so the press is ignored instead.
  if (state.slot_is_perk) return;
  const auto choices = catalogue::upgrade_choices(opened_item_kind(state),
                                                  static_cast<std::size_t>(state.selected_item));
  state.upgrade_page = step_page(state.upgrade_page, step, choices.size(), UPGRADE_PAGE_ROWS);
}

void pick_upgrade(ArmoryState& state, Profile& profile, std::uint8_t position) {
  if (state.slot_is_perk) return;
  const catalogue::SlotKind kind = opened_item_kind(state);
  const auto item = static_cast<std::size_t>(state.selected_item);
  const auto choices = catalogue::upgrade_choices(kind, item);
  // position counts over the whole choice list, not the visible page: the first row of page 1 is
  // position 9.
  CHECK(position < choices.size(), "upgrade position past the choice list");
  const catalogue::UpgradeDef& upgrade = *choices[position];
  const std::vector<std::string> owned = profile::item_progress(profile, kind, item).owned;
  // Starts empty, which means success, so an upgrade already owned skips the purchase and goes
  // straight to the toggle. A refused purchase skips the toggle.
  ArmoryResult result;
  if (std::find(owned.begin(), owned.end(), upgrade.id) == owned.end()) {
    result = profile::buy_item_upgrade(profile, kind, item, upgrade);
  }
  if (!result) result = profile::toggle_item_upgrade(profile, kind, item, upgrade);
  state.notice = notice_text(result, "Upgrade changed");
}

void reforge(ArmoryState& state, Profile& profile, ui::MenuFocus& focus) {
  // The first press only arms and the second carries the Reforge out.
  if (!state.reforge_armed) {
    state.reforge_armed = true;
    return;
  }
  const ArmoryResult result = profile::reforge(profile);
  // Disarmed whatever the outcome, so another try takes two presses again.
  state.reforge_armed = false;
  state.notice = notice_text(result, "Reforged. Spend your token on anything in the armory.");
  // Back to the first loadout whether the Reforge happened or was refused.
  state.view = ArmoryView::Loadouts;
  state.selected_loadout = 0;
  focus.order = 0;
}

}  // namespace

bool slot_holds_item(const Profile& profile, const ArmoryState& state, std::uint64_t row) {
  const profile::SavedLoadout& loadout = selected_loadout(profile, state);
  if (state.slot_is_perk) {
    CHECK(state.slot_kind < loadout.perks.size(), "perk position out of range");
    // Compares only the id stored at the opened position, so a perk held at another position does
    // not count.
    return loadout.perks[state.slot_kind] == catalogue::perk_def(static_cast<std::size_t>(row)).id;
  }
  return profile::loadout_has_item(profile, static_cast<std::size_t>(state.selected_loadout),
                                   opened_item_kind(state), static_cast<std::size_t>(row));
}

std::string notice_text(const ArmoryResult& result, std::string_view success) {
  return result ? profile::armory_error_text(*result) : std::string(success);
}

void apply_armory_action(ArmoryState& state, Profile& profile, ui::MenuFocus& focus,
                         ArmoryAction kind, std::uint8_t argument) {
  switch (kind) {
    case ArmoryAction::PlayLoadout:
      return play_loadout(state, profile, argument);
    case ArmoryAction::OpenSlot:
      return open_slot(state, profile, focus, argument);
    case ArmoryAction::PickRow:
      return pick_row(state, profile, focus, argument);
    case ArmoryAction::PageItems:
      return page_items(state, focus, argument);
    case ArmoryAction::UseToken:
      return use_token(state, profile);
    case ArmoryAction::BuyPro:
      return buy_pro(state, profile);
    case ArmoryAction::OpenUpgrades:
      state.view = ArmoryView::Upgrades;
      state.upgrade_page = 0;
      state.notice.clear();
      focus.order = 0;
      return;
    case ArmoryAction::PageUpgrades:
      return page_upgrades(state, argument);
    case ArmoryAction::PickUpgrade:
      return pick_upgrade(state, profile, argument);
    case ArmoryAction::OpenReforge:
      state.remembered_focus = focus.order;
      state.view = ArmoryView::Reforge;
      // Drops an arming left from an earlier visit, so entering the view always requires both
      // presses.
      state.reforge_armed = false;
      state.notice.clear();
      focus.order = 0;
      return;
    case ArmoryAction::Reforge:
      return reforge(state, profile, focus);
    case ArmoryAction::Back:
      return;
  }
  // Every listed kind has returned above, so only a value outside the enum gets here.
  CHECK(false, "armory action out of range");
}

}  // namespace quillmere::armory
