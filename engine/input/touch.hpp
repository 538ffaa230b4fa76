// Touch points by id with the phases seen this frame (began, moved, ended, cancelled).
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace eng {

enum class TouchPhase : std::uint8_t { Began, Moved, Ended, Cancelled };

struct Touch {
  std::uint64_t id = 0;
  glm::vec2 start_position{0.0f};
  glm::vec2 previous_position{0.0f};  // where it was at the start of this frame
  glm::vec2 position{0.0f};           // logical window pixels
  float pressure = 0.0f;

  glm::vec2 delta() const { return position - previous_position; }
};

class Touches {
 public:
  // One platform touch event. A Moved or Ended event for an unknown id (a touch that began
  // before the window had focus) is ignored.
  void process(std::uint64_t id, TouchPhase phase, glm::vec2 position, float pressure = 0.0f);

  // Touches held now, in the order they began.
  const std::vector<Touch>& iter() const { return pressed_; }
  const std::vector<Touch>& iter_just_pressed() const { return just_pressed_; }
  const std::vector<Touch>& iter_just_released() const { return just_released_; }
  const std::vector<Touch>& iter_just_cancelled() const { return just_cancelled_; }
  const Touch* get_pressed(std::uint64_t id) const;
  bool just_pressed(std::uint64_t id) const;
  bool any_just_pressed() const { return !just_pressed_.empty(); }

  // Start of a frame: previous positions catch up, this frame's phases become history.
  void clear_just();
  void reset();

 private:
  std::vector<Touch> pressed_;
  std::vector<Touch> just_pressed_;
  std::vector<Touch> just_released_;
  std::vector<Touch> just_cancelled_;
};

}  // namespace eng
