// The Armory screen's state: which loadout, slot, item and page it shows, and its notice.
#pragma once

#include <cstdint>
#include <string>

#include "shared/app_state.hpp"

namespace quillmere::armory {

enum class ArmoryView : std::uint8_t { Loadouts = 0, Pick = 1, Upgrades = 2, Reforge = 3 };

// The kind byte every Armory button carries, beside a one-byte value.
enum class ArmoryAction : std::uint8_t {
  PlayLoadout = 0,  // loadout index
  OpenSlot = 1,     // slot number 0..5 of LOADOUT_SLOTS
  PickRow = 2,      // catalogue or PERKS row
  PageItems = 3,    // page step, read as a signed byte
  UseToken = 4,
  BuyPro = 5,
  OpenUpgrades = 6,
  PageUpgrades = 7,  // page step, read as a signed byte
  PickUpgrade = 8,   // position in the item's whole upgrade choice list
  OpenReforge = 9,
  Reforge = 10,
  Back = 11,  // the screen handles it; the reducer does nothing
};

inline constexpr std::uint8_t NO_PENDING_ACTION = 255;
inline constexpr std::uint8_t NO_REQUESTED_VIEW = 255;

inline constexpr std::uint64_t ITEM_PAGE_ROWS = 20;
inline constexpr std::uint64_t UPGRADE_PAGE_ROWS = 9;

struct ArmoryState {
  // A confirmation such as "Equipped", or a refusal's text.
  std::string notice;
  std::uint64_t selected_loadout = 0;
  // A row of the opened slot's table, or of PERKS for a perk slot.
  std::uint64_t selected_item = 0;
  std::uint64_t item_page = 0;
  std::uint64_t upgrade_page = 0;
  bool slot_is_perk = false;
  // The SlotKind of an item slot, or the perk position 0..2.
  std::uint8_t slot_kind = 0;
  std::uint8_t pending_action = NO_PENDING_ACTION;
  std::uint8_t pending_arg = 0;  // meaningless while no action is pending
  bool reforge_armed = false;
  bool dirty = true;
  ArmoryView view = ArmoryView::Loadouts;
  std::uint8_t requested_view = NO_REQUESTED_VIEW;
  AppState return_state = AppState::Menu;
  // The menu focus restored when the pick or Reforge view returns to the loadouts.
  std::uint8_t remembered_focus = 0;
};

}  // namespace quillmere::armory
