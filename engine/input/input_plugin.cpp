// Applying input events to the input resources.
#include "eng/input/input_plugin.hpp"

#include <type_traits>
#include <utility>

#include "eng/ecs/messages.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/mouse.hpp"

namespace eng {

namespace {

// Feeds queued input events into the world's input resources once per PreUpdate. update_input
// first wipes the previous frame's edges and sums, then takes the pending queue and hands each
// event in turn to apply_input_event, which picks the resource by the event's type. InputPlugin
// registers both the resources and the system, and the CHECKs here depend on that.
template <class T>
T& res(World& world) {
  T* value = world.resource_mut<T>();
  CHECK(value != nullptr, "input resources missing: add InputPlugin");
  return *value;
}

template <class T>
void set_button(ButtonInput<T>& input, T button, bool pressed) {
  if (pressed)
    input.press(button);
  else
    input.release(button);
}

}  // namespace

void apply_input_event(World& world, const InputEvent& event) {
  std::visit(
      [&world](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, KeyInput>) {
          set_button(res<ButtonInput<KeyCode>>(world), e.key, e.pressed);
        } else if constexpr (std::is_same_v<E, MouseButtonInput>) {
          set_button(res<ButtonInput<MouseButton>>(world), e.button, e.pressed);
        } else if constexpr (std::is_same_v<E, MouseMotionInput>) {
          res<MouseMotion>(world).delta += e.delta;
        } else if constexpr (std::is_same_v<E, MouseWheelInput>) {
          res<MouseWheel>(world).delta += e.delta;
        } else if constexpr (std::is_same_v<E, CursorMoved>) {
          res<CursorPosition>(world).position = e.position;
        } else if constexpr (std::is_same_v<E, TouchInput>) {
          res<Touches>(world).process(e.id, e.phase, e.position, e.pressure);
        } else if constexpr (std::is_same_v<E, GamepadButtonInput>) {
          // An event for an id that is not connected is dropped, so a pad's connection has to come
          // earlier in the queue than its buttons and axes.
          if (Gamepad* pad = res<Gamepads>(world).get(e.id))
            set_button(pad->buttons, e.button, e.pressed);
        } else if constexpr (std::is_same_v<E, GamepadAxisInput>) {
          // Settings are read for each sample, so a changed dead zone applies from the next axis
          // event on; values already stored keep their old filtering.
          const GamepadSettings settings = res<GamepadSettings>(world);
          if (Gamepad* pad = res<Gamepads>(world).get(e.id))
            set_gamepad_axis(*pad, e.axis, e.value, settings);
        } else if constexpr (std::is_same_v<E, GamepadConnection>) {
          Gamepads& pads = res<Gamepads>(world);
          // Has to be read before the list changes below, since afterwards the id would be present
          // or gone either way.
          const bool known = pads.get(e.info.id) != nullptr;
          if (e.connected)
            pads.connect(e.info);
          else
            pads.disconnect(e.info.id);
          // A repeated connect or a disconnect of an unknown pad changes nothing to report.
          if (e.connected != known) res<Messages<GamepadConnection>>(world).write(e);
        }
      },
      event);
}

void update_input(World& world) {
  // Only touch resources that move, so change detection stays meaningful.
  auto* keys = world.resource_mut_quiet<ButtonInput<KeyCode>>();
  auto* buttons = world.resource_mut_quiet<ButtonInput<MouseButton>>();
  auto* touches = world.resource_mut_quiet<Touches>();
  auto* pads = world.resource_mut_quiet<Gamepads>();
  auto* motion = world.resource_mut_quiet<MouseMotion>();
  auto* wheel = world.resource_mut_quiet<MouseWheel>();
  CHECK(keys && buttons && touches && pads && motion && wheel,
        "input resources missing: add InputPlugin");
  // Clearing comes before this frame's events are applied, so their edges and sums last until the
  // next update. Two motions of 3 and 4 pixels then read as 7, with nothing left over from the
  // frame before.
  keys->clear_just();
  buttons->clear_just();
  touches->clear_just();
  pads->clear_just();
  motion->delta = glm::vec2(0.0f);
  wheel->delta = glm::vec2(0.0f);

  PendingInput* pending = world.resource_mut_quiet<PendingInput>();
  // An empty queue returns only after the clearing above, so a just-pressed key stops being one
  // even in a frame with no events.
  if (pending == nullptr || pending->events.empty()) return;
  // Taking the list out leaves the queue empty, so no event is applied twice.
  const std::vector<InputEvent> events = std::exchange(pending->events, {});
  for (const InputEvent& e : events) apply_input_event(world, e);
}

void InputPlugin::build(App& app) {
  app.init_resource<ButtonInput<KeyCode>>()
      .init_resource<ButtonInput<MouseButton>>()
      .init_resource<MouseMotion>()
      .init_resource<MouseWheel>()
      .init_resource<CursorPosition>()
      .init_resource<Touches>()
      .init_resource<Gamepads>()
      .init_resource<GamepadSettings>()
      .init_resource<PendingInput>()
      .add_message<GamepadConnection>();
  app.add_systems(PreUpdate, system<update_input>().in_set(INPUT_UPDATE));
}

}  // namespace eng
