// The menu systems, in frame order, and the input and focus rules they follow.
#include "ui/menu_navigation.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "eng/core/check.hpp"
#include "ui/menu_actions.hpp"
#include "ui/palette.hpp"

namespace quillmere::ui {
namespace {

using eng::GamepadButton;
using eng::KeyCode;

// Shows on a button that is hovered without the focus, such as one the arrow keys have left while
// the pointer rests on it.
constexpr float HOVER_ALPHA = 0.7f;

// `held` picks between a button that is down now and one that went down this frame; a single
// matching pad is enough.
bool any_pad(const eng::Gamepads& gamepads, GamepadButton button, bool held) {
  return std::any_of(gamepads.iter().begin(), gamepads.iter().end(), [&](const eng::Gamepad& p) {
    return held ? p.pressed(button) : p.just_pressed(button);
  });
}

// The order of the tests is the priority: pressed beats focused, and focused beats hovered, so a
// focused button under the pointer keeps its full accent rather than the fainter one.
eng::Color button_colour(const MenuButton& button, eng::Interaction interaction, bool focused) {
  const eng::Color base = button.action == MenuAction::ArmoryCommand ? ARMORY_ACCENT : ACCENT;
  if (interaction == eng::Interaction::Pressed) return PRESSED;
  if (focused) return base;
  if (interaction == eng::Interaction::Hovered) return base.with_alpha(HOVER_ALPHA);
  return BUTTON_IDLE;
}

}  // namespace

glm::ivec2 gamepad_direction(const eng::Gamepads& gamepads) {
  glm::vec2 stick{0.0f};
  for (const eng::Gamepad& pad : gamepads.iter()) {
    // The stick's length picks the pad, but single axes pick the direction below. A stick at (0.5,
    // 0.5) has length 0.71 and is picked, yet neither axis passes 0.6, so it gives no direction.
    if (glm::length(pad.left_stick()) > STICK_STEP) {
      stick = pad.left_stick();
      break;
    }
  }
  // The stick's y grows upwards and the screen's downwards, so up becomes -1. The D-pad is read as
  // held, not just pressed, because repeat_step takes a frame without a direction as a release and
  // would never reach its repeats.
  if (stick.y > STICK_STEP || any_pad(gamepads, GamepadButton::DPadUp, true)) return {0, -1};
  if (stick.y < -STICK_STEP || any_pad(gamepads, GamepadButton::DPadDown, true)) return {0, 1};
  if (stick.x < -STICK_STEP || any_pad(gamepads, GamepadButton::DPadLeft, true)) return {-1, 0};
  if (stick.x > STICK_STEP || any_pad(gamepads, GamepadButton::DPadRight, true)) return {1, 0};
  return {0, 0};
}

glm::ivec2 repeat_step(NavRepeat& repeat, glm::ivec2 direction, float dt) {
  // Letting go clears the remembered direction, so pushing the same way again counts as new and
  // steps at once instead of waiting out the old timer.
  if (direction == glm::ivec2{0}) {
    repeat = NavRepeat{};
    return {0, 0};
  }
  // A new direction steps in the same frame and starts the long delay, also when the stick swings
  // from one direction to another without passing through the centre.
  if (direction != repeat.direction) {
    repeat = NavRepeat{direction, REPEAT_FIRST_SECONDS};
    return direction;
  }
  // The timer is set anew rather than carried over, so a frame makes at most one step, however
  // long it was. With dt 0.1 after a repeat, 0.14 falls to 0.04 (no step), then to -0.06 (step,
  // back to 0.14).
  repeat.timer -= dt;
  if (repeat.timer > 0.0f) return {0, 0};
  repeat.timer = REPEAT_NEXT_SECONDS;
  return direction;
}

glm::ivec2 keyboard_step(const eng::ButtonInput<KeyCode>& keys, glm::ivec2 gamepad_step) {
  const bool right = keys.just_pressed(KeyCode::ArrowRight);
  const bool left = keys.just_pressed(KeyCode::ArrowLeft);
  const bool down = keys.just_pressed(KeyCode::ArrowDown);
  const bool up = keys.just_pressed(KeyCode::ArrowUp);
  // With no arrow key pressed, neither chain below matches and the gamepad's step passes through
  // unchanged.
  glm::ivec2 step = gamepad_step;
  // A vertical key also clears x, so a gamepad step of (1, 0) with Up pressed becomes (0, -1) and
  // not a diagonal.
  if (right) {
    step.x = 1;
  } else if (left) {
    step.x = -1;
  } else if (up || down) {
    step.x = 0;
  }
  // Testing the horizontal keys first lets them win: Right and Down in one frame give (1, 0).
  if (left || right) {
    step.y = 0;
  } else if (down) {
    step.y = 1;
  } else if (up) {
    step.y = -1;
  }
  return step;
}

namespace {

MenuInput menu_input(NavRepeat& repeat, const eng::ButtonInput<KeyCode>& keys,
                     const eng::Gamepads& gamepads, float dt, AppState state) {
  MenuInput in;
  // repeat_step runs even when an arrow key overrides its result, so the held direction's timer
  // keeps counting.
  in.step = keyboard_step(keys, repeat_step(repeat, gamepad_direction(gamepads), dt));
  in.tab = keys.just_pressed(KeyCode::Tab);
  in.confirm = keys.just_pressed(KeyCode::Enter) || any_pad(gamepads, GamepadButton::South, false);
  // Escape in a match belongs to the pause toggle.
  in.back = any_pad(gamepads, GamepadButton::East, false) ||
            (keys.just_pressed(KeyCode::Escape) && state != AppState::Match);
  return in;
}

// A step, else Tab; then a focus that names no button goes to the smallest order on screen.
std::uint8_t moved_focus(std::uint8_t order, const MenuInput& in,
                         const std::vector<FocusEntry>& entries) {
  // A step that finds no button leaves the focus where it was and does not fall through to Tab.
  if (in.step != glm::ivec2{0}) {
    if (const auto moved = move_menu_focus(order, in.step, entries)) order = *moved;
  } else if (in.tab) {
    if (const auto moved = tab_menu_focus(order, entries)) order = *moved;
  }
  // Both move functions return none for a focus that is not among the entries. A stale focus
  // therefore uses up its step here and lands on the smallest order instead of moving on from
  // there.
  const auto has_order = [&](const FocusEntry& e) { return e.order == order; };
  // With no buttons on screen the order is kept as it is, which also keeps min_element from
  // returning an end iterator that is then dereferenced.
  if (entries.empty() || std::any_of(entries.begin(), entries.end(), has_order)) return order;
  return std::min_element(entries.begin(), entries.end(),
                          [](const auto& a, const auto& b) { return a.order < b.order; })
      ->order;
}

// What back does on each screen; the menu, the Armory and the results screen ignore it here.
std::optional<MenuAction> back_action(AppState state, bool paused) {
  switch (state) {
    case AppState::Lobby:
      return MenuAction::LeaveRoom;
    case AppState::Options:
      return MenuAction::GoBack;
    case AppState::Match:
      // Escape never arrives here during a match, as menu_input filters it out, so this is the
      // gamepad's East button: it resumes a paused match and does nothing in a running one.
      if (paused) return MenuAction::Resume;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The queries take Interaction as optional; a button without one counts as neither hovered nor
// pressed but can still be focused and confirmed.
eng::Interaction state_of(const eng::Interaction* interaction) {
  return interaction != nullptr ? *interaction : eng::Interaction::None;
}

}  // namespace

bool arm_hover(HoverArming& arming, bool buttons_appeared, std::optional<glm::vec2> cursor,
               bool mouse_pressed) {
  // New buttons win over a mouse press in the same frame, so the click that brought them up cannot
  // arm hover. Once armed, hover stays armed until buttons appear again.
  if (buttons_appeared) {
    arming = HoverArming{false, cursor};
  } else if (!arming.armed) {
    // The position is reported only on motion, so one that appears where none was known moved.
    arming.armed = mouse_pressed || (cursor && cursor != arming.anchor);
  }
  return arming.armed;
}

void read_menu_input(eng::Local<NavRepeat> repeat, eng::Res<eng::ButtonInput<KeyCode>> keys,
                     eng::Res<eng::Gamepads> gamepads, eng::Res<eng::Time> time,
                     eng::Res<eng::State<AppState>> state, eng::ResMut<MenuFrame> frame) {
  *frame = MenuFrame{menu_input(*repeat, *keys, *gamepads, time->delta_secs(), state->current), 0,
                     std::nullopt};
}

void step_menu_focus(eng::Res<MenuFocus> focus,
                     eng::Query<const MenuButton&, eng::Option<const eng::ComputedNode&>> buttons,
                     eng::ResMut<MenuFrame> frame) {
  // A button without a computed node sits at (0, 0) for the arrow keys; Tab and the fallback to
  // the smallest order do not look at positions.
  std::vector<FocusEntry> entries;
  for (auto [entity, button, node] : buttons)
    entries.push_back(FocusEntry{button.order, node != nullptr ? node->center() : glm::vec2{0.0f}});
  frame->order = moved_focus(focus->order, frame.read().input, entries);
}

void follow_menu_pointer(
    eng::Local<MenuPointer> pointer, eng::Option<eng::Res<eng::CursorPosition>> cursor,
    eng::Option<eng::Res<eng::ButtonInput<eng::MouseButton>>> mouse,
    eng::Query<eng::Added<MenuButton>> new_buttons,
    eng::Query<const MenuButton&, eng::Option<const eng::Interaction&>> buttons,
    eng::ResMut<MenuFrame> frame) {
  // Until the pointer has moved since the buttons appeared nothing counts as hovered, so the
  // button under a pointer that then moves takes the focus.
  const bool armed =
      arm_hover(pointer->arming, !new_buttons.is_empty(), cursor ? cursor->position : std::nullopt,
                mouse && mouse->any_just_pressed());
  // Stays empty while hover is disarmed, and that is what the hover memory then records. The first
  // armed frame over a button thus counts as a change and moves the focus.
  std::optional<std::uint8_t> hovered;
  for (auto [entity, button, interaction] : buttons) {
    if (armed && state_of(interaction) == eng::Interaction::Hovered) {
      hovered = button.order;
      break;
    }
  }
  std::uint8_t order = frame.read().order;
  if (hovered && (!pointer->hover.hovered || pointer->hover.order != *hovered)) order = *hovered;
  pointer->hover = HoverMemory{hovered.has_value(), hovered.value_or(0)};
  // Presses ignore the arming and are applied last, so a held button keeps the focus against both
  // keys and hover.
  for (auto [entity, button, interaction] : buttons) {
    if (state_of(interaction) == eng::Interaction::Pressed) order = button.order;
  }
  frame->order = order;
}

void choose_menu_button(eng::Query<const MenuButton&, eng::Option<const eng::Interaction&>> buttons,
                        eng::ResMut<MenuFrame> frame, eng::ResMut<RoomSetup> room,
                        eng::ResMut<MenuFocus> focus) {
  const MenuFrame& now = frame.read();
  std::optional<MenuButton> chosen;
  bool any_pressed = false;
  for (auto [entity, button, interaction] : buttons) {
    const bool pressed = state_of(interaction) == eng::Interaction::Pressed;
    any_pressed = any_pressed || pressed;
    // The latch still holds last frame's value here. A press is chosen on its first frame, while
    // the latch is false; later frames of the same hold find it true and are skipped.
    if (pressed && !room.read().press_latch) chosen = button;
    // Confirming does not look at the latch, so Enter works while a button is held down.
    if (now.input.confirm && button.order == now.order) chosen = button;
  }
  // LeaveMatch has to stay the last enumerator for this range test to hold.
  CHECK(!chosen || chosen->action <= MenuAction::LeaveMatch, "menu action out of range");
  frame->chosen = chosen;
  // Updated after the loop has used it, and released only once no button at all is pressed;
  // sliding from one held button to another chooses nothing new.
  if (room.read().press_latch != any_pressed) room->press_latch = any_pressed;
  if (focus.read().order != now.order) focus->order = now.order;
}

void paint_menu_buttons(eng::Res<MenuFrame> frame,
                        eng::Query<const MenuButton&, eng::Option<const eng::Interaction&>,
                                   eng::Mut<eng::BackgroundColor>>
                            buttons,
                        eng::Query<const MenuButton&, eng::Mut<eng::BorderColor>> rings) {
  for (auto [entity, button, interaction, background] : buttons) {
    const eng::Color colour =
        button_colour(button, state_of(interaction), button.order == frame->order);
    if (!(background.read().color == colour)) background->color = colour;
  }
  // A query of its own, so a button lacking a background or a border still gets the other one
  // painted.
  for (auto [entity, button, ring] : rings) {
    ring.set_if_changed(
        eng::BorderColor::all(button.order == frame->order ? FOCUS_RING : eng::TRANSPARENT));
  }
}

void type_room_code(eng::Res<eng::State<AppState>> state, eng::Res<eng::ButtonInput<KeyCode>> keys,
                    eng::ResMut<RoomSetup> room) {
  if (state->current != AppState::Menu) return;
  for (int k = 0; k < 26; ++k) {
    // Relies on KeyA to KeyZ having consecutive values.
    if (!keys->just_pressed(static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + k))) continue;
    RoomSetup& r = *room;
    // The remainder keeps the index within the four letters. With the cursor at 3, pressing B and
    // Q together writes B to the last place, wraps, and writes Q to the first.
    r.code[r.cursor % 4] = static_cast<char32_t>(U'A' + k);
    r.cursor = static_cast<std::uint8_t>((r.cursor + 1) % 4);
  }
}

void take_back_action(eng::Res<eng::State<AppState>> state, eng::Res<Paused> paused,
                      eng::ResMut<MenuFrame> frame) {
  // This has to run after choose_menu_button: a back action replaces the button chosen there,
  // while a screen without one leaves that choice alone.
  if (state->current == AppState::Menu || !frame.read().input.back) return;
  if (const auto action = back_action(state->current, paused->value))
    frame->chosen = MenuButton{*action, {}, 0};
}

void click_menu(eng::Res<MenuFrame> frame, eng::ResMut<audio::SfxQueue> sfx) {
  // Focus changes made by hover alone are silent. A step together with an action still queues a
  // single click.
  if (frame->chosen || frame->input.step != glm::ivec2{0} || frame->input.tab) {
    sfx->requests.push_back(audio::SfxRequest{audio::SoundCue::Click, false, {}});
  }
}

void show_room_letters(eng::Res<RoomSetup> room,
                       eng::Query<const RoomLetter&, eng::Mut<eng::Text>> letters) {
  for (auto [entity, letter, text] : letters) {
    // Checked before the index is used on the four-letter code.
    CHECK(letter.index < 4, "room letter index out of range");
    text.set_if_changed(eng::Text{room_letter_text(room->code[letter.index])});
  }
}

}  // namespace quillmere::ui
