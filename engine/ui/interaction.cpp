// Picking and the interaction rules for mouse and touch.
#include "eng/ui/interaction.hpp"

#include <algorithm>

namespace eng {

// Works out each button's state for one frame from the list of targets and the pointers. It finds
// the topmost target under the cursor, updates the latch that remembers where each press began,
// then derives the states from both. The caller has to keep the latch between frames, because a
// held press stays with its first target after the pointer has left it.
std::optional<Entity> pick_topmost(const std::vector<PickTarget>& targets, glm::vec2 point) {
  const PickTarget* best = nullptr;
  for (const PickTarget& t : targets) {
    if (!t.visible || !t.rect.contains(point) || !t.clip.contains(point)) continue;
    // The strict comparison lets the earlier target win when stack indices are equal.
    if (best == nullptr || t.stack_index > best->stack_index) best = &t;
  }
  if (best == nullptr) return std::nullopt;
  return best->entity;
}

std::vector<Interaction> update_interactions(const std::vector<PickTarget>& targets,
                                             const PointerSnapshot& pointers, PressLatch& latch) {
  std::vector<Interaction> out(targets.size(), Interaction::None);
  if (pointers.cursor_grabbed) {
    // A button held through the grab does not resume afterwards, since only a fresh press sets the
    // latch.
    latch = PressLatch{};
    return out;
  }
  Entity under_cursor = Entity::null();
  if (pointers.cursor)
    under_cursor = pick_topmost(targets, *pointers.cursor).value_or(Entity::null());

  // A press latches onto what it began over; a button that appears under a
  // button already held never becomes pressed.
  if (!pointers.left_pressed) {
    latch.mouse = Entity::null();
  } else if (pointers.left_just_pressed) {
    latch.mouse = under_cursor;
  }
  std::erase_if(latch.touches, [&](const auto& held) {
    return std::none_of(pointers.touches.begin(), pointers.touches.end(),
                        [&](const TouchPoint& t) { return t.id == held.first; });
  });
  for (const TouchPoint& t : pointers.touches) {
    if (!t.just_began) continue;
    // An id that begins again while still latched replaces its old entry, so each id has one
    // target.
    std::erase_if(latch.touches, [&](const auto& held) { return held.first == t.id; });
    latch.touches.emplace_back(t.id, pick_topmost(targets, t.position).value_or(Entity::null()));
  }

  for (std::size_t i = 0; i < targets.size(); ++i) {
    const PickTarget& t = targets[i];
    if (!t.visible) continue;
    const bool touch_pressed =
        std::any_of(latch.touches.begin(), latch.touches.end(),
                    [&](const auto& held) { return held.second == t.entity; });
    // Pressed is tested first, so it wins over Hovered.
    if ((!latch.mouse.is_null() && latch.mouse == t.entity) || touch_pressed) {
      out[i] = Interaction::Pressed;
    } else if (!under_cursor.is_null() && under_cursor == t.entity) {
      out[i] = Interaction::Hovered;
    }
  }
  return out;
}

}  // namespace eng
