// The pause flag's reset, its toggle and the overlay tree.
#include "ui/pause_systems.hpp"

#include <algorithm>

#include "eng/app/state.hpp"
#include "eng/ui/node.hpp"
#include "shared/app_state.hpp"
#include "ui/options_list.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

// Keeps the Paused flag and the pause overlay in step. A request from the keyboard, a gamepad or
// the touch controls flips the flag, then the flag is compared with whether a PauseMenu root
// exists, and the overlay is spawned or despawned to match. Because the comparison does not depend
// on a press, a match that reset_paused opens as paused gets its overlay by the same path.
constexpr std::uint8_t RESUME_ORDER = 0;
// The loadout row takes the order before it.
constexpr std::uint8_t FIRST_OPTION_ORDER = 2;
// The list takes order 1 for the loadout and 2 to 5 for the options, so one more option would push
// this up.
constexpr std::uint8_t LEAVE_ORDER = 6;
// Above the HUD and any other root at the default 0.
constexpr std::int32_t OVERLAY_Z = 10;

// Several sources pressed in one frame still count as one request, since the first hit returns;
// two flips would cancel out.
bool toggle_requested(const eng::ButtonInput<eng::KeyCode>& keys, const eng::Gamepads& gamepads,
                      eng::ResMut<TouchControls>& touch_controls) {
  if (keys.just_pressed(eng::KeyCode::Escape)) return true;
  if (std::any_of(gamepads.iter().begin(), gamepads.iter().end(), [](const eng::Gamepad& pad) {
        return pad.just_pressed(eng::GamepadButton::Start);
      })) {
    return true;
  }
  // A touch request in the same frame as a key stays for the next frame.
  if (!touch_controls.read().pause_tap) return false;
  // The request is used up here; left set, it would flip the flag again on each later call.
  touch_controls->pause_tap = false;
  return true;
}

// No background: the match stays visible around the panel.
void spawn_pause_overlay(eng::Commands& cmd, const profile::Controls& controls,
                         input::InputDevice device) {
  eng::Style style = full_window();
  style.align_items = eng::AlignItems::Center;
  style.justify_content = eng::JustifyContent::Center;
  // PauseMenu is how toggle_pause_menu finds the overlay, both to tell that it is open and to
  // remove it.
  const eng::Entity root = cmd.spawn(PauseMenu{}, eng::StateScoped<AppState>{AppState::Match},
                                     eng::ZIndex{OVERLAY_Z}, style);
  const eng::Entity panel = menu_panel(cmd, root);
  text_node(cmd, panel, "PAUSED", 36.0f, ACCENT);
  text_node(cmd, panel, "The match keeps running for everyone else.", 15.0f, TEXT_DIM);
  spacer(cmd, panel, 10.0f);
  menu_button(cmd, panel, "Resume", MenuAction::Resume, {}, RESUME_ORDER);
  options_list(cmd, panel, controls, device, FIRST_OPTION_ORDER);
  menu_button(cmd, panel, "Leave Match", MenuAction::LeaveMatch, {}, LEAVE_ORDER);
}

}  // namespace

// The flag is assigned either way, so a pause left on in the last match does not carry over into
// the next.
void reset_paused(eng::Res<LaunchOptions> options, eng::ResMut<Paused> paused) {
  paused->value = options->paused;
}

void toggle_pause_menu(eng::Commands cmd, eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                       eng::Res<eng::Gamepads> gamepads, eng::Res<profile::Profile> profile,
                       eng::Res<input::InputDevice> device,
                       eng::ResMut<TouchControls> touch_controls, eng::ResMut<Paused> paused,
                       eng::ResMut<MenuFocus> focus, eng::Query<eng::With<PauseMenu>> overlays) {
  // The flip comes before the comparison below, so the overlay is handled in the same call as the
  // press.
  if (toggle_requested(*keys, *gamepads, touch_controls)) paused->value = !paused.read().value;
  const bool open = !overlays.is_empty();
  if (open && !paused.read().value) {
    for (auto [entity] : overlays) cmd.despawn(entity);
  } else if (!open && paused.read().value) {
    // Focus is set only as the overlay opens, so moving through its rows while it stays open is
    // not undone.
    if (focus.read().order != RESUME_ORDER) focus->order = RESUME_ORDER;
    spawn_pause_overlay(cmd, profile->controls, *device);
  }
}

}  // namespace quillmere::ui
