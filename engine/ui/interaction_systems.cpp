// The interaction system: snapshot, pick, write only what changed.
#include "eng/ui/interaction_systems.hpp"

#include "eng/ecs/storage.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/keyboard.hpp"
#include "eng/input/mouse.hpp"
#include "eng/input/touch.hpp"
#include "eng/ui/node.hpp"

namespace eng {
namespace {

// Runs the picking rules once per frame against the world. It gathers cursor, mouse button and
// touches into one snapshot in physical pixels, builds a target from each button's computed
// layout, and writes the resulting states back as Interaction components. Absent input resources
// leave their part of the snapshot at its defaults.
PointerSnapshot snapshot(const World& world, float scale_factor, bool grabbed) {
  PointerSnapshot p;
  p.cursor_grabbed = grabbed;
  if (const CursorPosition* cursor = world.resource<CursorPosition>(); cursor && cursor->position) {
    // Input positions are logical while the layout rects are physical: 100 at a scale of 1.5
    // becomes 150.
    p.cursor = *cursor->position * scale_factor;
  }
  if (const auto* buttons = world.resource<ButtonInput<MouseButton>>()) {
    p.left_pressed = buttons->pressed(MouseButton::Left);
    p.left_just_pressed = buttons->just_pressed(MouseButton::Left);
  }
  if (const Touches* touches = world.resource<Touches>()) {
    for (const Touch& t : touches->iter()) {
      p.touches.push_back(TouchPoint{t.id, t.position * scale_factor, touches->just_pressed(t.id)});
    }
  }
  return p;
}

}  // namespace

void update_ui_interactions(World& world) {
  Storage<Button>* buttons = world.storage<Button>();
  UiPressLatch& latch = world.init_resource<UiPressLatch>();
  const UiSurface surface =
      world.resource<UiSurface>() ? *world.resource<UiSurface>() : UiSurface{};
  std::vector<PickTarget> targets;
  if (buttons != nullptr) {
    for (std::size_t slot = 0; slot < buttons->dense_size(); ++slot) {
      const Entity e = buttons->entity_at(slot);
      if (e.is_null()) continue;
      const ComputedNode* cn = world.get<ComputedNode>(e);
      // Not laid out yet: not on screen, so not pickable.
      if (cn == nullptr) {
        // The button still joins the list, so it receives an Interaction of None.
        targets.push_back(PickTarget{e, {}, {}, 0, false});
      } else {
        targets.push_back(PickTarget{e, cn->rect(), cn->clip, cn->stack_index, cn->visible});
      }
    }
  }
  const std::vector<Interaction> states = update_interactions(
      targets, snapshot(world, surface.scale_factor, surface.cursor_grabbed), latch.latch);
  // states[i] belongs to targets[i], because update_interactions keeps the order.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Interaction* current = world.get<Interaction>(targets[i].entity);
    if (current == nullptr) {
      // A button seen for the first time has no Interaction yet. Later frames compare first and
      // ask for mutable access only when the state differs.
      world.insert(targets[i].entity, states[i]);
    } else if (*current != states[i]) {
      *world.get_mut<Interaction>(targets[i].entity) = states[i];
    }
  }
}

}  // namespace eng
