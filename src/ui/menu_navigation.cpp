// The menu system, step by step in frame order.
#include "ui/menu_navigation.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "eng/core/check.hpp"
#include "ui/menu_actions.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

using eng::GamepadButton;
using eng::KeyCode;

constexpr float HOVER_ALPHA = 0.7f;

bool any_pad(const eng::Gamepads& gamepads, GamepadButton button, bool held) {
  return std::any_of(gamepads.iter().begin(), gamepads.iter().end(), [&](const eng::Gamepad& p) {
    return held ? p.pressed(button) : p.just_pressed(button);
  });
}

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
    if (glm::length(pad.left_stick()) > STICK_STEP) {
      stick = pad.left_stick();
      break;
    }
  }
  if (stick.y > STICK_STEP || any_pad(gamepads, GamepadButton::DPadUp, true)) return {0, -1};
  if (stick.y < -STICK_STEP || any_pad(gamepads, GamepadButton::DPadDown, true)) return {0, 1};
  if (stick.x < -STICK_STEP || any_pad(gamepads, GamepadButton::DPadLeft, true)) return {-1, 0};
  if (stick.x > STICK_STEP || any_pad(gamepads, GamepadButton::DPadRight, true)) return {1, 0};
  return {0, 0};
}

glm::ivec2 repeat_step(NavRepeat& repeat, glm::ivec2 direction, float dt) {
  if (direction == glm::ivec2{0}) {
    repeat = NavRepeat{};
    return {0, 0};
  }
  if (direction != repeat.direction) {
    repeat = NavRepeat{direction, REPEAT_FIRST_SECONDS};
    return direction;
  }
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
  glm::ivec2 step = gamepad_step;
  if (right) {
    step.x = 1;
  } else if (left) {
    step.x = -1;
  } else if (up || down) {
    step.x = 0;
  }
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

// This frame's menu inputs.
struct MenuInput {
  glm::ivec2 step{0};
  bool tab = false;
  bool confirm = false;
  bool back = false;
};

MenuInput read_menu_input(NavRepeat& repeat, const eng::ButtonInput<KeyCode>& keys,
                          const eng::Gamepads& gamepads, float dt, AppState state) {
  MenuInput in;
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
  if (in.step != glm::ivec2{0}) {
    if (const auto moved = move_menu_focus(order, in.step, entries)) order = *moved;
  } else if (in.tab) {
    if (const auto moved = tab_menu_focus(order, entries)) order = *moved;
  }
  const auto has_order = [&](const FocusEntry& e) { return e.order == order; };
  if (entries.empty() || std::any_of(entries.begin(), entries.end(), has_order)) return order;
  return std::min_element(entries.begin(), entries.end(),
                          [](const auto& a, const auto& b) { return a.order < b.order; })
      ->order;
}

// Each letter key pressed this frame, A first, replaces the letter at the cursor.
void type_room_code(const eng::ButtonInput<KeyCode>& keys, eng::ResMut<RoomSetup>& room) {
  for (int k = 0; k < 26; ++k) {
    if (!keys.just_pressed(static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + k))) continue;
    RoomSetup& r = *room;
    r.code[r.cursor % 4] = static_cast<char32_t>(U'A' + k);
    r.cursor = static_cast<std::uint8_t>((r.cursor + 1) % 4);
  }
}

// What back does on each screen; the menu, the Armory and the results screen ignore it here.
std::optional<MenuAction> back_action(AppState state, bool paused) {
  switch (state) {
    case AppState::Lobby:
      return MenuAction::LeaveRoom;
    case AppState::Options:
      return MenuAction::GoBack;
    case AppState::Match:
      if (paused) return MenuAction::Resume;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool arm_hover(HoverArming& arming, bool buttons_appeared, std::optional<glm::vec2> cursor,
               bool mouse_pressed) {
  if (buttons_appeared) {
    arming = HoverArming{false, cursor};
  } else if (!arming.armed) {
    // The position is reported only on motion, so one that appears where none was known moved.
    arming.armed = mouse_pressed || (cursor && cursor != arming.anchor);
  }
  return arming.armed;
}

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
    eng::MessageWriter<net::RoomRequest> room_requests) {
  const AppState current = state->current;
  const MenuInput in =
      read_menu_input(memory->repeat, *keys, *gamepads, time->delta_secs(), current);
  const auto state_of = [](const eng::Interaction* interaction) {
    return interaction != nullptr ? *interaction : eng::Interaction::None;
  };

  std::vector<FocusEntry> entries;
  for (auto [entity, button, interaction, node, background] : buttons)
    entries.push_back(FocusEntry{button.order, node != nullptr ? node->center() : glm::vec2{0.0f}});
  std::uint8_t order = moved_focus(focus.read().order, in, entries);

  // The focus follows the pointer only when the hovered button changes, so keys can move it
  // away from a button that stays under the pointer; and only once the pointer has moved since
  // the buttons appeared. Until then nothing counts as hovered, so the button under a pointer
  // that then moves takes the focus.
  const bool armed =
      arm_hover(memory->arming, !new_buttons.is_empty(), cursor ? cursor->position : std::nullopt,
                mouse && mouse->any_just_pressed());
  std::optional<std::uint8_t> hovered;
  for (auto [entity, button, interaction, node, background] : buttons) {
    if (armed && state_of(interaction) == eng::Interaction::Hovered) {
      hovered = button.order;
      break;
    }
  }
  if (hovered && (!memory->hover.hovered || memory->hover.order != *hovered)) order = *hovered;
  memory->hover = HoverMemory{hovered.has_value(), hovered.value_or(0)};

  // A press takes the focus, so Enter in the same frame confirms the pressed button.
  for (auto [entity, button, interaction, node, background] : buttons) {
    if (state_of(interaction) == eng::Interaction::Pressed) order = button.order;
  }
  for (auto [entity, button, interaction, node, background] : buttons) {
    const eng::Color colour = button_colour(button, state_of(interaction), button.order == order);
    if (background != nullptr && !(background->color == colour)) {
      if (auto item = backgrounds.get(entity)) std::get<1>(*item).color = colour;
    }
  }

  // At most one action, the last button taken; a press acts only on the frame it begins.
  std::optional<MenuButton> chosen;
  bool any_pressed = false;
  for (auto [entity, button, interaction, node, background] : buttons) {
    const bool pressed = state_of(interaction) == eng::Interaction::Pressed;
    any_pressed = any_pressed || pressed;
    if (pressed && !room.read().press_latch) chosen = button;
    if (in.confirm && button.order == order) chosen = button;
  }
  if (room.read().press_latch != any_pressed) room->press_latch = any_pressed;
  if (focus.read().order != order) focus->order = order;

  if (current == AppState::Menu) {
    type_room_code(*keys, room);
  } else if (in.back) {
    if (const auto action = back_action(current, paused.read().value))
      chosen = MenuButton{*action, {}, 0};
  }

  // One click a frame for a focus step or an action; a step with no button on screen too.
  if (chosen || in.step != glm::ivec2{0} || in.tab) {
    sfx->requests.push_back(audio::SfxRequest{audio::SoundCue::Click, false, {}});
  }
  if (chosen) {
    MenuActionTargets targets{current, *options, room, lobby,  setup, bus,
                              paused,  profile,  rng,  armory, next,  room_requests};
    perform_menu_action(chosen->action, chosen->argument, targets);
  }

  // The letters on screen follow the code in the frame it changes.
  for (auto [entity, letter, text] : letters) {
    CHECK(letter.index < 4, "room letter index out of range");
    write_text(texts, entity, text, room_letter_text(room.read().code[letter.index]));
  }
}

}  // namespace quillmere::ui
