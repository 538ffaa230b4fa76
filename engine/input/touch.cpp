// Touch bookkeeping.
#include "eng/input/touch.hpp"

#include <algorithm>

namespace eng {

namespace {

// Tracks fingers by id: pressed_ holds those now down, and the just_ lists hold copies of touches
// that began, ended or were cancelled since the last clear_just. process moves a touch between
// them and ignores a move or an end for an id that is not held.
Touch* find(std::vector<Touch>& list, std::uint64_t id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const Touch& t) { return t.id == id; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

void Touches::process(std::uint64_t id, TouchPhase phase, glm::vec2 position, float pressure) {
  Touch* held = find(pressed_, id);
  switch (phase) {
    case TouchPhase::Began: {
      // A second Began for a held id means we missed its end: start it afresh.
      if (held != nullptr)
        *held = Touch{id, position, position, position, pressure};
      else
        pressed_.push_back(Touch{id, position, position, position, pressure});
      // The push_back above may have moved the storage, so the touch is looked up again instead of
      // through held. Overwriting an existing entry keeps each id in the list once.
      if (Touch* again = find(just_pressed_, id))
        *again = *find(pressed_, id);
      else
        just_pressed_.push_back(*find(pressed_, id));
      return;
    }
    case TouchPhase::Moved:
      if (held == nullptr) return;
      held->position = position;
      held->pressure = pressure;
      if (Touch* fresh = find(just_pressed_, id)) fresh->position = position;
      return;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      if (held == nullptr) return;
      // Copied first, because the erase below invalidates held.
      Touch last = *held;
      last.position = position;
      pressed_.erase(pressed_.begin() + (held - pressed_.data()));
      (phase == TouchPhase::Ended ? just_released_ : just_cancelled_).push_back(last);
      return;
    }
  }
}

const Touch* Touches::get_pressed(std::uint64_t id) const {
  auto it =
      std::find_if(pressed_.begin(), pressed_.end(), [id](const Touch& t) { return t.id == id; });
  return it == pressed_.end() ? nullptr : &*it;
}

bool Touches::just_pressed(std::uint64_t id) const {
  return std::any_of(just_pressed_.begin(), just_pressed_.end(),
                     [id](const Touch& t) { return t.id == id; });
}

void Touches::clear_just() {
  // Next frame, position minus previous_position then spans all of that frame's moves.
  for (Touch& t : pressed_) t.previous_position = t.position;
  just_pressed_.clear();
  just_released_.clear();
  just_cancelled_.clear();
}

void Touches::reset() {
  // Held touches vanish without being reported as released or cancelled.
  pressed_.clear();
  clear_just();
}

}  // namespace eng
