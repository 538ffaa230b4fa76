// The Armory's entry, input, focus preview, room refresh and rebuild, and the frame of its tree.
#include "armory_screen/armory_screen.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "armory/armory_actions.hpp"
#include "armory/loadout_slots.hpp"
#include "armory_screen/armory_bars.hpp"
#include "armory_screen/armory_look.hpp"
#include "armory_screen/armory_view.hpp"
#include "eng/core/check.hpp"
#include "eng/ui/node.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/loadouts.hpp"
#include "profile/progression.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::armory_screen {
namespace {

using armory::ArmoryAction;
using armory::ArmoryState;
using armory::ArmoryView;
using profile::MAX_PLAYER_LEVEL;

// The value of pending_action while no press waits. act_on_armory puts it back before it applies
// an action, so one press is applied once.
constexpr auto NO_ACTION = armory::NO_PENDING_ACTION;

// By device, then by view.
constexpr std::array<std::array<std::string_view, 4>, 3> HINTS{{
    {"Click a loadout to play it, or a slot to change it   Esc  Back",
     "Click or Enter to equip   Esc  Back", "Click or Enter to select   Esc  Back",
     "Click or Enter to select   Esc  Back"},
    {"A  Play as this   Right  Change its slots   B  Back", "A  Equip   B  Back   LB / RB  Page",
     "A  Buy or fit   B  Back   LB / RB  Page", "A  Select   B  Back"},
    {"", "Tap to preview, tap again to equip", "", ""},
}};

// The pick view is named after the slot being filled, so slot_is_perk and slot_kind must be set
// before that view is shown.
std::string title_text(const ArmoryState& state) {
  switch (state.view) {
    case ArmoryView::Loadouts:
      return "LOADOUTS";
    case ArmoryView::Pick:
      return armory::slot_kind_label(state.slot_is_perk, state.slot_kind);
    case ArmoryView::Upgrades:
      return "UPGRADES";
    case ArmoryView::Reforge:
      return "REFORGE";
  }
  // Reached only when the view holds a value outside the enum; the empty return is there for the
  // compiler's sake.
  CHECK(false, "armory view out of range");
  return {};
}

// Takes no focus counter because it spawns texts and a bar but no buttons, so the view's first
// button gets order 0.
void header(eng::Commands& cmd, eng::Entity root, const ArmoryState& state,
            const profile::Profile& profile) {
  eng::Style style;
  style.align_items = eng::AlignItems::Center;
  style.column_gap = eng::px(18.0f);
  style.padding.left = eng::px(12.0f);
  style.padding.right = eng::px(12.0f);
  style.padding.top = eng::px(4.0f);
  style.padding.bottom = eng::px(4.0f);
  style.margin.bottom = eng::px(6.0f);
  const eng::Entity node = cmd.spawn_child(root, style, eng::BorderRadius::all(eng::px(10.0f)),
                                           eng::BackgroundColor{ui::PANEL});
  ui::text_node(cmd, node, title_text(state), 34.0f, ORANGE);
  eng::Style column_style;
  column_style.flex_direction = eng::FlexDirection::Column;
  const eng::Entity column = cmd.spawn_child(node, column_style);
  ui::text_node(cmd, column, armory_level_line(profile), 16.0f, NEAR_WHITE);
  spawn_progress_bar(cmd, column, 280.0f, armory_level_progress(profile), ORANGE);
  ui::text_node(cmd, node, fmt::format("{} points", profile::player_points(profile)), 22.0f, GOLD);
  // With no tokens the text is left out altogether; one token reads "1 Reforge token", two read "2
  // Reforge tokens".
  if (profile.tokens > 0)
    ui::text_node(cmd, node,
                  fmt::format("{} Reforge token{}", profile.tokens, profile.tokens == 1 ? "" : "s"),
                  18.0f, TEAL);
}

void footer(eng::Commands& cmd, eng::Entity root, const ArmoryState& state,
            input::InputDevice device, FocusCounter& counter) {
  eng::Style style;
  style.margin.top = eng::px(4.0f);
  style.column_gap = eng::px(14.0f);
  style.align_items = eng::AlignItems::Center;
  const eng::Entity node = cmd.spawn_child(root, style);
  // Spawned after the view's buttons, so Back has the highest focus order: after 8 view buttons it
  // is order 8. It sends the same action as Escape or East.
  const eng::Entity back = armory_button(cmd, node, 110.0f, 34.0f, ArmoryAction::Back, 0, counter);
  ui::text_node(cmd, back, "< Back", 17.0f, NEAR_WHITE);
  ui::text_node(cmd, node, armory_hint(device, state.view), 15.0f, GREY);
  // The notice takes the room the hint leaves and cuts what does not fit (a long loadout name),
  // so that it neither runs off the screen nor squeezes the hint.
  eng::Style notice;
  notice.flex_grow = 1.0f;
  notice.width = eng::px(0.0f);
  cmd.entity(ui::text_node(cmd, node, state.notice, 18.0f, GOLD, notice))
      .insert(ui::label_fit(18.0f, 1));
}

// Spawns the whole tree; returns how many buttons it holds.
FocusCounter spawn_armory_tree(eng::Commands& cmd, const ArmoryState& state,
                               const profile::Profile& profile, input::InputDevice device) {
  eng::Style style = ui::full_window();
  style.flex_direction = eng::FlexDirection::Column;
  style.padding.left = eng::px(18.0f);
  style.padding.right = eng::px(18.0f);
  style.padding.top = eng::px(14.0f);
  style.padding.bottom = eng::px(10.0f);
  // The root is found again by its ArmoryRoot marker when a rebuild replaces it, and it is scoped
  // to the Armory state, so leaving the state removes the tree without a rebuild.
  const eng::Entity root =
      cmd.spawn(ArmoryRoot{}, eng::StateScoped<AppState>{AppState::Armory}, style);
  header(cmd, root, state, profile);
  eng::Style body_style;
  body_style.column_gap = eng::px(10.0f);
  // The body takes the height that header and footer leave, which keeps the footer at the bottom
  // however little the view holds.
  body_style.flex_grow = 1.0f;
  const eng::Entity body = cmd.spawn_child(root, body_style);
  // Counting starts afresh for each tree and runs through the view and then the footer, so the
  // orders go from 0 without gaps and the final value is the button count.
  FocusCounter counter = 0;
  build_armory_view(cmd, body, state, counter, profile);
  footer(cmd, root, state, device, counter);
  return counter;
}

// Both shoulders together cancel out.
int shoulder_step(const eng::Gamepads& gamepads) {
  // Presses are gathered over all pads before they are subtracted: right on two pads is still one
  // step, and right on one with left on another gives 0.
  bool right = false;
  bool left = false;
  for (const eng::Gamepad& pad : gamepads.iter()) {
    right = right || pad.just_pressed(eng::GamepadButton::RightShoulder);
    left = left || pad.just_pressed(eng::GamepadButton::LeftShoulder);
  }
  return (right ? 1 : 0) - (left ? 1 : 0);
}

// Only the frame in which the key or button goes down counts, so holding it does not walk back
// through several views.
bool back_pressed(const eng::ButtonInput<eng::KeyCode>& keys, const eng::Gamepads& gamepads) {
  if (keys.just_pressed(eng::KeyCode::Escape)) return true;
  for (const eng::Gamepad& pad : gamepads.iter())
    if (pad.just_pressed(eng::GamepadButton::East)) return true;
  return false;
}

// Hovering or stepping onto a loadout row or a pick row shows it; true when that changed.
bool preview_focused(eng::ResMut<ArmoryState>& state, std::uint8_t focus,
                     const eng::Query<const ui::MenuButton&>& buttons) {
  for (auto [entity, button] : buttons) {
    // The focus is known only by its order, so the button carrying that order has to be looked up;
    // its argument then says which row it stands for.
    if (button.order != focus || button.action != ui::MenuAction::ArmoryCommand) continue;
    const auto kind = static_cast<ArmoryAction>(button.argument.first);
    const std::uint8_t value = button.argument.second;
    const ArmoryState& shown = state.read();
    // A row is shown only if it differs from the one on display. Otherwise a resting focus would
    // return true each frame and have the tree rebuilt each frame.
    if (kind == ArmoryAction::PlayLoadout && shown.view == ArmoryView::Loadouts &&
        value != shown.selected_loadout) {
      state->selected_loadout = value;
      return true;
    }
    if (kind == ArmoryAction::PickRow && shown.view == ArmoryView::Pick &&
        value != shown.selected_item) {
      state->selected_item = value;
      return true;
    }
    // The focused button was found but has nothing new to show, so the search ends here.
    return false;
  }
  return false;
}

// In an online room the others see the new loadout at once, and a changed level or Reforge
// count is announced again.
void refresh_room_entry(eng::ResMut<net::Lobby>& lobby, const profile::Profile& profile) {
  // Without a local entry there is nothing to keep up to date, and the lobby is left untouched.
  if (!lobby.read().local_entry) return;
  const catalogue::LoadoutItems items = profile::active_loadout_items(profile, profile.active);
  const net::LobbyEntry entry{items.primary, items.secondary, items.special};
  if (lobby.read().local_entry != entry) lobby->local_entry = entry;
  const std::uint32_t level = profile::level_for_xp(profile.xp);
  // The entry above is built from the three items alone, so a new level or Reforge count would not
  // show in it. Clearing sent_entry is what makes such a change count as not yet sent.
  if (level != lobby.read().level || profile.reforges != lobby.read().reforges) {
    lobby->level = level;
    lobby->reforges = profile.reforges;
    lobby->sent_entry.reset();
  }
}

// Writes only when the order differs, so a call that changes nothing leaves the resource
// unwritten.
void set_focus(eng::ResMut<ui::MenuFocus>& focus, std::uint8_t order) {
  if (focus.read().order != order) focus->order = order;
}

}  // namespace

std::string armory_level_line(const profile::Profile& profile) {
  const std::uint32_t level = profile::player_level(profile);
  // The level is capped one below the maximum before 1 is added: level 20 asks for 21, while level
  // 55 gives 54 + 1 = 55, so no level past the last is looked up.
  const std::uint64_t next = profile::xp_for_level(std::min(level, MAX_PLAYER_LEVEL - 1) + 1);
  return fmt::format("Level {}  {}   -   {} / {} XP", level,
                     profile::reforge_mark(profile.reforges), profile.xp, next);
}

float armory_level_progress(const profile::Profile& profile) {
  const std::uint32_t level = profile::player_level(profile);
  // The last level has no next one to measure against, so it returns before level + 1 is asked
  // for.
  if (level >= MAX_PLAYER_LEVEL) return 1.0f;
  const std::uint64_t from = profile::xp_for_level(level);
  const std::uint64_t to = profile::xp_for_level(level + 1);
  // The share of the current level's span: with 1000 XP at this level, 1500 at the next and 1250
  // held, 250 / 500 = 0.5. The subtraction is unsigned, so it relies on the level being one the
  // experience has reached.
  return static_cast<float>(profile.xp - from) / static_cast<float>(to - from);
}

std::string armory_hint(input::InputDevice device, ArmoryView view) {
  // The enum values index the table directly, so HINTS must keep the order of InputDevice and
  // ArmoryView. An entry left empty gives an empty text rather than a failure.
  const auto d = static_cast<std::size_t>(device);
  const auto v = static_cast<std::size_t>(view);
  CHECK(d < HINTS.size() && v < HINTS[d].size(), "hint out of range");
  return std::string(HINTS[d][v]);
}

void enter_armory(eng::Res<profile::Profile> profile, eng::ResMut<ArmoryState> state,
                  eng::ResMut<ui::MenuFocus> focus) {
  // Must come before the clamp below, where size() - 1 would wrap around on an empty list.
  CHECK(!profile->loadouts.empty(), "profile without loadouts");
  ArmoryState& s = *state;
  // Nothing is spawned on entry; the flag makes rebuild_armory_tree build the first tree.
  s.dirty = true;
  s.notice.clear();
  // A request above the last view opens Loadouts instead of being cast to a value outside the
  // enum.
  s.view = s.requested_view <= static_cast<std::uint8_t>(ArmoryView::Reforge)
               ? static_cast<ArmoryView>(s.requested_view)
               : ArmoryView::Loadouts;
  // The request is used up here, so a later entry does not repeat it.
  s.requested_view = armory::NO_REQUESTED_VIEW;
  s.reforge_armed = false;
  // A stored index past the list reads as the last loadout, as everywhere else.
  s.selected_loadout = std::min<std::uint64_t>(profile->active, profile->loadouts.size() - 1);
  // The loadout rows are the first buttons spawned in their view, so row 2 has order 2 and the
  // index serves as the focus order. The other views start on their first button.
  set_focus(focus,
            s.view == ArmoryView::Loadouts ? static_cast<std::uint8_t>(s.selected_loadout) : 0);
}

void read_armory_keys(eng::ResMut<ArmoryState> state, eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                      eng::Res<eng::Gamepads> gamepads) {
  std::uint8_t kind = state.read().pending_action;
  std::uint8_t value = state.read().pending_arg;
  // Only the kind is replaced. The old value stays beside it, which does no harm because
  // act_on_armory does not read it for Back.
  if (back_pressed(*keys, *gamepads)) kind = static_cast<std::uint8_t>(ArmoryAction::Back);
  // Paging wins over a back key and a press in the same frame.
  if (const int step = shoulder_step(*gamepads); step != 0) {
    // A step of -1 becomes 255 and 1 stays 1, the two values the pager's buttons carry.
    const auto step_byte = static_cast<std::uint8_t>(static_cast<std::int8_t>(step));
    // The loadouts and Reforge views have no pages, so a shoulder press there leaves a waiting
    // press or a back key as it was.
    if (state.read().view == ArmoryView::Pick) {
      kind = static_cast<std::uint8_t>(ArmoryAction::PageItems);
      value = step_byte;
    } else if (state.read().view == ArmoryView::Upgrades) {
      kind = static_cast<std::uint8_t>(ArmoryAction::PageUpgrades);
      value = step_byte;
    }
  }
  if (kind == state.read().pending_action && value == state.read().pending_arg) return;
  state->pending_action = kind;
  state->pending_arg = value;
}

void preview_armory_focus(eng::ResMut<ArmoryState> state, eng::Res<ui::MenuFocus> focus,
                          eng::Query<const ui::MenuButton&> buttons) {
  // A pending press may depend on the selection: OpenSlot names only the slot, not the loadout, so
  // the selection must hold still until it is taken. While dirty is set, the buttons still belong
  // to the tree before the change, and their orders may stand for other rows.
  if (state.read().pending_action != NO_ACTION || state.read().dirty) return;
  if (preview_focused(state, focus->order, buttons)) state->dirty = true;
}

void act_on_armory(eng::ResMut<ArmoryState> state, eng::ResMut<profile::Profile> profile,
                   eng::ResMut<ui::MenuFocus> focus, eng::ResMut<net::Lobby> lobby,
                   eng::ResMut<eng::NextState<AppState>> next) {
  const std::uint8_t kind = state.read().pending_action;
  if (kind == NO_ACTION) return;
  ArmoryState& s = *state;
  s.pending_action = NO_ACTION;
  if (kind != static_cast<std::uint8_t>(ArmoryAction::Back)) {
    // Back must stay the last action of the enum: the values below it are passed on to
    // apply_armory_action, so a new action belongs before it.
    CHECK(kind < static_cast<std::uint8_t>(ArmoryAction::Back), "armory action out of range");
    armory::apply_armory_action(s, *profile, *focus, static_cast<ArmoryAction>(kind),
                                s.pending_arg);
    // Runs after the action, since that may have changed the active loadout, its items or the
    // level; it compares for itself what needs writing.
    refresh_room_entry(lobby, profile.read());
    // Set after each applied action, whether or not it changed anything.
    s.dirty = true;
    return;
  }
  // Stepping back drops the old notice and disarms a Reforge, so it has to be armed anew.
  s.notice.clear();
  s.reforge_armed = false;
  switch (s.view) {
    case ArmoryView::Loadouts:
      // The whole tree goes with the state, unrebuilt; entering marks it for a rebuild again.
      next->set(s.return_state);
      s.dirty = false;
      return;
    case ArmoryView::Pick:
    case ArmoryView::Reforge:
      s.view = ArmoryView::Loadouts;
      // The remembered order may lie past the new tree's last button; the rebuild clamps it.
      set_focus(focus, s.remembered_focus);
      break;
    case ArmoryView::Upgrades:
      // Upgrades lead back to the item list, so two backs are needed to reach the loadouts.
      s.view = ArmoryView::Pick;
      set_focus(focus, 0);
      break;
  }
  s.dirty = true;
}

void rebuild_armory_tree(eng::Commands cmd, eng::ResMut<ArmoryState> state,
                         eng::Res<profile::Profile> profile, eng::ResMut<ui::MenuFocus> focus,
                         eng::Query<eng::With<ArmoryRoot>> roots,
                         eng::Res<input::InputDevice> device) {
  if (!state.read().dirty) return;
  state->dirty = false;
  // On the first build after entering there may be no root yet, and the loop does nothing.
  for (auto [entity] : roots) cmd.despawn(entity);
  const FocusCounter buttons_spawned = spawn_armory_tree(cmd, state.read(), *profile, *device);
  // Guards the subtraction: 0 - 1 would wrap to 255 as a byte and let any focus order through.
  const std::uint8_t last = buttons_spawned == 0 ? 0 : buttons_spawned - 1;
  // A focus within the new tree stays where it was; with 6 buttons, order 9 becomes 5.
  set_focus(focus, std::min(focus.read().order, last));
}

}  // namespace quillmere::armory_screen
