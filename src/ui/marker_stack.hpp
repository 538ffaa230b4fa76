// Screen markers keep their labels apart and off the HUD's panels: where one would overlap a
// marker placed before it or a panel, it moves straight up or down to the nearest clear spot on
// screen, so every label stays readable.
#pragma once

#include <span>
#include <vector>

#include "ui/edge_pin.hpp"

namespace quillmere::ui {

// Each box, in order, moves straight up or down by the least that keeps it a little clear of the
// `fixed` markers, which keep their places, of every box before it (as moved) and of `panels`,
// while it stays within the screen's height. Where no spot clears the panels too, it clears the
// markers alone; where none clears the markers, it keeps its place. Returns the vertical move of
// each box.
std::vector<float> stack_markers(std::span<const ScreenRect> fixed,
                                 std::span<const ScreenRect> boxes,
                                 std::span<const ScreenRect> panels, float screen_height);

}  // namespace quillmere::ui
