// The input resources (keys, mouse buttons, mouse motion and wheel, cursor, touches,
// gamepads) and their once-per-frame update in PreUpdate.
#pragma once

#include "eng/app/app.hpp"
#include "eng/app/schedule.hpp"
#include "eng/ecs/world.hpp"
#include "eng/input/input_event.hpp"

namespace eng {

// Systems reading input this frame in PreUpdate order themselves after this set.
inline constexpr SystemSet INPUT_UPDATE{"input_update"};

// Applies one event to the input resources of `world` (gamepad connections also become
// GamepadConnection messages).
void apply_input_event(World& world, const InputEvent& event);

// Moves last frame's just-pressed / just-released state and per-frame sums into history, then
// applies every pending event in order.
void update_input(World& world);

// Inserts ButtonInput<KeyCode>, ButtonInput<MouseButton>, MouseMotion, MouseWheel,
// CursorPosition, Touches, Gamepads, GamepadSettings and PendingInput, and the
// GamepadConnection message. Without a window nothing feeds them; tests push events.
class InputPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
