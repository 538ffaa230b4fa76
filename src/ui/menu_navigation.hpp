// The menu systems: keyboard, gamepads, pointer and touch move the focus and choose at most one
// action a frame; they paint every menu button, type the room code and keep its letters on
// screen. They run in the order declared here, handing on through MenuFrame, with the actions'
// systems (menu_actions.hpp) between click_menu and show_room_letters.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>

#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/gamepad.hpp"
#include "eng/input/keyboard.hpp"
#include "eng/input/mouse.hpp"
#include "eng/ui/interaction.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "shared/app_state.hpp"
#include "shared/menu_focus.hpp"
#include "shared/paused.hpp"
#include "shared/room_setup.hpp"
#include "shared/sfx_queue.hpp"
#include "ui/menu_button.hpp"
#include "ui/menu_frame.hpp"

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

// What the pointer system keeps between frames.
struct MenuPointer {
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

// This frame's inputs, the gamepad's held direction stepping at the repeat rate.
void read_menu_input(eng::Local<NavRepeat> repeat, eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                     eng::Res<eng::Gamepads> gamepads, eng::Res<eng::Time> time,
                     eng::Res<eng::State<AppState>> state, eng::ResMut<MenuFrame> frame);
// A step, else Tab, moves the focus; a focus that names no button goes to the smallest order on
// screen.
void step_menu_focus(eng::Res<MenuFocus> focus,
                     eng::Query<const MenuButton&, eng::Option<const eng::ComputedNode&>> buttons,
                     eng::ResMut<MenuFrame> frame);
// The focus follows the pointer only when the hovered button changes, so keys can move it away
// from a button that stays under the pointer; and only once the pointer has moved since the
// buttons appeared. Then a press takes the focus, so Enter in the same frame confirms it.
void follow_menu_pointer(
    eng::Local<MenuPointer> pointer, eng::Option<eng::Res<eng::CursorPosition>> cursor,
    eng::Option<eng::Res<eng::ButtonInput<eng::MouseButton>>> mouse,
    eng::Query<eng::Added<MenuButton>> new_buttons,
    eng::Query<const MenuButton&, eng::Option<const eng::Interaction&>> buttons,
    eng::ResMut<MenuFrame> frame);
// The last button taken: pressed on the frame its press begins, or confirmed while focused.
// Keeps the press latch and hands the final focus to MenuFocus, each written only on a change.
void choose_menu_button(eng::Query<const MenuButton&, eng::Option<const eng::Interaction&>> buttons,
                        eng::ResMut<MenuFrame> frame, eng::ResMut<RoomSetup> room,
                        eng::ResMut<MenuFocus> focus);
// Every button's colour from its state and the focus, and the focus ring on the focused one,
// written only when they differ.
void paint_menu_buttons(eng::Res<MenuFrame> frame,
                        eng::Query<const MenuButton&, eng::Option<const eng::Interaction&>,
                                   eng::Mut<eng::BackgroundColor>>
                            buttons,
                        eng::Query<const MenuButton&, eng::Mut<eng::BorderColor>> rings);
// On the main menu: each letter key pressed this frame, A first, replaces the letter at the
// cursor.
void type_room_code(eng::Res<eng::State<AppState>> state,
                    eng::Res<eng::ButtonInput<eng::KeyCode>> keys, eng::ResMut<RoomSetup> room);
// Elsewhere: back takes the screen's back action, if it has one.
void take_back_action(eng::Res<eng::State<AppState>> state, eng::Res<Paused> paused,
                      eng::ResMut<MenuFrame> frame);
// One click a frame for a focus step or an action; a step with no button on screen too.
void click_menu(eng::Res<MenuFrame> frame, eng::ResMut<audio::SfxQueue> sfx);
// After the actions: the letters on screen follow the code in the frame it changes.
void show_room_letters(eng::Res<RoomSetup> room,
                       eng::Query<const RoomLetter&, eng::Mut<eng::Text>> letters);

}  // namespace quillmere::ui
