// The loadouts and upgrades views.
#include "armory_screen/armory_view.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "armory/loadout_slots.hpp"
#include "armory_screen/item_panel.hpp"
#include "armory_screen/reforge_view.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "eng/core/check.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/loadouts.hpp"
#include "profile/progression.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::armory_screen {
namespace {

using armory::ArmoryAction;
using catalogue::SlotKind;
using ui::spacer;
using ui::text_node;

// The experience at which level 55 is reached, where a Reforge becomes possible.
const std::uint64_t REFORGE_XP = profile::xp_for_level(profile::REFORGE_LEVEL);

// An active index past the end shows as the last loadout: 5 in a list of 3 gives 2. The check
// comes first because an empty list has no last loadout.
std::uint64_t shown_active_loadout(const profile::Profile& profile) {
  CHECK(!profile.loadouts.empty(), "profile without loadouts");
  return std::min<std::uint64_t>(profile.active, profile.loadouts.size() - 1);
}

eng::Style wrapping(float margin_top = 0.0f) {
  eng::Style style;
  style.flex_wrap = eng::FlexWrap::Wrap;
  style.margin.top = eng::px(margin_top);
  return style;
}

// One button for each open loadout, each carrying its list index. They must stay the first buttons
// of the view, since enter_armory uses the selected index as the focus order.
void loadout_list(eng::Commands& cmd, eng::Entity body, const armory::ArmoryState& state,
                  FocusCounter& counter, const profile::Profile& profile) {
  eng::Style style;
  style.width = eng::px(350.0f);
  const eng::Entity panel = armory_panel(cmd, body, style);
  const std::uint64_t active = shown_active_loadout(profile);
  const std::uint32_t count = profile::loadout_slot_count(profile);
  // Open slots and stored loadouts can differ in number; the list ends at the smaller, so it
  // neither shows a closed slot nor reads past the list.
  for (std::uint32_t i = 0; i < count && i < profile.loadouts.size(); ++i) {
    // The active loadout stays teal even while it is the selected one; gold marks a selection that
    // is not being played.
    const eng::Color colour = i == active ? TEAL : i == state.selected_loadout ? GOLD : NEAR_WHITE;
    const std::string& name = profile.loadouts[i].name;
    const eng::Entity row = armory_button(cmd, panel, 330.0f, 42.0f, ArmoryAction::PlayLoadout,
                                          static_cast<std::uint8_t>(i), counter);
    fitted_text(cmd, row, i == active ? fmt::format("{}   (playing)", name) : name, 17.0f, colour,
                1);
    // The primary's byte is wrapped into the table rather than checked: in a table of 10, byte 12
    // would show row 2. slot_texts does the same, so both panels name the same item.
    const std::uint8_t primary = profile::active_loadout_items(profile, i).primary;
    text_node(cmd, row,
              std::string(catalogue::primary_def(primary % catalogue::PRIMARIES.size()).name),
              12.0f, GREY);
  }
  // When no further level opens a slot, the line is left out.
  if (const auto level = profile::next_slot_level(profile))
    text_node(cmd, panel, fmt::format("Next loadout slot at level {}", *level), 14.0f, DIM_GREY);
  text_node(cmd, panel, fmt::format("Reforging adds a slot, up to {}.", profile::MAX_REFORGES),
            13.0f, GREY);
}

struct SlotTexts {
  std::string name;
  std::string description;
};

// What a slot button shows. A perk is read from the loadout's stored id by its position; an item
// comes from the resolved loadout by its kind. `loadout` must be within the list, which
// selected_loadout checks beforehand.
SlotTexts slot_texts(const profile::Profile& profile, std::uint64_t loadout,
                     const armory::LoadoutSlot& slot) {
  if (slot.is_perk) {
    const std::string& id = profile.loadouts[loadout].perks[slot.kind_or_position];
    const auto row = catalogue::parse_perk_id(id);
    // An id that names no perk row is shown as an empty slot instead of failing.
    if (!row) return {"Empty", "Nothing fitted."};
    const catalogue::PerkDef& perk = catalogue::perk_def(*row);
    return {std::string(perk.name), std::string(perk.base_text)};
  }
  const catalogue::LoadoutItems items = profile::active_loadout_items(profile, loadout);
  // Indexed by the slot's kind, so the order must match SlotKind: primary, secondary, special.
  const std::uint8_t rows[] = {items.primary, items.secondary, items.special};
  const auto kind = static_cast<SlotKind>(slot.kind_or_position);
  const std::uint8_t byte = rows[slot.kind_or_position];
  // Primary bytes are taken modulo the table; the other tables must hold theirs.
  const std::size_t row = kind == SlotKind::Primary ? byte % catalogue::PRIMARIES.size() : byte;
  const catalogue::ItemRow item = catalogue::item_row(kind, row);
  return {std::string(item.name), std::string(item.description)};
}

void selected_loadout(eng::Commands& cmd, eng::Entity body, const armory::ArmoryState& state,
                      FocusCounter& counter, const profile::Profile& profile) {
  const eng::Entity panel = armory_panel(cmd, body, growing_panel());
  const std::uint64_t s = state.selected_loadout;
  // The selection is used as a direct index below, so it is checked here rather than clamped.
  CHECK(s < profile.loadouts.size(), "selected loadout past the list");
  // Empty when the loadout may be changed; otherwise its value is the level at which it opens.
  const profile::ArmoryResult lock = profile::loadout_change_lock(profile, s);
  fitted_text(cmd, panel, profile.loadouts[s].name, 28.0f, NEAR_WHITE, 1);
  if (lock) {
    text_node(cmd, panel,
              fmt::format("A ready-made loadout. You can change it at level {}.", lock->value),
              15.0f, GOLD);
  } else {
    text_node(cmd, panel, "Choose a slot to change it.", 15.0f, GREY);
  }
  spacer(cmd, panel, 6.0f);
  // The slot tiles are 390 px wide and wrap, so the panel's width decides how many stand side by
  // side.
  const eng::Entity slots = cmd.spawn_child(panel, wrapping());
  for (std::size_t j = 0; j < armory::LOADOUT_SLOTS.size(); ++j) {
    const armory::LoadoutSlot& slot = armory::LOADOUT_SLOTS[j];
    // The value is the slot's index in LOADOUT_SLOTS; the loadout it belongs to is the selected
    // one in the state. A lock greys the names, but the buttons are spawned and send OpenSlot
    // either way.
    const eng::Entity button = armory_button(cmd, slots, 390.0f, 70.0f, ArmoryAction::OpenSlot,
                                             static_cast<std::uint8_t>(j), counter);
    const SlotTexts texts = slot_texts(profile, s, slot);
    text_node(cmd, button, armory::slot_kind_label(slot.is_perk, slot.kind_or_position), 12.0f,
              ORANGE);
    fitted_text(cmd, button, texts.name, 20.0f, lock ? GREY : NEAR_WHITE, 1);
    text_node(cmd, button, texts.description, 12.0f, GREY);
  }
  spacer(cmd, panel, 6.0f);
  if (const auto reward = profile::next_level_reward(profile))
    text_node(cmd, panel, fmt::format("Next unlock: {} at level {}", reward->text, reward->level),
              15.0f, GOLD);
  // After the last Reforge the button is gone, and the orders of the buttons after it, such as
  // Back, move down by one.
  if (profile.reforges < profile::MAX_REFORGES) {
    const eng::Entity button =
        armory_button(cmd, panel, 390.0f, 34.0f, ArmoryAction::OpenReforge, 0, counter);
    // The experience decides only the label; the button opens the Reforge view in both cases.
    if (profile.xp >= REFORGE_XP) {
      text_node(cmd, button, "REFORGE AVAILABLE", 16.0f, GOLD);
    } else {
      text_node(cmd, button, fmt::format("Reforge at level {}", profile::REFORGE_LEVEL), 16.0f,
                GREY);
    }
  }
}

bool listed(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

struct UpgradeStatus {
  std::string text;
  eng::Color colour;
};

// The first match wins. Fitted is tested before owned, so an upgrade in both lists reads as
// fitted, and the item level counts only for one not yet owned. The points at hand are not
// compared, so the price shows whether or not it can be paid.
UpgradeStatus upgrade_status(const catalogue::UpgradeDef& upgrade,
                             const profile::ItemProgress& progress, std::uint32_t item_level) {
  if (listed(progress.equipped, upgrade.id)) return {"Fitted  -  press to remove", TEAL};
  if (listed(progress.owned, upgrade.id)) return {"Owned  -  press to fit", NEAR_WHITE};
  if (item_level < upgrade.item_level)
    return {fmt::format("Needs item level {}  -  {} pts", upgrade.item_level, upgrade.price),
            DIM_GREY};
  return {fmt::format("Buy and fit  -  {} pts", upgrade.price), GOLD};
}

void upgrades_view(eng::Commands& cmd, eng::Entity body, const armory::ArmoryState& state,
                   FocusCounter& counter, const profile::Profile& profile) {
  if (state.slot_is_perk) return;  // perks have no upgrades
  CHECK(state.slot_kind <= static_cast<std::uint8_t>(SlotKind::Special), "slot kind out of range");
  const auto kind = static_cast<SlotKind>(state.slot_kind);
  const auto item = static_cast<std::size_t>(state.selected_item);
  // The item's progress serves twice: its lists tell what is owned and fitted, and its experience
  // gives the level that upgrades are measured against.
  const profile::ItemProgress progress = profile::item_progress(profile, kind, item);
  const std::uint32_t item_level = profile::item_mastery_level(kind, progress.xp);
  const eng::Entity panel = armory_panel(cmd, body, growing_panel());
  fitted_text(cmd, panel,
              fmt::format("{}   -   {} upgrade points", catalogue::item_row(kind, item).name,
                          profile::item_points(profile, kind, item)),
              24.0f, NEAR_WHITE);
  text_node(cmd, panel, "Fitted upgrades apply in every loadout carrying this item. One per type.",
            14.0f, GREY);
  const eng::Entity list = cmd.spawn_child(panel, wrapping(6.0f));
  const std::vector<const catalogue::UpgradeDef*> choices = catalogue::upgrade_choices(kind, item);
  // Pages count from 0: with 6 rows a page, page 2 starts at index 12 and ends at 17. The loop
  // also stops at the end of the list, so the last page may be shorter.
  const std::uint64_t first = state.upgrade_page * armory::UPGRADE_PAGE_ROWS;
  for (std::uint64_t j = first; j < choices.size() && j < first + armory::UPGRADE_PAGE_ROWS; ++j) {
    const catalogue::UpgradeDef& upgrade = *choices[j];
    const UpgradeStatus status = upgrade_status(upgrade, progress, item_level);
    // The value is the index in the whole list, not the place on the page, so it names the upgrade
    // without the page number. It must fit in a byte.
    const eng::Entity button = armory_button(cmd, list, 360.0f, 70.0f, ArmoryAction::PickUpgrade,
                                             static_cast<std::uint8_t>(j), counter);
    fitted_text(
        cmd, button,
        fmt::format("{}  ({})", upgrade.name, catalogue::upgrade_type_name(kind, upgrade.type)),
        16.0f, status.colour);
    // A long description steps down a size rather than leave its last word on a line of its
    // own, which would also push the status line onto the tile's edge.
    fitted_text(cmd, button, std::string(upgrade.description), 13.0f, GREY);
    fitted_text(cmd, button, status.text, 13.0f, status.colour);
  }
  // A single page needs no pager. When there is one, its buttons follow the tiles in focus order.
  if (choices.size() > armory::UPGRADE_PAGE_ROWS)
    spawn_pager(cmd, panel, ArmoryAction::PageUpgrades, state.upgrade_page, choices.size(),
                armory::UPGRADE_PAGE_ROWS, counter);
}

}  // namespace

// Fills the body with the view's panels. The counter is passed on by reference, so the footer's
// button carries on from where the view stopped.
void build_armory_view(eng::Commands& cmd, eng::Entity body, const armory::ArmoryState& state,
                       FocusCounter& counter, const profile::Profile& profile) {
  switch (state.view) {
    case armory::ArmoryView::Loadouts:
      // The list comes before the detail panel, both on screen and in focus order: its rows take
      // the orders from 0, and the slot buttons follow.
      loadout_list(cmd, body, state, counter, profile);
      selected_loadout(cmd, body, state, counter, profile);
      return;
    case armory::ArmoryView::Pick:
      return build_item_panel(cmd, body, counter, state, profile);
    case armory::ArmoryView::Upgrades:
      return upgrades_view(cmd, body, state, counter, profile);
    case armory::ArmoryView::Reforge:
      return build_reforge_view(cmd, body, state, counter, profile);
  }
  CHECK(false, "armory view out of range");
}

}  // namespace quillmere::armory_screen
