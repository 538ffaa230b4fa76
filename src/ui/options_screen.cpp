// The options screen tree.
#include "ui/options_screen.hpp"

#include "shared/app_state.hpp"
#include "ui/options_list.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

// Builds the options screen as one tree: a panel with the title, the option list and a Back
// button. The two orders must fit the list: starting at 0 leaves out the loadout row and gives the
// options 0 to 3, so Back takes 4.
constexpr std::uint8_t FIRST_OPTION_ORDER = 0;
constexpr std::uint8_t BACK_ORDER = 4;

}  // namespace

void spawn_options_screen(eng::Commands cmd, eng::Res<profile::Profile> profile,
                          eng::Res<input::InputDevice> device, eng::ResMut<MenuFocus> focus) {
  // The order is written only when it differs.
  if (focus.read().order != FIRST_OPTION_ORDER) focus->order = FIRST_OPTION_ORDER;
  const eng::Entity root = screen_root(cmd, AppState::Options);
  const eng::Entity panel = menu_panel(cmd, root);
  text_node(cmd, panel, "OPTIONS", 40.0f, ACCENT);
  spacer(cmd, panel, 12.0f);
  options_list(cmd, panel, profile->controls, *device, FIRST_OPTION_ORDER);
  spacer(cmd, panel, 8.0f);
  menu_button(cmd, panel, "Back", MenuAction::GoBack, {}, BACK_ORDER);
}

}  // namespace quillmere::ui
