// The one menu system: keyboard, gamepads, pointer and touch move the focus and choose at most
// one action a frame; it paints every menu button, types the room code and keeps its letters
// on screen.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>

#include "armory/armory_state.hpp"
#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/gamepad.hpp"
#include "eng/input/keyboard.hpp"
#include "eng/input/mouse.hpp"
#include "eng/ui/interaction.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/launch_options.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/menu_focus.hpp"
#include "shared/paused.hpp"
#include "shared/room_request.hpp"
#include "shared/room_setup.hpp"
#include "shared/sfx_queue.hpp"
#include "ui/menu_button.hpp"

namespace quillmere::ui {

// A held gamepad direction steps at once, again after the first delay, then at the repeat rate.
inline constexpr float REPEAT_FIRST_SECONDS = 0.4f;
inline constexpr float REPEAT_NEXT_SECONDS = 0.14f;
// Stick deflection that counts as a direction.
inline constexpr float STICK_STEP = 0.6f;

struct NavRepeat {
  glm::ivec2 direction{0};
  float timer = 0.0f;
};

struct HoverMemory {
  bool hovered = false;
  std::uint8_t order = 0;
};

// Whether hover may take the focus: a pointer resting where it was when the screen's buttons
// appeared (the cursor released at the window centre as the pause overlay opens, a click that
// opens an Armory view) must not focus the button that lands under it.
struct HoverArming {
  bool armed = false;
  std::optional<glm::vec2> anchor;  // the cursor position when the buttons appeared
};

// What navigate_menu keeps between frames.
struct MenuNavigation {
  NavRepeat repeat;
  HoverMemory hover;
  HoverArming arming;
};

// The direction the gamepads point: the first pad whose left stick is out past 0.6 (y up), or
// a D-pad of any pad; up, then down, left, right. Screen steps: y down.
glm::ivec2 gamepad_direction(const eng::Gamepads& gamepads);
// The step a held direction makes this frame, (0, 0) for none.
glm::ivec2 repeat_step(NavRepeat& repeat, glm::ivec2 direction, float dt);
// Arrow keys pressed this frame override the gamepad's step: right beats left, down beats up,
// a horizontal key beats a vertical one.
glm::ivec2 keyboard_step(const eng::ButtonInput<eng::KeyCode>& keys, glm::ivec2 gamepad_step);
// New buttons on screen disarm hover; the pointer moving away from its position then, or a mouse
// button pressed, arms it again. Returns whether hover is armed this frame.
bool arm_hover(HoverArming& arming, bool buttons_appeared, std::optional<glm::vec2> cursor,
               bool mouse_pressed);

void navigate_menu(
    eng::Local<MenuNavigation> memory, eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
    eng::Res<eng::Gamepads> gamepads, eng::Res<eng::Time> time,
    eng::Res<eng::State<AppState>> state, eng::Res<LaunchOptions> options,
    eng::Option<eng::Res<eng::CursorPosition>> cursor,
    eng::Option<eng::Res<eng::ButtonInput<eng::MouseButton>>> mouse,
    eng::Query<const MenuButton&, eng::Option<const eng::Interaction&>,
               eng::Option<const eng::ComputedNode&>, eng::Option<const eng::BackgroundColor&>>
        buttons,
    eng::Query<eng::Added<MenuButton>> new_buttons, eng::Query<eng::BackgroundColor&> backgrounds,
    eng::Query<const RoomLetter&, const eng::Text&> letters, eng::Query<eng::Text&> texts,
    eng::ResMut<MenuFocus> focus, eng::ResMut<RoomSetup> room, eng::ResMut<net::Lobby> lobby,
    eng::ResMut<MatchSetup> setup, eng::ResMut<net::EventBus> bus, eng::ResMut<audio::SfxQueue> sfx,
    eng::ResMut<Paused> paused, eng::ResMut<profile::Profile> profile, eng::ResMut<GameRng> rng,
    eng::ResMut<armory::ArmoryState> armory, eng::ResMut<eng::NextState<AppState>> next,
    eng::MessageWriter<net::RoomRequest> room_requests);

}  // namespace quillmere::ui
