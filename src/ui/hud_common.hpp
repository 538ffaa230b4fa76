// What the HUD's refreshers share: whole numbers from floats, and an element shown or hidden.
#pragma once

#include <cstdint>

#include "eng/transform/visibility.hpp"

namespace quillmere::ui {

// The one float-to-integer conversion of the HUD's numbers: NaN and values at or below 0 give
// 0, values past the range the largest value. Callers round first (up for times, to nearest for
// damage).
std::uint32_t saturating_u32(float value);

// Drawing order of the in-match layers: the screen markers over world points under every other
// layer, so a marker never hides a HUD text; the big map over the rest; the HUD's own tree and
// the call-outs over the big map, so the map never clips them.
inline constexpr std::int32_t SCREEN_MARKER_Z = -1;
inline constexpr std::int32_t BIG_MAP_Z = 3;
inline constexpr std::int32_t HUD_TEXT_Z = 4;

inline eng::Visibility shown_or_hidden(bool shown) {
  return shown ? eng::Visibility::Inherited : eng::Visibility::Hidden;
}

}  // namespace quillmere::ui
