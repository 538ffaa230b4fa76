// Held / pressed-this-frame / released-this-frame state of a set of buttons (keys, mouse
// buttons, gamepad buttons), advanced once per frame.
#pragma once

#include <algorithm>
#include <vector>

namespace eng {

template <class T>
class ButtonInput {
 public:
  // A press of a held button (key repeat) is not a new press.
  void press(T button) {
    if (contains(pressed_, button)) return;
    pressed_.push_back(button);
    just_pressed_.push_back(button);
  }
  void release(T button) {
    if (!erase(pressed_, button)) return;
    if (!contains(just_released_, button)) just_released_.push_back(button);
  }
  void release_all() {
    for (T button : std::vector<T>(pressed_)) release(button);
  }

  bool pressed(T button) const { return contains(pressed_, button); }
  bool just_pressed(T button) const { return contains(just_pressed_, button); }
  bool just_released(T button) const { return contains(just_released_, button); }
  bool any_pressed() const { return !pressed_.empty(); }
  bool any_just_pressed() const { return !just_pressed_.empty(); }

  // In press order.
  const std::vector<T>& get_pressed() const { return pressed_; }
  const std::vector<T>& get_just_pressed() const { return just_pressed_; }
  const std::vector<T>& get_just_released() const { return just_released_; }

  // Start of a frame: this frame's presses and releases become history.
  void clear_just() {
    just_pressed_.clear();
    just_released_.clear();
  }
  // Forgets everything (focus lost, device gone).
  void reset() {
    pressed_.clear();
    clear_just();
  }

 private:
  static bool contains(const std::vector<T>& list, T button) {
    return std::find(list.begin(), list.end(), button) != list.end();
  }
  static bool erase(std::vector<T>& list, T button) {
    auto it = std::find(list.begin(), list.end(), button);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  }

  // Few buttons are down at once: small vectors beat hashing and keep press order.
  std::vector<T> pressed_;
  std::vector<T> just_pressed_;
  std::vector<T> just_released_;
};

}  // namespace eng
