// Buttons and their interaction state under mouse and touch, decided by a
// pure picking rule over the frame's pointer snapshot and the nodes' rects.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "eng/ecs/entity.hpp"
#include "eng/ui/node.hpp"

namespace eng {

// Makes a node pickable; its children and other nodes let pointers through.
struct Button {};

enum class Interaction : std::uint8_t { None, Hovered, Pressed };

// A pickable button as the picker sees it, physical pixels.
struct PickTarget {
  Entity entity;
  PixelRect rect;  // border box
  PixelRect clip;  // from clipping ancestors
  std::uint32_t stack_index = 0;
  bool visible = true;
};

struct TouchPoint {
  std::uint64_t id = 0;
  glm::vec2 position{0.0f};  // physical pixels
  bool just_began = false;
};

// This frame's pointers in physical pixels.
struct PointerSnapshot {
  std::optional<glm::vec2> cursor;  // absent when outside the window
  bool left_pressed = false;        // held now
  bool left_just_pressed = false;   // went down this frame
  std::vector<TouchPoint> touches;  // held now
  bool cursor_grabbed = false;      // no interaction at all while grabbed
};

// Which button each press began on; kept between frames.
struct PressLatch {
  Entity mouse = Entity::null();
  std::vector<std::pair<std::uint64_t, Entity>> touches;
};

// The topmost visible target whose clipped rect holds the point.
std::optional<Entity> pick_topmost(const std::vector<PickTarget>& targets, glm::vec2 point);

// One frame of the rules: a press belongs to the button it began over and
// stays Pressed while held; a free cursor hovers; a touch presses without a
// hover and ends in None. Returns the state of each target, in order.
std::vector<Interaction> update_interactions(const std::vector<PickTarget>& targets,
                                             const PointerSnapshot& pointers, PressLatch& latch);

}  // namespace eng
