// The pick list and the detail panel.
#include "armory_screen/item_panel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "armory/armory_actions.hpp"
#include "armory/loadout_slots.hpp"
#include "armory/upgraded_stats.hpp"
#include "armory_screen/armory_bars.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "eng/core/check.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/progression.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::armory_screen {
namespace {

using armory::ArmoryAction;
using catalogue::SlotKind;
using ui::spacer;
using ui::text_node;

// What the panel needs to know of one row, for a perk or an item alike.
struct RowFacts {
  // Also decides what the detail panel offers: an owned row can be equipped and upgraded, an
  // unowned one gets the price and the token button.
  bool owned = false;
  bool pro_owned = false;  // perks only
  // True when the slot being edited holds this row; it wins over the other flags in both the name
  // colour and the main button's label.
  bool in_slot = false;
  bool selected = false;
};

// The Pro version of a perk is its own entry in perks_owned: the perk's id with a plus sign added,
// so "abc" is looked up as "abc+". The match is exact, so owning the base perk alone gives false.
bool pro_owned(const profile::Profile& profile, const catalogue::PerkDef& perk) {
  const std::string pro = fmt::format("{}+", perk.id);
  return std::find(profile.perks_owned.begin(), profile.perks_owned.end(), pro) !=
         profile.perks_owned.end();
}

// Call this only while slot_is_perk is false, as the callers here do: the byte is then a SlotKind.
// The check stops a value past Special before the cast, so a kind added after Special needs the
// bound moved with it.
SlotKind item_kind(const armory::ArmoryState& state) {
  CHECK(state.slot_kind <= static_cast<std::uint8_t>(SlotKind::Special), "slot kind out of range");
  return static_cast<SlotKind>(state.slot_kind);
}

// The list and the detail panel both take their facts from here, so the two agree about a row.
// `row` is a catalogue index, of the perks or of the slot's item kind depending on slot_is_perk.
RowFacts row_facts(const armory::ArmoryState& state, const profile::Profile& profile,
                   std::size_t row) {
  RowFacts facts;
  if (state.slot_is_perk) {
    const catalogue::PerkDef& perk = catalogue::perk_def(row);
    facts.owned = profile::owns_perk(profile, perk);
    facts.pro_owned = pro_owned(profile, perk);
  } else {
    facts.owned = profile::owns_item(profile, item_kind(state), row);
  }
  facts.in_slot = armory::slot_holds_item(profile, state, row);
  facts.selected = row == state.selected_item;
  return facts;
}

// The small line under a row's name. The level is passed in so that the list works it out once and
// not for each row.
std::string row_status(const armory::ArmoryState& state, const profile::Profile& profile,
                       std::size_t row, const RowFacts& facts, std::uint32_t level) {
  if (state.slot_is_perk) {
    const catalogue::PerkDef& perk = catalogue::perk_def(row);
    // Pro is tested before plain ownership, otherwise a perk owned in both versions would read
    // "Owned".
    if (facts.pro_owned) return "Pro";
    if (facts.owned) return "Owned";
    // The needed level itself is enough: with a base level of 12, level 11 reads "Needs level 12"
    // and level 12 shows the price.
    if (level < perk.base_level) return fmt::format("Needs level {}", perk.base_level);
    return fmt::format("Unlock: {} pts", perk.base_price);
  }
  const SlotKind kind = item_kind(state);
  const catalogue::ItemRow item = catalogue::item_row(kind, row);
  std::string status;
  if (facts.owned) {
    // The profile is asked for XP and the mastery level is worked out from it for this kind, so
    // the same XP is read by the rules of the slot.
    status = fmt::format("Level {}", profile::item_mastery_level(
                                         kind, profile::item_progress(profile, kind, row).xp));
  } else if (level >= item.unlock_level) {
    status = fmt::format("Unlock: {} pts", item.price);
  } else {
    status = fmt::format("Needs level {}", item.unlock_level);
  }
  // primary_def is indexed by primary rows, so the weapon class may be looked up only for that
  // kind; the other kinds return their plain status.
  if (kind != SlotKind::Primary) return status;
  return fmt::format("{}   {}", catalogue::weapon_class_name(catalogue::primary_def(row)), status);
}

// The order of the tests is the priority. A row in the slot is teal even while selected, and a
// selected row that isn't owned stays grey, so gold in the list means both owned and selected.
eng::Color row_name_colour(const RowFacts& facts) {
  if (facts.in_slot) return TEAL;
  if (facts.owned && facts.selected) return GOLD;
  if (facts.owned) return NEAR_WHITE;
  return DIM_GREY;
}

// Returns a view of the catalogue's own text; the caller makes a string of it before handing it to
// a text node.
std::string_view row_name(const armory::ArmoryState& state, std::size_t row) {
  if (state.slot_is_perk) return catalogue::perk_def(row).name;
  return catalogue::item_row(item_kind(state), row).name;
}

void pick_list(eng::Commands& cmd, eng::Entity body, FocusCounter& counter,
               const armory::ArmoryState& state, const profile::Profile& profile) {
  // The values in `rows` are catalogue indices, which need not match their positions in the list;
  // paging counts positions, everything else uses the index.
  const std::vector<std::size_t> rows =
      catalogue::slot_item_indices(state.slot_is_perk, state.slot_kind);
  const std::uint32_t level = profile::player_level(profile);
  eng::Style style;
  // Two buttons of 212 fit in this width and a third doesn't, so the wrapping container below lays
  // the rows out in at most two columns.
  style.width = eng::px(452.0f);
  const eng::Entity panel = armory_panel(cmd, body, style);
  eng::Style wrap;
  wrap.flex_wrap = eng::FlexWrap::Wrap;
  const eng::Entity container = cmd.spawn_child(panel, wrap);
  // Pages count from 0: with 20 rows a page and 45 rows, page 2 starts at 40 and shows 40 to 44. A
  // page past the end, or an empty list, shows no rows because the loop also stops at the size.
  const std::uint64_t first = state.item_page * armory::ITEM_PAGE_ROWS;
  for (std::uint64_t i = first; i < rows.size() && i < first + armory::ITEM_PAGE_ROWS; ++i) {
    const std::size_t row = rows[i];
    const RowFacts facts = row_facts(state, profile, row);
    // The button carries the catalogue row and not `i`, so a press means the same item on whatever
    // page it is shown.
    const eng::Entity button = armory_button(cmd, container, 212.0f, 44.0f, ArmoryAction::PickRow,
                                             static_cast<std::uint8_t>(row), counter);
    fitted_text(cmd, button, std::string(row_name(state, row)), 15.0f, row_name_colour(facts), 1);
    fitted_text(cmd, button, row_status(state, profile, row, facts, level), 11.0f, GREY);
  }
  // A list that fills exactly one page gets no pager. It is spawned after the rows, so it follows
  // them in the focus order.
  if (rows.size() > armory::ITEM_PAGE_ROWS)
    spawn_pager(cmd, panel, ArmoryAction::PageItems, state.item_page, rows.size(),
                armory::ITEM_PAGE_ROWS, counter);
}

// The main button: equips the selected row, buying it first when needed.
void main_button(eng::Commands& cmd, eng::Entity panel, FocusCounter& counter, std::size_t row,
                 std::string label, bool reachable) {
  // Sends the same action with the same row as the row's button in the list, so both presses reach
  // one handler.
  const eng::Entity button = armory_button(cmd, panel, 320.0f, 36.0f, ArmoryAction::PickRow,
                                           static_cast<std::uint8_t>(row), counter);
  // `reachable` changes only the colour: the button is there and sends its action even when the
  // level is too low.
  fitted_text(cmd, button, std::move(label), 17.0f, reachable ? GOLD : DIM_GREY);
}

// Offered only for a row not yet owned and while a token is left. The player's level isn't asked
// for, because a token unlocks at any level.
void token_button(eng::Commands& cmd, eng::Entity panel, FocusCounter& counter,
                  const profile::Profile& profile, bool owned) {
  if (owned || profile.tokens == 0) return;
  const eng::Entity button =
      armory_button(cmd, panel, 320.0f, 32.0f, ArmoryAction::UseToken, 0, counter);
  fitted_text(cmd, button, "Use Reforge token: unlock for good", 15.0f, TEAL);
}

void perk_detail(eng::Commands& cmd, eng::Entity panel, FocusCounter& counter,
                 const armory::ArmoryState& state, const profile::Profile& profile) {
  // The selection is used directly as a perk index, so it has to belong to the kind of slot now
  // open.
  const auto row = static_cast<std::size_t>(state.selected_item);
  const catalogue::PerkDef& perk = catalogue::perk_def(row);
  const RowFacts facts = row_facts(state, profile, row);
  const std::uint32_t level = profile::player_level(profile);
  fitted_text(cmd, panel, std::string(perk.name), 28.0f, NEAR_WHITE, 1);
  text_node(cmd, panel, std::string(armory::perk_tier_name(perk.tier)), 14.0f, ORANGE);
  text_node(cmd, panel, std::string(perk.base_text), 16.0f, GREY);
  spacer(cmd, panel, 8.0f);
  std::string label;
  // The tests run from the strongest state down: in the slot, owned, affordable by level, out of
  // reach. Ownership comes before the level, so a perk kept from a higher level can still be
  // equipped at a lower one.
  if (facts.in_slot) {
    label = "Equipped  -  press to remove";
  } else if (facts.owned) {
    label = "Equip";
  } else if (level >= perk.base_level) {
    label = fmt::format("Unlock and Equip  -  {} pts", perk.base_price);
  } else {
    label = fmt::format("Needs level {}  -  {} pts", perk.base_level, perk.base_price);
  }
  // The last argument repeats the label's conditions: gold for the first three labels, grey for
  // "Needs level".
  main_button(cmd, panel, counter, row, std::move(label), facts.owned || level >= perk.base_level);
  token_button(cmd, panel, counter, profile, facts.owned);
  spacer(cmd, panel, 8.0f);
  text_node(cmd, panel, "PRO VERSION", 15.0f, ORANGE);
  text_node(cmd, panel, std::string(perk.pro_text), 15.0f, GREY);
  // Three cases: Pro owned shows a line, the base perk owned shows the purchase button, and
  // neither shows just the Pro text above, since Pro is offered only on top of the base perk.
  if (facts.pro_owned) {
    text_node(cmd, panel, "Pro unlocked", 17.0f, TEAL);
  } else if (facts.owned) {
    const eng::Entity button =
        armory_button(cmd, panel, 320.0f, 36.0f, ArmoryAction::BuyPro, 0, counter);
    fitted_text(cmd, button,
                fmt::format("Unlock Pro: {} points (level {})", perk.pro_price, perk.pro_level),
                17.0f, GOLD);
  }
}

// Compares the viewed primary with the one in the selected loadout. Both sides include their
// fitted upgrades, so viewing the carried weapon gives two equal values in each row.
void stat_bars(eng::Commands& cmd, eng::Entity panel, const armory::ArmoryState& state,
               const profile::Profile& profile, std::size_t row) {
  // The loadout stores its primary as a byte; row_from_byte turns it into a catalogue row before
  // the stats are looked up.
  const std::uint8_t carried =
      profile::active_loadout_items(profile, state.selected_loadout).primary;
  const std::array<float, 6> viewed =
      primary_stat_values(armory::upgraded_primary_stats(profile, row));
  const std::array<float, 6> equipped = primary_stat_values(armory::upgraded_primary_stats(
      profile, catalogue::row_from_byte(SlotKind::Primary, carried)));
  spacer(cmd, panel, 6.0f);
  // One index reads the bar's name, its full scale and both values, so PRIMARY_STAT_BARS must keep
  // the order of primary_stat_values and have no more than its six entries.
  for (std::size_t i = 0; i < PRIMARY_STAT_BARS.size(); ++i)
    spawn_stat_bar_row(cmd, panel, std::string(PRIMARY_STAT_BARS[i].name), viewed[i], equipped[i],
                       PRIMARY_STAT_BARS[i].full_scale);
}

void item_detail(eng::Commands& cmd, eng::Entity panel, FocusCounter& counter,
                 const armory::ArmoryState& state, const profile::Profile& profile) {
  const SlotKind kind = item_kind(state);
  const auto row = static_cast<std::size_t>(state.selected_item);
  const catalogue::ItemRow item = catalogue::item_row(kind, row);
  const RowFacts facts = row_facts(state, profile, row);
  const std::uint32_t level = profile::player_level(profile);
  // Read for unowned items too, but what it holds is shown only in the owned branches below.
  const profile::ItemProgress progress = profile::item_progress(profile, kind, row);
  const std::uint32_t points = profile::item_points(profile, kind, row);
  fitted_text(cmd, panel, std::string(item.name), 28.0f, NEAR_WHITE, 1);
  text_node(cmd, panel, std::string(item.description), 15.0f, GREY);
  if (facts.owned) {
    text_node(cmd, panel,
              fmt::format("Level {} / {}   -   {} upgrade points",
                          profile::item_mastery_level(kind, progress.xp),
                          profile::item_mastery_top_level(kind), points),
              15.0f, GOLD);
    spawn_progress_bar(cmd, panel, 300.0f, profile::item_mastery_progress(kind, progress.xp), GOLD);
  }
  std::string label;
  // Same order of tests as for a perk, with the level test turned round: a level equal to
  // unlock_level still gets "Unlock and Equip". An item's label offers no removal, unlike a
  // perk's.
  if (facts.in_slot) {
    label = "Equipped";
  } else if (facts.owned) {
    label = "Equip";
  } else if (level < item.unlock_level) {
    label = fmt::format("Needs level {}  -  {} pts", item.unlock_level, item.price);
  } else {
    label = fmt::format("Unlock and Equip  -  {} pts", item.price);
  }
  main_button(cmd, panel, counter, row, std::move(label),
              facts.owned || level >= item.unlock_level);
  token_button(cmd, panel, counter, profile, facts.owned);
  // Upgrades open only for an owned item. The button shows the same `points` as the level line
  // above, so the two can't differ.
  if (facts.owned) {
    const eng::Entity button =
        armory_button(cmd, panel, 320.0f, 32.0f, ArmoryAction::OpenUpgrades, 0, counter);
    fitted_text(cmd, button,
                fmt::format("Upgrades  -  {} fitted, {} points", progress.equipped.size(), points),
                15.0f, NEAR_WHITE);
  }
  // The bars need primary stats, and row numbers of another kind would be read as primaries.
  if (kind == SlotKind::Primary) stat_bars(cmd, panel, state, profile, row);
}

}  // namespace

// The list is built first, so its buttons come before the detail panel's in the focus order. Both
// halves branch on slot_is_perk, which keeps item_kind from being called for a perk slot.
void build_item_panel(eng::Commands& cmd, eng::Entity body, FocusCounter& counter,
                      const armory::ArmoryState& state, const profile::Profile& profile) {
  pick_list(cmd, body, counter, state, profile);
  const eng::Entity panel = armory_panel(cmd, body, growing_panel());
  if (state.slot_is_perk) {
    perk_detail(cmd, panel, counter, state, profile);
  } else {
    item_detail(cmd, panel, counter, state, profile);
  }
}

}  // namespace quillmere::armory_screen
