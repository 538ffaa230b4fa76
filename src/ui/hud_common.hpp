// What the HUD's refreshers share: whole numbers from floats, and an element shown or hidden.
#pragma once

#include <cstdint>

#include "eng/transform/visibility.hpp"

namespace quillmere::ui {

// The one float-to-integer conversion of the HUD's numbers: NaN and values at or below 0 give
// 0, values past the range the largest value. Callers round first (up for times, to nearest for
// damage).
std::uint32_t saturating_u32(float value);

inline eng::Visibility shown_or_hidden(bool shown) {
  return shown ? eng::Visibility::Inherited : eng::Visibility::Hidden;
}

}  // namespace quillmere::ui
