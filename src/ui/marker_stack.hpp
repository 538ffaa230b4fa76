// Screen markers keep their labels apart: where one would overlap a marker placed before it, it
// moves straight up or down to the nearest clear spot on screen, so every label stays readable.
#pragma once

#include <span>
#include <vector>

#include "ui/edge_pin.hpp"

namespace quillmere::ui {

// Each box, in order, moves straight up or down by the least that keeps it a little clear of
// every box before it (as moved) while it stays within the screen's height; where it has to move,
// it also keeps clear of `panels`. A box with no such spot keeps its place, and so does the first.
// Returns the vertical move of each box.
std::vector<float> stack_markers(std::span<const ScreenRect> boxes,
                                 std::span<const ScreenRect> panels, float screen_height);

}  // namespace quillmere::ui
