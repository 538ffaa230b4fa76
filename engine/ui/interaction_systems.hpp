// Feeds the picking rules from the input resources and writes each button's
// Interaction when it changes.
#pragma once

#include "eng/ecs/world.hpp"
#include "eng/ui/interaction.hpp"

namespace eng {

// Presses in progress, between frames.
struct UiPressLatch {
  PressLatch latch;
};

// Exclusive system for PreUpdate, after the input update. Reads
// ButtonInput<MouseButton>, CursorPosition and Touches (logical pixels) when
// present, and UiSurface for the scale factor and cursor grab.
void update_ui_interactions(World& world);

}  // namespace eng
